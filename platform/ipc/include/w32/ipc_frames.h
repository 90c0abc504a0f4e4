// The frames of the window channel (w32/ipc.h), little-endian.
//
//   head    u32 kind, u32 body bytes
//   WINDOW  u64 window, u64 owner, class name (at most 260 bytes)
//   IDLE    nothing
//   POST    u32 message, u32 flags, u64 target, u64 wParam, u64 lParam
//   SEND    u32 message, u32 flags, u64 id, u64 target, u64 wParam, u64 lParam,
//           copied data (at most kMaxPayload bytes)
//   REPLY   u64 id, u64 result
//
// Window values are the sender's own handles (flag "sender's window") or
// the receiver's handles it was told of (flag "receiver's window").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace w32::ipc {

enum FrameKind : std::uint32_t {
  kWindowFrame = 1,
  kIdleFrame = 2,
  kPostFrame = 3,
  kSendFrame = 4,
  kReplyFrame = 5,
};

enum FrameFlags : std::uint32_t {
  kWParamSenderWindow = 1,
  kWParamReceiverWindow = 2,
  kLParamSenderWindow = 4,
  kLParamReceiverWindow = 8,
  kCopyData = 16,  // lParam holds dwData, the data is the copied bytes
  kKnownFlags = 31,
};

constexpr std::size_t kFrameHead = 8;
constexpr std::size_t kMaxClassName = 260;
constexpr std::size_t kMaxFrameData = 1024;

struct Frame {
  std::uint32_t kind = 0;
  std::uint32_t message = 0;
  std::uint32_t flags = 0;
  std::uint64_t id = 0;
  std::uint64_t target = 0;  // WINDOW: the window
  std::uint64_t wParam = 0;  // WINDOW: its owner
  std::uint64_t lParam = 0;  // REPLY: the result
  std::string data;          // WINDOW: class name; SEND: copied data
};

// Reads one frame from the front of `bytes`: the bytes it took (> 0), 0
// when more bytes are needed, -1 when the frame is malformed (unknown kind
// or flags, a body of the wrong size, data over its limit).
long ParseFrame(const std::uint8_t* bytes, std::size_t size, Frame* out);
std::vector<std::uint8_t> EncodeFrame(const Frame& frame);

}  // namespace w32::ipc
