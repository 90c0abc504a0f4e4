// Text and time helpers.
#include "core/text_helpers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

#include "w32/clock.h"

using w32::BYTE;
using w32::DWORD;

DWORD IsIPAddressString(const char* text) {
  for (const char* p = text ? text : ""; *p; ++p) {
    if (!(*p >= '0' && *p <= '9') && *p != '.') return 1;
  }
  return 2;
}

int ParseMacAddress(const char* text, BYTE* mac6) {
  if (!mac6 || !text || std::strlen(text) != 12) return 0;
  char up[12];
  for (int i = 0; i < 12; ++i) up[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
  std::memset(mac6, 0, 6);
  BYTE digits[12];
  for (int i = 0; i < 12; ++i) {
    char c = up[i];
    if (c >= '0' && c <= '9')
      digits[i] = BYTE(c - '0');
    else if (c >= 'A' && c <= 'F')
      digits[i] = BYTE(c - 'A' + 10);
    else
      return 0;
  }
  for (int i = 0; i < 6; ++i) mac6[i] = BYTE(digits[2 * i] << 4 | digits[2 * i + 1]);
  return 1;
}

namespace {

BYTE HexValue(char c) { return BYTE(c >= 'A' ? c - 55 : c - 48); }

}  // namespace

int HexStringToBytes(const char* text, BYTE* out, int size, char separator) {
  std::string clean;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p != separator) clean += char(std::toupper(static_cast<unsigned char>(*p)));
  }
  int pairs = int(clean.size() / 2);
  int n = out ? std::min(pairs, std::max(size, 0)) : 0;
  if (n > 0) std::memset(out, 0, size_t(n));
  for (int i = 0; i < n; ++i)
    out[i] = BYTE(HexValue(clean[size_t(2 * i)]) * 16 + HexValue(clean[size_t(2 * i + 1)]));
  return 1;
}

int SplitToInts(const char* text, BYTE* out, int size, int clearCount, const char* delimiters) {
  std::string copy = text ? text : "";
  for (auto& c : copy) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (out && size > 0) std::memset(out, 0, size_t(std::min(std::max(clearCount, 0), size)));
  const char* delims = delimiters ? delimiters : "";
  int pieces = 0;
  size_t i = 0;
  while (i < copy.size()) {
    if (std::strchr(delims, copy[i])) {
      ++i;
      continue;
    }
    // One piece: its leading digits, 0 when it starts with something else.
    unsigned value = 0;
    size_t j = i;
    while (j < copy.size() && copy[j] >= '0' && copy[j] <= '9')
      value = value * 10u + unsigned(copy[j++] - '0');
    while (j < copy.size() && !std::strchr(delims, copy[j])) ++j;
    if (out && pieces < size) out[pieces] = BYTE(value & 0xFF);
    ++pieces;
    i = j;
  }
  return pieces > 0 ? 1 : 0;
}

CString FormatTwoDigits(int value) {
  int v = value % 100;
  CString s;
  if (v < 10)
    s.Format("0%d", v);
  else
    s.Format("%d", v);
  return s;
}

namespace {
std::atomic<bool> g_intervalRearm{true};
std::atomic<DWORD> g_intervalStart{0};
}  // namespace

int MarkIntervalStart() {
  if (g_intervalRearm.exchange(false)) g_intervalStart = w32::GetTickCount();
  return 1;
}

int HasIntervalElapsed(DWORD seconds) {
  if (w32::GetTickCount() - g_intervalStart.load() < seconds * 1000u) return 0;
  g_intervalRearm = true;
  return 1;
}

int GetPathDirectory(const char* path, char* out, int size) {
  if (!out || size <= 0) return 1;
  std::string p = path ? path : "";
  size_t slash = p.rfind('\\');
  std::string dir = (slash == std::string::npos || slash == 0) ? std::string() : p.substr(0, slash);
  w32::lstrcpynA(out, dir.c_str(), size);
  return 1;
}

int ExtractKeyValue(const char* text, char* out, int size, const char* key, char terminator) {
  if (!text || !key) return -1;
  const char* at = std::strstr(text, key);
  if (!at) return -1;
  const char* p = at + std::strlen(key);
  int n = 0;
  // The first character is taken whatever it is (unless the text ends).
  if (*p) {
    if (out && n < size - 1) out[n++] = *p;
    ++p;
  }
  while (*p && *p != terminator) {
    if (out && n < size - 1) out[n++] = *p;
    ++p;
  }
  if (out && size > 0) out[n] = '\0';
  return int(p - text);
}

int FindStringInBuffer(const BYTE* bytes, const BYTE* pattern, int count, int patternLength) {
  if (!bytes || !pattern || patternLength < 0 || count < patternLength) return 0;
  for (int p = 0; p < count - patternLength; ++p) {
    if (std::memcmp(bytes + p, pattern, size_t(patternLength)) == 0) return p;
  }
  return 0;
}

int FindFFByte(const BYTE* bytes, int count) {
  if (!bytes) return count;
  for (int i = 0; i < count; ++i)
    if (bytes[i] == 0xFF) return i;
  return count;
}

int FindJpegEndMarker(const BYTE* bytes, int count) {
  // Only markers that lie wholly inside the buffer count.
  if (!bytes) return 0;
  for (int i = 0; i + 4 <= count; ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xD9 && bytes[i + 2] == 0xFF && bytes[i + 3] == 0xFF)
      return i + 1;
  }
  return 0;
}

void MaskOnlineUserText(char* buffer, int length) {
  static const char kKey[] = "online-user-num:";
  static const char kWalk[] = "online-user-num";
  const int keyLen = int(sizeof kKey - 1), walkLen = int(sizeof kWalk - 1);
  if (!buffer || length <= keyLen) return;
  if (int(strnlen(buffer, size_t(length))) >= keyLen) return;
  int k = 0;
  for (int i = 0; i < length && k < walkLen; ++i) {
    if (buffer[i] == kWalk[k])
      ++k;
    else
      buffer[i] = '0';
  }
}
