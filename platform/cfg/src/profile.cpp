// Profile (ini) files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "internal.h"
#include "w32/cfg.h"
#include "w32/fs.h"

namespace w32 {
namespace {

std::mutex g_profileLock;  // every profile call reads or rewrites whole files

constexpr const char* kCrLf = "\r\n";

struct Line {
  Line() = default;
  Line(std::string t, std::string e) : text(std::move(t)), end(std::move(e)) {}
  std::string text;  // without its line end
  std::string end;   // "\r\n", "\n", "\r" or "" for a last line without one
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed
};

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

void Classify(Line* l) {
  std::string t = Trim(l->text);
  l->kind = Line::kOther;
  if (!t.empty() && t[0] == '[') {
    size_t close = t.find(']');
    l->kind = Line::kSection;
    l->name = Trim(
        std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return;
  }
  size_t eq = t.find('=');
  if (eq == std::string::npos) return;
  l->kind = Line::kKey;
  l->name = Trim(std::string_view(t).substr(0, eq));
  l->value = Trim(std::string_view(t).substr(eq + 1));
}

std::vector<Line> Parse(const std::string& content) {
  std::vector<Line> lines;
  size_t i = 0;
  while (i < content.size()) {
    size_t j = content.find_first_of("\r\n", i);
    Line l;
    if (j == std::string::npos) {
      l.text = content.substr(i);
      i = content.size();
    } else {
      l.text = content.substr(i, j - i);
      size_t endLen =
          (content[j] == '\r' && j + 1 < content.size() && content[j + 1] == '\n') ? 2 : 1;
      l.end = content.substr(j, endLen);
      i = j + endLen;
    }
    Classify(&l);
    lines.push_back(std::move(l));
  }
  return lines;
}

// The Linux path of a profile file: a bare name lives in the configuration folder.
std::string ProfilePath(LPCSTR fileName) {
  std::string_view n(fileName);
  if (n.find_first_of("\\/:") == std::string_view::npos)
    return cfg::ConfigFolder() + "/" + Cp1252ToUtf8(n);
  return fs::ResolvePath(n);
}

bool ReadFileText(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

// Index of the first header of `section`, or -1.
long FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::kSection && fs::EqualsNoCase(lines[i].name, section)) return long(i);
  return -1;
}

// One past the last line of the section whose header is at `header`.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
  size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != Line::kSection) ++i;
  return i;
}

long FindKey(const std::vector<Line>& lines, size_t header, std::string_view key) {
  size_t end = SectionEnd(lines, header);
  for (size_t i = header + 1; i < end; ++i)
    if (lines[i].kind == Line::kKey && fs::EqualsNoCase(lines[i].name, key)) return long(i);
  return -1;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    return v.substr(1, v.size() - 2);
  return v;
}

DWORD CopyText(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  size_t n = std::min<size_t>(s.size(), size - 1);
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
  return DWORD(n);
}

// A list of terminated texts ending in an empty one.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  std::string all;
  for (const auto& s : items) {
    all += s;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    std::memcpy(buf, all.data(), all.size());
    buf[all.size()] = '\0';
    return all.empty() ? 0 : DWORD(all.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, all.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

bool WriteFileText(const std::string& path, const std::string& content) {
  // Written beside the file and renamed over it, so a failed write never
  // leaves a half file behind.
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
      return false;
    }
    out.write(content.data(), std::streamsize(content.size()));
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buf, DWORD size,
                              LPCSTR fileName) {
  // Only trailing blanks of the default go.
  std::string def = defaultText ? std::string(defaultText) : std::string();
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.pop_back();
  if (!fileName) return CopyText(def, buf, size);
  std::lock_guard lk(g_profileLock);
  std::string content;
  std::vector<Line> lines;
  if (ReadFileText(ProfilePath(fileName), &content)) lines = Parse(content);
  if (!section) {
    std::vector<std::string> names;
    for (const auto& l : lines)
      if (l.kind == Line::kSection) names.push_back(l.name);
    return CopyList(names, buf, size);
  }
  long header = FindSection(lines, section);
  if (!key) {
    std::vector<std::string> names;
    if (header >= 0) {
      size_t end = SectionEnd(lines, size_t(header));
      for (size_t i = size_t(header) + 1; i < end; ++i)
        if (lines[i].kind == Line::kKey) names.push_back(lines[i].name);
    }
    return CopyList(names, buf, size);
  }
  long at = header >= 0 ? FindKey(lines, size_t(header), key) : -1;
  if (at < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyText(def, buf, size);
  }
  SetLastError(ERROR_SUCCESS);
  return CopyText(Unquote(lines[size_t(at)].value), buf, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  char buf[64];
  if (GetPrivateProfileString(section, key, "", buf, sizeof buf, fileName) == 0)
    return UINT(defaultValue);
  const char* p = buf;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  std::uint32_t v = 0;  // wraps like the platform's 32-bit result
  for (; *p >= '0' && *p <= '9'; ++p) v = v * 10u + std::uint32_t(*p - '0');
  return negative ? UINT(0u - v) : UINT(v);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lk(g_profileLock);
  std::string path = ProfilePath(fileName);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string content;
  bool existed = ReadFileText(path, &content);
  struct stat st;
  if (!existed && ::stat(path.c_str(), &st) == 0) {
    // There but unreadable: rewriting it would lose every other line.
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::vector<Line> lines = Parse(content);
  long header = FindSection(lines, section);

  if (!key) {  // delete the section
    if (header < 0) return TRUE;
    size_t end = SectionEnd(lines, size_t(header));
    lines.erase(lines.begin() + header, lines.begin() + long(end));
  } else if (!value) {  // delete the key
    long at = header >= 0 ? FindKey(lines, size_t(header), key) : -1;
    if (at < 0) return TRUE;
    lines.erase(lines.begin() + at);
  } else if (header >= 0) {
    long at = FindKey(lines, size_t(header), key);
    if (at >= 0) {
      Line& l = lines[size_t(at)];
      l.text = l.name + "=" + value;
      if (l.end.empty()) l.end = kCrLf;
    } else {
      // After the last key of the section (or its header).
      size_t end = SectionEnd(lines, size_t(header));
      size_t pos = size_t(header) + 1;
      for (size_t i = size_t(header) + 1; i < end; ++i)
        if (lines[i].kind == Line::kKey) pos = i + 1;
      if (lines[pos - 1].end.empty()) lines[pos - 1].end = kCrLf;
      Line l;
      l.text = std::string(key) + "=" + value;
      l.end = kCrLf;
      lines.insert(lines.begin() + long(pos), l);
    }
  } else {
    if (!lines.empty()) {
      if (lines.back().end.empty()) lines.back().end = kCrLf;
      if (!Trim(lines.back().text).empty()) lines.push_back(Line{"", kCrLf});
    }
    lines.push_back(Line{"[" + std::string(section) + "]", kCrLf});
    lines.push_back(Line{std::string(key) + "=" + value, kCrLf});
  }
  if (!existed) {
    // The folder of a new file must exist (a bare name's folder is made).
    if (std::string_view(fileName).find_first_of("\\/:") == std::string_view::npos)
      cfg::detail::MakeFolders(cfg::ConfigFolder());
  }
  std::string out;
  for (const auto& l : lines) out += l.text + l.end;
  return WriteFileText(path, out) ? TRUE : FALSE;
}

}  // namespace w32
