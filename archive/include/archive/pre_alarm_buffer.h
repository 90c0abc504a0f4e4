// The pre-alarm pool: the 20 most recent compressed frames with a descriptor
// each. The decode thread puts every frame it passes on for display into the
// next slot; the alarm, manual and schedule recorders read from it.
//
// The pool has no lock. Each recorder owns two semaphores: the writer takes
// every recorder's pool-free semaphore before it overwrites a slot, so a
// recording recorder is never overtaken and no frame is ever skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "w32/base.h"

// The descriptor of one pooled frame. The schedule recorder writes it byte
// for byte into its files, so the layout is fixed (56 bytes, little-endian).
struct PreAlarmFrameDescriptor {
  w32::DWORD dwFrameNumber;  // 0 in the pool; recorders number their own copy
  w32::DWORD dwLength;       // bytes of compressed frame in the slot
  w32::DWORD dwReserved8;
  w32::DWORD dwMarker;  // kPreAlarmMarker
  w32::BYTE bReserved16;
  w32::BYTE bByte17;  // becomes byte 21 of each record frame header
  w32::BYTE bChannel;
  w32::BYTE bReserved19;
  w32::DWORD dwFrameFlags;   // bit 0: the frame carries no image
  w32::SYSTEMTIME stPooled;  // local time when pooled; day of week and ms 0
  w32::BYTE bReserved40[8];
  w32::DWORD dwTimeStamp;  // the frame's stream time stamp
  w32::WORD wWidth;
  w32::WORD wHeight;
};
static_assert(sizeof(PreAlarmFrameDescriptor) == 56);
static_assert(offsetof(PreAlarmFrameDescriptor, dwFrameFlags) == 20);
static_assert(offsetof(PreAlarmFrameDescriptor, stPooled) == 24);
static_assert(offsetof(PreAlarmFrameDescriptor, dwTimeStamp) == 48);
static_assert(offsetof(PreAlarmFrameDescriptor, wHeight) == 54);

constexpr w32::DWORD kPreAlarmMarker = 0x01234567;
constexpr w32::DWORD kFrameFlagNoImage = 0x1;

// What the pool writer needs of one recorder. Each recorder attaches its own
// members (CPreAlarmBuffer::AttachReader); a slot nobody attached counts as a
// recorder that never records. Handles are reached through pointers because
// the recorders create new semaphores at every login.
struct PoolReader {
  w32::HANDLE* phPoolFree = nullptr;          // &m_hPoolFreeSemaphore
  w32::HANDLE* phFrameReady = nullptr;        // &m_hFrameReadySemaphore
  volatile w32::LONG* pfRecording = nullptr;  // &m_fRecording
  // &m_fThreadActive: while it is 0 no thread takes frames, so the writer
  // never waits for this recorder and gives it no frame (none: always active).
  volatile w32::LONG* pfThreadActive = nullptr;
  w32::BYTE* pbInfoPending = nullptr;   // &m_bInfoPending (alarm, schedule)
  w32::WORD* pwPooledFrames = nullptr;  // &m_wPooledFrames (alarm only)
  // Called with the pooling time when the info byte is 0xFF while recording:
  // the alarm recorder stamps the alarm-list entry, the schedule recorder its
  // file-info block.
  void (*pfnStampStart)(void* context, const w32::SYSTEMTIME& time) = nullptr;
  void* pStampContext = nullptr;
};

// Facts of the live picture stamped on each pooled frame.
struct PoolFrameFacts {
  w32::BYTE bChannel = 0;  // the setting "Selected Channel"
  w32::WORD wWidth = 0;    // the shared state's current frame size
  w32::WORD wHeight = 0;
};

class CPreAlarmBuffer {
 public:
  static constexpr int kFrameCount = 20;
  static constexpr std::size_t kFrameBytes = 102400;
  static constexpr std::size_t kDescriptorBytes = sizeof(PreAlarmFrameDescriptor);
  static constexpr std::size_t kControlBytes = 160;
  // A recorder assembles a record frame header of up to 32 bytes and the
  // frame in one 102400-byte buffer, so longer frames are not pooled.
  static constexpr std::size_t kMaxFrameBytes = kFrameBytes - 32;
  // The alarm recorder's count of pooled frames stops here: above 20 the
  // whole ring holds frames pooled since its thread started.
  static constexpr w32::WORD kPooledFramesHeld = 21;

  enum Reader { kAlarmReader = 0, kUserReader = 1, kSchReader = 2, kReaderCount = 3 };

  CPreAlarmBuffer();
  ~CPreAlarmBuffer();
  CPreAlarmBuffer(const CPreAlarmBuffer&) = delete;
  CPreAlarmBuffer& operator=(const CPreAlarmBuffer&) = delete;

  // Allocates each block that is not yet allocated (frames and descriptors
  // not cleared, the frame-kind table cleared); 1 when all three exist.
  int AllocateBuffer();
  // Frees the descriptor table, the frame-kind table and the frame area, in
  // that order, and clears their pointers. Returns 1.
  int FreeBuffer();

  // Connects one recorder's handshake members to the writer.
  void AttachReader(Reader which, const PoolReader& reader) { m_Readers[which] = reader; }

  // Pools one frame: waits for every recorder's pool-free semaphore (alarm,
  // manual, schedule; a recorder whose thread is not running is not waited
  // for), copies the frame into the slot at the write index, fills its
  // descriptor, advances the index and then hands the frame to each
  // recording recorder (or gives an idle one its semaphore back). Returns 1;
  // 0, with nothing pooled and no semaphore touched, for a frame longer than
  // kMaxFrameBytes or when the pool is not allocated.
  int PutFrame(const w32::BYTE* data, w32::DWORD length, w32::DWORD timeStamp,
               w32::DWORD frameFlags, const PoolFrameFacts& facts);

  // The slot of the newest pooled frame (write index - 1, 19 at index 0).
  int NewestIndex() const { return m_wWriteIndex == 0 ? kFrameCount - 1 : m_wWriteIndex - 1; }
  w32::BYTE* Slot(int i) const { return m_pFrames + std::size_t(i) * kFrameBytes; }

  w32::BYTE* m_pFrames = nullptr;  // kFrameCount x kFrameBytes, slot i at i x kFrameBytes
  w32::WORD m_wWriteIndex = 0;     // the slot the next frame goes to (the oldest once wrapped)
  PreAlarmFrameDescriptor* m_pDescriptors = nullptr;  // descriptor i belongs to slot i
  w32::BYTE* m_pControl =
      nullptr;  // frame-kind table, kControlBytes; only read by the schedule recorder

 private:
  PoolReader m_Readers[kReaderCount];
};

// The decode thread's entry: pools a frame of the shared state's pool with
// the current channel and frame size. The three arguments after the time
// stamp are not used. Returns what CPreAlarmBuffer::PutFrame returns.
int PutFrameToPreAlarmPool(const w32::BYTE* data, w32::DWORD length, w32::DWORD timeStamp,
                           w32::DWORD unused1, w32::DWORD unused2, w32::DWORD unused3,
                           w32::DWORD frameFlags);
