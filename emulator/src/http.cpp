#include "http.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace emu::detail {

long ParseRequestHead(const std::string& head, Request& req) {
  const size_t eol = head.find("\r\n");
  const std::string line = head.substr(0, eol);
  if (line.rfind("GET ", 0) != 0) return -1;
  // Query values are sent unescaped and may hold blanks, so the target runs
  // up to the last " HTTP/" of the request line.
  size_t end = line.rfind(" HTTP/");
  if (end == std::string::npos || end < 4) end = line.size();
  const std::string target = line.substr(4, end - 4);
  const size_t q = target.find('?');
  req.path = target.substr(0, q);
  req.params.clear();
  if (q != std::string::npos) {
    const std::string query = target.substr(q + 1);
    size_t pos = 0;
    while (pos <= query.size()) {
      size_t amp = query.find('&', pos);
      if (amp == std::string::npos) amp = query.size();
      const std::string item = query.substr(pos, amp - pos);
      if (!item.empty()) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
          req.params.emplace_back(item, "");
        else
          req.params.emplace_back(item.substr(0, eq), item.substr(eq + 1));
      }
      pos = amp + 1;
    }
  }
  // Header names in any case; the value may or may not have blanks before it.
  std::string upper = head;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const size_t cl = upper.find("\nCONTENT-LENGTH:");
  if (cl == std::string::npos) return 0;
  const long n = std::strtol(head.c_str() + cl + 16, nullptr, 10);
  return std::max(0L, n);
}

int QueryInt(const std::string& value, int fallback) {
  if (value.empty()) return fallback;
  char* end = nullptr;
  const long v = std::strtol(value.c_str(), &end, 10);
  if (end == value.c_str()) return fallback;
  return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

const char* ReasonText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 503:
      return "Service Unavailable";
    default:
      return "Internal Server Error";
  }
}

std::string BuildReply(int status, const std::string& body, const ReplyStyle& style) {
  std::string r = "HTTP/1.1 " + std::to_string(status);
  if (!style.no_reason) r += std::string(" ") + ReasonText(status);
  r += "\r\nContent-Type: text/plain\r\n";
  if (!style.no_length) {
    const char* name = style.length_no_blank     ? "Content-Length:"
                       : style.lower_case_length ? "content-length: "
                                                 : "Content-Length: ";
    const size_t announced = style.short_length ? body.size() / 2 : body.size();
    r += name + std::to_string(announced) + "\r\n";
  }
  r += "Connection: close\r\n\r\n";
  r += body;
  return r;
}

}  // namespace emu::detail
