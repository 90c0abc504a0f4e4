// Small POSIX socket helpers of the device side.
#pragma once

#include <cstdint>
#include <string>

namespace emu::detail {

// Writes all bytes (no SIGPIPE); false when the peer is gone.
bool SendAll(int fd, const void* data, size_t size);
inline bool SendAll(int fd, const std::string& s) { return SendAll(fd, s.data(), s.size()); }

// Waits until fd is readable, or `wake_fd` becomes readable, or timeout.
// Returns 1 readable, 0 time-out, -1 woken or error.
int WaitReadable(int fd, int wake_fd, int timeout_ms);

// Reads at most `size` bytes with a time-out; returns bytes read, 0 at end of
// stream, -1 on error, time-out or wake-up.
long ReadSome(int fd, int wake_fd, void* buf, size_t size, int timeout_ms);

// Opens a listening TCP socket on address:port (port 0 = ephemeral); throws.
int ListenTcp(const std::string& address, uint16_t port, uint16_t* bound_port);

// Stops a listener from listening while it keeps its port: connections to
// it are refused by the system, and no other socket can take the port.
// ListenAgain makes it listen on the same port again. False on failure.
bool StopListening(int fd);
bool ListenAgain(int fd);

// Parses dotted IPv4 text into four bytes; false when malformed.
bool ParseIpv4(const std::string& text, uint8_t out[4]);

}  // namespace emu::detail
