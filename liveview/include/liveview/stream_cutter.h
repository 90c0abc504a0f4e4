// Cuts the live stream's bytes into frames: a device frame header, then as
// many JPEG bytes as it announces. Reads are at most one packet (1400
// bytes); a header is parsed only once it is whole, wherever the reads cut
// it. Frames that cannot be right are dropped and the stream resynchronised:
// an announced size of 1 to 3 bytes or beyond a socket slot, an image that
// does not start with FF D8, a new-layout version other than 1 (each: look
// for the next FF D9 and parse what follows as a header); an image starting
// FF D8 but not FF D8 FF DB is passed over whole. A size of 0 makes what
// follows the next header. Nothing is ever written past the slot.
#pragma once

#include "liveview/rtph_parser.h"
#include "w32/base.h"

// Where the bytes come from: Read answers the count read (1 to max), 0 when
// the peer closed, -1 on an error or time-out.
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  virtual int Read(w32::BYTE* into, int max) = 0;
};

class CStreamCutter {
 public:
  static constexpr int kPacketSize = 1400;

  // `slotSize`: the capacity of each slot handed to NextFrame.
  CStreamCutter(StreamSource& source, bool newLayout, CRtphParser& parser, w32::DWORD slotSize);

  enum class Result { kFrame, kReadFailed, kClosed };
  // The next well-formed frame: its image in `slot`, its descriptor in
  // `desc`, its header's length in `headerLength`.
  Result NextFrame(w32::BYTE* slot, SocketBufferDescriptor* desc, int* headerLength);

  // Frames dropped as malformed so far.
  w32::DWORD Malformed() const { return m_dwMalformed; }
  // Whether the read that failed (kReadFailed, kClosed) was reading an
  // accepted frame's image, rather than looking for a header.
  bool FailedInImage() const { return m_fFailedInImage; }

 private:
  bool ReadMore(int* result);
  void Drop(int count);
  bool FindEndOfImage();
  int Parse(SocketBufferDescriptor* desc);

  StreamSource& m_Source;
  const bool m_fNewLayout;
  CRtphParser& m_Parser;
  const w32::DWORD m_dwSlotSize;
  w32::BYTE m_Buffer[kPacketSize];
  int m_nHave = 0;
  bool m_fResync = false;
  w32::DWORD m_dwSkip = 0;  // bytes of a dropped frame still to pass over
  w32::DWORD m_dwMalformed = 0;
  bool m_fFailedInImage = false;
};
