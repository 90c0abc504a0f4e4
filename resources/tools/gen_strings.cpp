// Turns the string table text (strings.txt) into a C++ source.
//
//   gen_strings <strings.txt> <out.cpp>
//
// Input lines are "<id><TAB><text>"; "#" lines and empty lines are skipped.
// Texts take the C escapes \n, \t, \\ and \xNN (one or two hex digits).
// A malformed line or a repeated id stops the build with its line number.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace {

bool Unescape(const std::string& in, std::string* out) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      *out += in[i];
      continue;
    }
    if (++i >= in.size()) return false;
    switch (in[i]) {
      case 'n':
        *out += '\n';
        break;
      case 't':
        *out += '\t';
        break;
      case '\\':
        *out += '\\';
        break;
      case 'x': {
        std::string hex;
        while (hex.size() < 2 && i + 1 < in.size() &&
               std::isxdigit(static_cast<unsigned char>(in[i + 1])))
          hex += in[++i];
        if (hex.empty()) return false;
        *out += static_cast<char>(std::stoi(hex, nullptr, 16));
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// A C++ literal holding exactly these bytes.
std::string Literal(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gen_strings <strings.txt> <out.cpp>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::ostringstream body;
  std::set<unsigned long> ids;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    std::string text;
    size_t idEnd = 0;
    unsigned long id = 0;
    try {
      id = std::stoul(line.substr(0, tab), &idEnd);
    } catch (...) {
      idEnd = 0;
    }
    if (tab == std::string::npos || idEnd != tab || id > 0xFFFF ||
        !Unescape(line.substr(tab + 1), &text)) {
      std::cerr << argv[1] << ":" << lineNo << ": expected <id><TAB><text>\n";
      return 1;
    }
    if (!ids.insert(id).second) {
      std::cerr << argv[1] << ":" << lineNo << ": id " << id << " appears twice\n";
      return 1;
    }
    body << "    {" << id << "u, " << Literal(text) << ", " << text.size() << "u},\n";
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << "// Generated from strings.txt by gen_strings; do not edit.\n"
         "#include <mutex>\n#include <string_view>\n\n"
         "#include \"afx/cstring.h\"\n#include \"resources/strings.h\"\n\n"
         "namespace {\nstruct Entry {\n  unsigned id;\n  const char* text;\n  unsigned size;\n};\n"
         "const Entry kEntries[] = {\n"
      << body.str()
      << "};\n}  // namespace\n\n"
         "void RegisterSystemStrings() {\n"
         "  static std::once_flag once;\n"
         "  std::call_once(once, [] {\n"
         "    for (const Entry& e : kEntries) w32::RegisterString(e.id, std::string_view(e.text, "
         "e.size));\n"
         "  });\n}\n\n"
         "unsigned SystemStringCount() { return sizeof kEntries / sizeof kEntries[0]; }\n";
  return out ? 0 : 1;
}
