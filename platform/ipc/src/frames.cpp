// The window channel's frames.
#include <cstring>

#include "w32/ipc_frames.h"

namespace w32::ipc {

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint64_t U64(const std::uint8_t* p) { return U32(p) | std::uint64_t(U32(p + 4)) << 32; }
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(x >> (8 * i)));
}
void Put64(std::vector<std::uint8_t>& v, std::uint64_t x) {
  Put32(v, std::uint32_t(x));
  Put32(v, std::uint32_t(x >> 32));
}

// The fixed part of each kind's body, and the most data after it.
bool BodyLimits(std::uint32_t kind, std::size_t* fixed, std::size_t* maxData) {
  switch (kind) {
    case kWindowFrame:
      *fixed = 16, *maxData = kMaxClassName;
      return true;
    case kIdleFrame:
      *fixed = 0, *maxData = 0;
      return true;
    case kPostFrame:
      *fixed = 32, *maxData = 0;
      return true;
    case kSendFrame:
      *fixed = 40, *maxData = kMaxFrameData;
      return true;
    case kReplyFrame:
      *fixed = 16, *maxData = 0;
      return true;
  }
  return false;
}

}  // namespace

long ParseFrame(const std::uint8_t* bytes, std::size_t size, Frame* out) {
  if (size < kFrameHead) return 0;
  const std::uint32_t kind = U32(bytes);
  const std::uint32_t body = U32(bytes + 4);
  std::size_t fixed = 0, maxData = 0;
  if (!BodyLimits(kind, &fixed, &maxData)) return -1;
  if (body < fixed || body - fixed > maxData) return -1;
  if (size - kFrameHead < body) return 0;
  const std::uint8_t* p = bytes + kFrameHead;
  Frame f;
  f.kind = kind;
  switch (kind) {
    case kWindowFrame:
      f.target = U64(p);
      f.wParam = U64(p + 8);
      break;
    case kPostFrame:
    case kSendFrame: {
      f.message = U32(p);
      f.flags = U32(p + 4);
      if (f.flags & ~std::uint32_t(kKnownFlags)) return -1;
      // A parameter is one kind of window or the other, never both.
      if ((f.flags & 3) == 3 || (f.flags & 12) == 12) return -1;
      const std::uint8_t* q = p + 8;
      if (kind == kSendFrame) {
        f.id = U64(q);
        q += 8;
      } else if (f.flags & kCopyData) {
        return -1;  // copied data only travels with a send
      }
      f.target = U64(q);
      f.wParam = U64(q + 8);
      f.lParam = U64(q + 16);
      break;
    }
    case kReplyFrame:
      f.id = U64(p);
      f.lParam = U64(p + 8);
      break;
    default:
      break;
  }
  f.data.assign(reinterpret_cast<const char*>(p + fixed), body - fixed);
  *out = std::move(f);
  return long(kFrameHead + body);
}

std::vector<std::uint8_t> EncodeFrame(const Frame& f) {
  std::vector<std::uint8_t> v;
  Put32(v, f.kind);
  Put32(v, 0);  // body size, below
  switch (f.kind) {
    case kWindowFrame:
      Put64(v, f.target);
      Put64(v, f.wParam);
      break;
    case kPostFrame:
    case kSendFrame:
      Put32(v, f.message);
      Put32(v, f.flags);
      if (f.kind == kSendFrame) Put64(v, f.id);
      Put64(v, f.target);
      Put64(v, f.wParam);
      Put64(v, f.lParam);
      break;
    case kReplyFrame:
      Put64(v, f.id);
      Put64(v, f.lParam);
      break;
    default:
      break;
  }
  if (f.kind == kWindowFrame || f.kind == kSendFrame)
    v.insert(v.end(), f.data.begin(), f.data.end());
  const std::uint32_t body = std::uint32_t(v.size() - kFrameHead);
  for (int i = 0; i < 4; ++i) v[4 + i] = std::uint8_t(body >> (8 * i));
  return v;
}

}  // namespace w32::ipc
