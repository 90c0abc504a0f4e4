// The player channel's frames as its reader takes them from a stream: each
// frame read is the bytes it took, encoded again; nothing is read past the
// input; data never passes its limit; a malformed frame stops the reading.
#include <cstring>
#include <string>

#include "fuzz_util.h"
#include "w32/ipc_frames.h"

using namespace w32::ipc;

namespace fuzz {
SeedList Seeds() {
  auto bytes = [](const Frame& f) {
    const auto v = EncodeFrame(f);
    return std::string(v.begin(), v.end());
  };
  Frame window;
  window.kind = kWindowFrame;
  window.target = 0x10010;
  window.data = "StubPlayerMain";
  Frame idle;
  idle.kind = kIdleFrame;
  Frame post;
  post.kind = kPostFrame;
  post.message = 0x400 + 3585;
  post.flags = kLParamSenderWindow;
  post.target = 0x10020;
  post.lParam = 0x10010;
  Frame send;
  send.kind = kSendFrame;
  send.message = 0x4A;
  send.flags = kWParamSenderWindow | kCopyData;
  send.id = 1;
  send.lParam = 2;
  send.data = std::string(32, 'N');
  Frame reply;
  reply.kind = kReplyFrame;
  reply.id = 1;
  reply.lParam = 1;
  return {{"stream", bytes(window) + bytes(idle) + bytes(post)},
          {"send", bytes(send) + bytes(reply)}};
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    Frame f;
    const long taken = ParseFrame(data + at, size - at, &f);
    if (taken <= 0) break;
    FUZZ_CHECK(size_t(taken) <= size - at, "read past the input");
    FUZZ_CHECK(f.data.size() <= kMaxFrameData + kMaxClassName, "data over its limit");
    const auto again = EncodeFrame(f);
    FUZZ_CHECK(
        again.size() == size_t(taken) && std::memcmp(again.data(), data + at, again.size()) == 0,
        "frame does not encode to its bytes");
    at += size_t(taken);
  }
  return 0;
}
