// Picture filters and stream routines of the live view that no running path
// calls: field line doubling, a packed 4:2:2 deinterlacer, a JPEG frame-size
// patcher, byte order and checksum helpers, MPEG program-stream time-stamp
// readers, a mu-law sample decoder and an empty wave-output callback.
#pragma once

#include "w32/base.h"

void WriteUInt32BigEndian(w32::DWORD value, w32::BYTE* out);
void SwapUInt32(w32::DWORD* value);
// Writes height and width big-endian behind the FF C0 marker found in the
// first 100 bytes of the first image slot; 0 when there is none.
int PatchJpegFrameSize(int width, int height);
// RFC 1071 Internet checksum over `bytes` bytes, in network byte order.
w32::WORD ComputeIpChecksum(const w32::WORD* words, int bytes);
// Doubles the lines of a 24-bit field with a six-tap filter (floating point
// and 16-bit integer forms). Return 1.
int FieldToFrame6Tap(const w32::BYTE* field, w32::BYTE* frame, int srcWidth, int srcHeight,
                     int dstWidth, int dstRows);
int FieldToFrame6TapMmx(const w32::BYTE* field, w32::BYTE* frame, int srcWidth, int srcHeight,
                        int dstWidth, int dstRows);
// Repairs comb artefacts of a 16-bit-per-pixel frame in place. 1.
int DeinterlaceMmx(w32::BYTE* frame, int width, int height);
// Scans a program stream for time stamps and the picture type; returns the
// found flags (1 time stamp, 8 picture start).
int ScanPesStream(const w32::BYTE* bytes, int length, w32::DWORD* timeStamp, w32::DWORD* out1,
                  w32::DWORD* out2, w32::DWORD* out3, int* pictureType);

class CPsStreamHelper {
 public:
  CPsStreamHelper();
  virtual ~CPsStreamHelper();
  CPsStreamHelper(const CPsStreamHelper&) = delete;
  CPsStreamHelper& operator=(const CPsStreamHelper&) = delete;
  // The 32 low bits of a video PES packet's time stamp; 0 when invalid.
  w32::DWORD ReadPesTimeStamp(const w32::BYTE* packet);
  // ITU-T G.711 mu-law to a linear 16-bit sample.
  static short DecodeMuLaw(w32::BYTE code);

 private:
  w32::BYTE* m_pBlocks[4] = {};
  w32::DWORD m_dwCounters[4] = {};
};

void WaveOutDoneCallback(w32::HANDLE device, w32::UINT message, w32::DWORD_PTR instance,
                         w32::DWORD_PTR param1, w32::DWORD_PTR param2);
