// A small client of our own that speaks to the emulator over raw sockets,
// byte for byte as the device's peer does. It shares nothing with the
// system's client code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emutest {

struct Reply {
  int status = 0;  // 0: no status line arrived
  std::string head;
  std::string body;  // everything after the head
};

// One command on a new connection: the request head (with Content-Length
// when a body is given), then the reply until the device closes.
Reply Command(uint16_t port, const std::string& target, const std::string* body = nullptr);
Reply Command(uint16_t port, const std::string& target, const std::string& body);

// Logs in and returns the session cookie ("" on failure).
std::string Login(uint16_t port, const std::string& user, const std::string& password,
                  int* status = nullptr);

// A connection with a 5 s receive time-out.
class Conn {
 public:
  explicit Conn(uint16_t port);
  ~Conn();
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  void Send(const std::string& bytes);
  // Reads exactly n bytes; false at end of stream or time-out.
  bool Read(void* out, size_t n);
  bool ReadByte(uint8_t* b) { return Read(b, 1); }
  // True when the peer closed the connection (no byte within 5 s = false).
  bool AtEnd();

 private:
  int fd_ = -1;
};

// The raw request head of the stream, backup and raw-upload connections.
std::string RawHead(const std::string& path_and_query);

// One live frame as a test reads it back.
struct Frame {
  uint32_t flags = 0;
  uint32_t size = 0;  // image bytes (830T new layout: already minus the header)
  int channel = -1;
  int users = -1;
  bool has_motion = false;
  uint16_t motion = 0;
  bool no_image = false;
  bool has_retr = false;
  int retr = -1;
  int sensor = -1;
  uint32_t date = 0;
  size_t header_length = 0;
  std::vector<uint8_t> image;
};

// Reads one frame in the new or old header layout; false on a broken stream.
bool ReadFrame(Conn& c, bool new_layout, bool size_has_header, Frame* f);

}  // namespace emutest
