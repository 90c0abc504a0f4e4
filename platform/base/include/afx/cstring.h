// CString: the framework's 8-bit (Windows-1252) string class, with the
// operations the system uses. Value semantics on top of std::string.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "w32/base.h"

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(const char* s) : s_(s ? s : "") {}  // NOLINT: implicit like the framework's
  CString(const char* s, int n)
      : s_(s ? std::string(s, static_cast<size_t>(n < 0 ? 0 : n)) : std::string()) {}
  CString(char c, int repeat = 1) : s_(static_cast<size_t>(repeat < 0 ? 0 : repeat), c) {}
  CString(std::string_view s) : s_(s) {}          // NOLINT
  CString(const std::string& s) : s_(s) {}        // NOLINT
  CString(std::string&& s) : s_(std::move(s)) {}  // NOLINT

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char* s) {
    s_ = s ? s : "";
    return *this;
  }
  CString& operator=(char c) {
    s_.assign(1, c);
    return *this;
  }

  CString& operator+=(const CString& o) {
    s_ += o.s_;
    return *this;
  }
  CString& operator+=(const char* s) {
    if (s) s_ += s;
    return *this;
  }
  CString& operator+=(char c) {
    s_ += c;
    return *this;
  }

  operator const char*() const { return s_.c_str(); }  // NOLINT: LPCTSTR conversion
  const char* GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int i) const { return s_.at(static_cast<size_t>(i)); }
  void SetAt(int i, char c) { s_.at(static_cast<size_t>(i)) = c; }
  char operator[](int i) const { return GetAt(i); }

  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;

  // Substrings: out-of-range counts are clamped as the framework does.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;

  // Searches: -1 when not found.
  int Find(char c, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* set) const;

  CString& MakeUpper();  // ASCII letters only, as the "C" locale does
  CString& MakeLower();
  CString& MakeReverse();
  CString& TrimLeft();  // white space: blank, tab, CR, LF, VT, FF
  CString& TrimLeft(char c);
  CString& TrimLeft(const char* set);
  CString& TrimRight();
  CString& TrimRight(char c);
  CString& TrimRight(const char* set);
  CString& Trim() {
    TrimRight();
    return TrimLeft();
  }

  // Edits return the new length or the number of replacements/removals.
  int Replace(char from, char to);
  int Replace(const char* from, const char* to);
  int Remove(char c);
  int Insert(int index, char c);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);

  void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* fmt, va_list args);

  // Direct buffer access: GetBuffer gives room for at least minLength
  // characters plus a terminator; ReleaseBuffer(-1) takes the length up to
  // the first NUL, ReleaseBuffer(n) exactly n characters.
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // Loads text `id` from the string table; FALSE (and empty) when absent.
  w32::BOOL LoadString(w32::UINT id);

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
  friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
  friend CString operator+(char a, const CString& b) { return CString(a + b.s_); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend bool operator==(const char* a, const CString& b) { return b == a; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

 private:
  std::string s_;
};

// String table lookup shared by CString::LoadString and the layer's
// LoadString: the table is registered by the resources module at start-up.
namespace w32 {
// Copies text `id` into buf (at most n-1 characters, terminated); returns its length, 0 when
// absent.
int LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int n);
// Finds text `id`; false when the table has no such entry.
bool FindStringResource(UINT id, std::string* out);
// Adds or replaces entries of the process string table.
void RegisterString(UINT id, std::string_view text);
}  // namespace w32
