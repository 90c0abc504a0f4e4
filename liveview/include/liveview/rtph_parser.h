// The frame-header parser of the live stream: turns each device frame header
// into a frame descriptor, keeps the alarm state across frames and acts on it
// (alarm sound, alarm recording, motion channel switch, recorder clock,
// backup status text, R.E.T.R. state, sensor state of the single-camera unit).
//
// Two header layouts exist; the shared state's f_NewFrameHeader chooses one.
// Only the live stream's receive thread parses; the alarm word is also
// cleared by the alarm recorder and the alarm settings page.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "afx/cstring.h"
#include "w32/base.h"

// The descriptor built beside each socket buffer for the frame it holds.
struct SocketBufferDescriptor {
  w32::DWORD dwFrameSize;  // image bytes that follow the header
  w32::BYTE bUsersOnline;
  w32::BYTE bResolution;  // 0 full width, else half width
  w32::BYTE bExtra;
  char szText[16];            // not terminated when all 16 bytes are used
  w32::DWORD dwOldFlags;      // old layout's flag word; 0 in the new layout
  w32::DWORD dwHeaderLength;  // bytes the parser consumed
  w32::DWORD dwTimeStamp;     // milliseconds
  w32::WORD wAlarmInput;
  w32::WORD wMotionDetect;
  w32::WORD wThirdEvent;
  w32::BYTE bChannel;
  w32::BYTE bNoImage;  // 0/1
  w32::SYSTEMTIME stDateTime;
};
static_assert(sizeof(SocketBufferDescriptor) <= 72, "one descriptor slot per socket buffer");

// Event kinds: the kind of the last event word that was present.
constexpr w32::DWORD kEventAlarmInput = 0x80;
constexpr w32::DWORD kEventMotion = 0x100;
constexpr w32::DWORD kEventThird = 0x200;

// The longest headers: 8 + 2 + 2 + 2 + 4 + 4 + 16 + 1 + 4 + 1 + 1 + 1 (new)
// and 4 + 4 + 16 + 2 + 1 + 1 + 4 + 1 + 2 + 2 + 2 + 1 + 4 (old).
constexpr int kMaxNewHeaderLength = 46;
constexpr int kMaxOldHeaderLength = 44;

class CRtphParser {
 public:
  CRtphParser();
  ~CRtphParser() = default;
  CRtphParser(const CRtphParser&) = delete;
  CRtphParser& operator=(const CRtphParser&) = delete;

  // Parses the header at `bytes` by the layout of f_NewFrameHeader. Returns
  // what the layout's parser returns.
  int ParseHeader(const w32::BYTE* bytes, int* headerLength, SocketBufferDescriptor* slot);
  // Each reads as far as the flags say (at most the lengths above), writes
  // the header length and the descriptor, runs the event logic and returns
  // 1. ParseNewHeader returns 0, writing nothing, when the version is not 1.
  int ParseNewHeader(const w32::BYTE* bytes, int* headerLength, SocketBufferDescriptor* slot);
  int ParseOldHeader(const w32::BYTE* bytes, int* headerLength, SocketBufferDescriptor* slot);

  // The length of the header that starts at `bytes`, from its flags, when
  // the `available` bytes tell it: 0 when more bytes are needed to know, -1
  // for a new-layout version other than 1. The receive thread collects a
  // whole header before it parses.
  static int RequiredHeaderLength(const w32::BYTE* bytes, int available, bool newLayout);

  // Clears the alarm word in one exchange: 0 when it was already 0, else 1.
  int ResetAlarmState();
  w32::WORD AlarmData() const { return m_wAlarmData.load(std::memory_order_relaxed); }
  // The online-user count of the latest header (the status area shows it).
  w32::BYTE UsersOnline() const { return m_bUsersOnline.load(std::memory_order_relaxed); }
  // The text of the latest frame (at most 16 characters); the drawing reads
  // it on another thread.
  CString FrameText();

  // Unused stream helpers. FindSyncPattern: a byte whose successor has its
  // top bits 10, followed within 50 bytes by 00 00 {C0|D0|E0} 01; 1 with
  // the position when found. StepSelector: the three-state step of a
  // 2-bit input; 1 when the state changed (or was set from state 0).
  int FindSyncPattern(const w32::BYTE* bytes, int length, int* position);
  static int StepSelector(w32::DWORD* state, int enable, w32::BYTE inputBits);

  // The descriptor of the latest frame, and the event kind under way.
  SocketBufferDescriptor m_RTPH_Struct{};
  w32::DWORD m_dwActiveEvent = 0;

 private:
  // The last present event word. Written by the receive thread, cleared by
  // the alarm recorder and the settings page, read by the frame drawing.
  std::atomic<w32::WORD> m_wAlarmData{0};
  std::atomic<w32::BYTE> m_bUsersOnline{0};
  std::mutex m_TextLock;
  char m_szFrameText[17] = {};

  struct Events {
    bool startSound = false;
    bool eventEnded = false;
    bool alarmRecord = false;
    // The last event word present in the frame, and its kind.
    w32::WORD lastWord = 0;
    w32::DWORD lastKind = 0;
  };
  void EventWord(bool present, w32::WORD value, w32::DWORD kind, Events& ev);
  // "Alarm auto switch video": asks for the channel of the frame's alarm.
  void SwitchToAlarmChannel(const Events& ev);
  void Finish(int length, int* headerLength, SocketBufferDescriptor* slot, bool hasDate,
              w32::DWORD packedDate, bool backup, bool hasRetr, w32::BYTE retr, bool hasSensor,
              w32::BYTE sensor, const Events& ev, bool newLayout);
};

// Decodes the packed date and time of a frame header.
w32::SYSTEMTIME UnpackFrameDate(w32::DWORD v);
