// The emulator's request parser. The input is a request head. A head it
// takes gives a path without "?" and parameters with names free of "=" and
// "&"; written back as a request line and parsed again, they come out the
// same; the announced body length is never negative.
#include <string>

#include "fuzz_util.h"
#include "http.h"

namespace fuzz {
SeedList Seeds() {
  return {
      {"login",
       "GET /Login.cgi?Username=admin&Password=a&b=c HTTP/1.1\r\nAccept: */* \r\n"
       "Host: 192.168.1.77\r\nConnection: Keep-Alive\r\n\r\n"},
      {"body",
       "GET /SetSysCfg.cgi?Option=IP&Cookie=1A2B3C4D HTTP/1.1\r\nContent-Length: 24\r\n"
       "\r\n"},
      {"lower", "GET /UpgradeFW2.cgi?FILESIZE=10 HTTP/1.1\r\ncontent-length:10\r\n\r\n"},
      {"blanks", "GET /SetBuzzer.cgi?time=a b c&&=x&y HTTP/1.0\r\n\r\n"},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string head(reinterpret_cast<const char*>(data), size);
  emu::Request req;
  const long length = emu::detail::ParseRequestHead(head, req);
  if (length < 0) {
    FUZZ_CHECK(head.rfind("GET ", 0) != 0, "a GET request was refused");
    return 0;
  }
  FUZZ_CHECK(req.path.find('?') == std::string::npos, "path holds '?'");
  std::string line = "GET " + req.path;
  for (size_t i = 0; i < req.params.size(); ++i) {
    const auto& [k, v] = req.params[i];
    FUZZ_CHECK(k.find('=') == std::string::npos && k.find('&') == std::string::npos, k);
    FUZZ_CHECK(v.find('&') == std::string::npos, v);
    line += (i ? "&" : "?") + k + "=" + v;
  }
  emu::Request again;
  FUZZ_CHECK(emu::detail::ParseRequestHead(line + " HTTP/1.1\r\n\r\n", again) >= 0, line);
  FUZZ_CHECK(again.path == req.path, "path changed: " + line);
  FUZZ_CHECK(again.params.size() == req.params.size(), "parameter count changed: " + line);
  for (size_t i = 0; i < req.params.size(); ++i) {
    FUZZ_CHECK(again.params[i].first == req.params[i].first, "name changed: " + line);
    FUZZ_CHECK(again.params[i].second == req.params[i].second, "value changed: " + line);
  }
  return 0;
}
