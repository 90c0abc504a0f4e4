#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace emutest {

Conn::Conn(uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval tv{5, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error("connect failed");
  }
}

Conn::~Conn() {
  if (fd_ >= 0) ::close(fd_);
}

void Conn::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("send failed");
    done += static_cast<size_t>(n);
  }
}

bool Conn::Read(void* out, size_t n) {
  char* p = static_cast<char*>(out);
  while (n > 0) {
    const ssize_t r = ::recv(fd_, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool Conn::AtEnd() {
  char c;
  return ::recv(fd_, &c, 1, 0) == 0;
}

Reply Command(uint16_t port, const std::string& target, const std::string* body) {
  std::string req = "GET " + target + " HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw\r\n";
  if (body) req += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  req +=
      "Accept-Encoding: gzip, deflate\r\nUser-Agent: test\r\nHost: 10.0.0.9\r\n"
      "Connection: Keep-Alive\r\n\r\n";
  if (body) req += *body;
  Conn c(port);
  c.Send(req);
  std::string all;
  char ch;
  while (c.Read(&ch, 1)) all += ch;
  Reply r;
  const size_t end = all.find("\r\n\r\n");
  if (end == std::string::npos) return r;
  r.head = all.substr(0, end + 4);
  r.body = all.substr(end + 4);
  if (r.head.rfind("HTTP/1.1 ", 0) == 0) r.status = std::atoi(r.head.c_str() + 9);
  return r;
}

Reply Command(uint16_t port, const std::string& target, const std::string& body) {
  return Command(port, target, &body);
}

std::string Login(uint16_t port, const std::string& user, const std::string& password,
                  int* status) {
  const Reply r = Command(port, "/Login.cgi?Username=" + user + "&Password=" + password);
  if (status) *status = r.status;
  const size_t at = r.body.find("Session-ID=");
  if (r.status != 200 || at == std::string::npos) return "";
  return r.body.substr(at + 11, r.body.find(';', at) - at - 11);
}

std::string RawHead(const std::string& path_and_query) {
  return "GET " + path_and_query +
         " HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw/r/nAccept-Encoding: gzip, "
         "deflate\r\nUser-Agent: test\r\nHost: 10.0.0.9\r\nConnection: Keep-Alive\r\n\r\n";
}

namespace {

struct HeaderReader {
  Conn& c;
  size_t used = 0;
  bool ok = true;
  uint32_t Get(int width) {
    uint8_t b[4] = {};
    ok = ok && c.Read(b, static_cast<size_t>(width));
    used += static_cast<size_t>(width);
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
  }
  void Skip(int n) {
    for (int i = 0; i < n; ++i) Get(1);
  }
};

}  // namespace

bool ReadFrame(Conn& c, bool new_layout, bool size_has_header, Frame* f) {
  *f = Frame{};
  HeaderReader r{c};
  if (new_layout) {
    if (r.Get(2) != 1) return false;  // version
    f->size = r.Get(2);
    f->users = static_cast<int>(r.Get(1) & 0x0F);
    f->channel = static_cast<int>(r.Get(1) >> 4);
    f->flags = r.Get(2);
    if (f->flags & 0x0002) f->has_motion = true, f->motion = static_cast<uint16_t>(r.Get(2));
    if (f->flags & 0x0004) r.Get(2);
    if (f->flags & 0x0008) r.Get(2);
    if (f->flags & 0x0020) r.Get(4);
    if (f->flags & 0x0040) f->date = r.Get(4);
    if (f->flags & 0x0080) r.Skip(16);
    if (f->flags & 0x0100) r.Get(1);
    if (f->flags & 0x2000) {
      if (r.Get(1) != 0x32) return false;  // the emulator always writes a real block
      r.Get(1);
      const uint32_t ext = r.Get(2);
      if (ext & 0x0001) r.Get(1);
      if (ext & 0x0002) f->has_retr = true, f->retr = static_cast<int>(r.Get(1));
      if (ext & 0x0004) f->no_image = true;
      if (ext & 0x0020) f->channel = 16;
      if (ext & 0x0010) f->sensor = static_cast<int>(r.Get(1));
    }
    if (size_has_header) f->size -= static_cast<uint32_t>(r.used);
  } else {
    f->flags = r.Get(4);
    if (f->flags & 0x0001) f->size = r.Get(4);
    if (f->flags & 0x0002) r.Skip(16);
    if (f->flags & 0x0004) f->has_retr = true, f->retr = static_cast<int>(r.Get(1)), r.Get(1);
    if (f->flags & 0x0008) r.Get(1);
    if (f->flags & 0x0010) r.Get(1);
    if (f->flags & 0x0020) r.Get(4);
    if (f->flags & 0x0040) f->users = static_cast<int>(r.Get(1));
    if (f->flags & 0x0080) r.Get(2);
    if (f->flags & 0x0100) f->has_motion = true, f->motion = static_cast<uint16_t>(r.Get(2));
    if (f->flags & 0x0200) r.Get(2);
    if (f->flags & 0x0800) f->channel = static_cast<int>(r.Get(1));
    if (f->flags & 0x2000) f->date = r.Get(4);
    if (f->flags & 0x1000) f->no_image = true;
  }
  f->header_length = r.used;
  if (!r.ok || f->size == 0 || f->size > 200000) return false;
  f->image.resize(f->size);
  return c.Read(f->image.data(), f->size);
}

}  // namespace emutest
