#include "liveview/stream_cutter.h"

#include <cstring>

#include "liveview/live_threads.h"

using w32::BYTE;
using w32::DWORD;

CStreamCutter::CStreamCutter(StreamSource& source, bool newLayout, CRtphParser& parser,
                             DWORD slotSize)
    : m_Source(source), m_fNewLayout(newLayout), m_Parser(parser), m_dwSlotSize(slotSize) {}

bool CStreamCutter::ReadMore(int* result) {
  *result = m_Source.Read(m_Buffer + m_nHave, kPacketSize - m_nHave);
  if (*result <= 0) return false;
  if (*result > kPacketSize - m_nHave) *result = kPacketSize - m_nHave;
  m_nHave += *result;
  return true;
}

void CStreamCutter::Drop(int count) {
  std::memmove(m_Buffer, m_Buffer + count, m_nHave - count);
  m_nHave -= count;
}

// Looks for FF D9 in the held bytes; true when found (the bytes through it
// are dropped). A final FF is kept: its D9 may come with the next read.
bool CStreamCutter::FindEndOfImage() {
  for (int i = 0; i + 1 < m_nHave; ++i) {
    if (m_Buffer[i] == 0xFF && m_Buffer[i + 1] == 0xD9) {
      Drop(i + 2);
      return true;
    }
  }
  Drop(m_nHave > 0 && m_Buffer[m_nHave - 1] == 0xFF ? m_nHave - 1 : m_nHave);
  return false;
}

int CStreamCutter::Parse(SocketBufferDescriptor* desc) {
  int h = 0;
  if (m_fNewLayout)
    m_Parser.ParseNewHeader(m_Buffer, &h, desc);
  else
    m_Parser.ParseOldHeader(m_Buffer, &h, desc);
  return h;
}

CStreamCutter::Result CStreamCutter::NextFrame(BYTE* slot, SocketBufferDescriptor* desc,
                                               int* headerLength) {
  for (;;) {
    *desc = SocketBufferDescriptor{};
    if (m_dwSkip) {
      const DWORD n = m_dwSkip < DWORD(m_nHave) ? m_dwSkip : DWORD(m_nHave);
      Drop(static_cast<int>(n));
      m_dwSkip -= n;
    }
    if (!m_dwSkip && m_fResync && m_nHave > 0 && FindEndOfImage()) m_fResync = false;
    if (!m_dwSkip && !m_fResync && m_nHave > 0) {
      const int hl = CRtphParser::RequiredHeaderLength(m_Buffer, m_nHave, m_fNewLayout);
      if (hl < 0) {  // a version this client does not know: find the end of its image
        ++m_dwMalformed;
        Drop(m_nHave < 2 ? m_nHave : 2);
        m_fResync = true;
        continue;
      }
      // The header is parsed once it is whole and the image's first four
      // bytes are there.
      if (hl > 0 && hl + 4 <= m_nHave) {
        const int h = Parse(desc);
        const DWORD size = desc->dwFrameSize;
        if (size == 0) {  // no image: what follows is the next header
          Drop(h);
          continue;
        }
        const BYTE* image = m_Buffer + h;
        if (size < 4 || size > m_dwSlotSize || image[0] != 0xFF || image[1] != 0xD8) {
          // Not a JPEG image that fits a slot: the header is not to be
          // trusted, so the stream is searched for the end of an image.
          ++m_dwMalformed;
          Drop(h);
          m_fResync = true;
          continue;
        }
        if (!IsJpegFrame(image, size)) {
          // A JPEG start without the quantisation table first: the frame is
          // passed over whole, and the next header follows it.
          ++m_dwMalformed;
          Drop(h);
          m_dwSkip = size;
          continue;
        }
        // Accepted: the image part goes to the slot and the rest is read
        // into it, never past the frame's end.
        const DWORD first = DWORD(m_nHave - h) < size ? DWORD(m_nHave - h) : size;
        std::memcpy(slot, image, first);
        Drop(h + static_cast<int>(first));
        DWORD stored = first;
        while (stored < size) {
          const DWORD want = size - stored < DWORD(kPacketSize) ? size - stored : kPacketSize;
          const int n = m_Source.Read(slot + stored, static_cast<int>(want));
          m_fFailedInImage = n <= 0;
          if (n < 0) return Result::kReadFailed;
          if (n == 0) return Result::kClosed;
          stored += DWORD(n) < want ? DWORD(n) : want;
        }
        if (headerLength) *headerLength = h;
        return Result::kFrame;
      }
    }
    int n = 0;
    m_fFailedInImage = false;
    if (!ReadMore(&n)) return n < 0 ? Result::kReadFailed : Result::kClosed;
  }
}
