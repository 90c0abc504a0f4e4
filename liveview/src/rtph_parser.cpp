// Frame-header parsing and the alarm logic that follows each header.
#include "liveview/rtph_parser.h"

#include <cstring>
#include <mutex>

#include "archive/alarm_record.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/kernel.h"

using w32::BYTE;
using w32::DWORD;
using w32::WORD;

namespace {

// Little-endian reads from the header.
class Reader {
 public:
  explicit Reader(const BYTE* p) : p_(p) {}
  BYTE U8() { return p_[n_++]; }
  WORD U16() {
    const WORD v = static_cast<WORD>(p_[n_] | (p_[n_ + 1] << 8));
    n_ += 2;
    return v;
  }
  DWORD U32() {
    const DWORD v =
        DWORD(p_[n_]) | DWORD(p_[n_ + 1]) << 8 | DWORD(p_[n_ + 2]) << 16 | DWORD(p_[n_ + 3]) << 24;
    n_ += 4;
    return v;
  }
  void Bytes(void* out, int count) {
    std::memcpy(out, p_ + n_, count);
    n_ += count;
  }
  BYTE Peek() const { return p_[n_]; }
  void Skip(int count) { n_ += count; }
  int Consumed() const { return n_; }

 private:
  const BYTE* p_;
  int n_ = 0;
};

// The recorder clock's fields that a frame may change.
bool SameClock(const w32::SYSTEMTIME& a, const w32::SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

}  // namespace

w32::SYSTEMTIME UnpackFrameDate(DWORD v) {
  w32::SYSTEMTIME t{};
  t.wYear = static_cast<WORD>((v >> 26) + 2000);
  t.wMonth = static_cast<WORD>((v >> 22) & 15);
  t.wDay = static_cast<WORD>((v >> 17) & 31);
  t.wHour = static_cast<WORD>((v >> 12) & 31);
  t.wMinute = static_cast<WORD>((v >> 6) & 63);
  t.wSecond = static_cast<WORD>(v & 63);
  return t;
}

CRtphParser::CRtphParser() {
  // The alarm recorder clears the alarm word when it ends a recording.
  CAlarmRecord::s_pfnClearAlarmData = [] {
    if (g_lpApp) g_lpApp->C_RtphParser.ResetAlarmState();
  };
}

int CRtphParser::ParseHeader(const BYTE* bytes, int* headerLength, SocketBufferDescriptor* slot) {
  if (g_lpApp && g_lpApp->f_NewFrameHeader) return ParseNewHeader(bytes, headerLength, slot);
  return ParseOldHeader(bytes, headerLength, slot);
}

int CRtphParser::RequiredHeaderLength(const BYTE* b, int available, bool newLayout) {
  if (newLayout) {
    if (available < 8) return 0;
    if ((b[0] | (b[1] << 8)) != 1) return -1;
    const WORD flags = static_cast<WORD>(b[6] | (b[7] << 8));
    int n = 8;
    if (flags & 0x0002) n += 2;
    if (flags & 0x0004) n += 2;
    if (flags & 0x0008) n += 2;
    if (flags & 0x0020) n += 4;
    if (flags & 0x0040) n += 4;
    if (flags & 0x0080) n += 16;
    if (flags & 0x0100) n += 1;
    if (!(flags & 0x2000)) return n;
    if (available < n + 1) return 0;
    if (b[n] != 50) return n;
    if (available < n + 4) return 0;
    const WORD ext = static_cast<WORD>(b[n + 2] | (b[n + 3] << 8));
    n += 4;
    if (ext & 0x0001) n += 1;
    if (ext & 0x0002) n += 1;
    if (ext & 0x0010) n += 1;
    return n;
  }
  if (available < 4) return 0;
  const DWORD flags = DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
  static const struct {
    DWORD bit;
    int width;
  } kFields[] = {{0x0001, 4}, {0x0002, 16}, {0x0004, 2}, {0x0008, 1}, {0x0010, 1}, {0x0020, 4},
                 {0x0040, 1}, {0x0080, 2},  {0x0100, 2}, {0x0200, 2}, {0x0800, 1}, {0x2000, 4}};
  int n = 4;
  for (const auto& f : kFields)
    if (flags & f.bit) n += f.width;
  return n;
}

void CRtphParser::EventWord(bool present, WORD value, DWORD kind, Events& ev) {
  CAppState* app = g_lpApp;
  if (!present) {
    if (m_dwActiveEvent == kind) {
      m_dwActiveEvent = 0;
      ev.eventEnded = true;
    }
    return;
  }
  switch (kind) {
    case kEventAlarmInput:
      m_RTPH_Struct.wAlarmInput = value;
      break;
    case kEventMotion:
      m_RTPH_Struct.wMotionDetect = value;
      break;
    default:
      m_RTPH_Struct.wThirdEvent = value;
      break;
  }
  m_wAlarmData.store(value, std::memory_order_relaxed);
  m_dwActiveEvent = kind;
  ev.lastWord = value;
  ev.lastKind = kind;
  const bool triggerRecord = app && app->C_SettingINI.m_bAlarmTriggerRecord;
  if (app && !app->f_AlarmAudioPlaying && triggerRecord) ev.startSound = true;
  if (value && triggerRecord) ev.alarmRecord = true;
}

void CRtphParser::SwitchToAlarmChannel(const Events& ev) {
  CAppState* app = g_lpApp;
  if (!app || !app->C_SettingINI.m_bAlarmAutoSwitchVideo || !ev.lastWord) return;
  // The channel of the frame's alarm, from the last event word present:
  // the lowest bit set (bit 0 = channel 1). A multi-channel recorder of the
  // first family names the channel in its motion and its alarm-input words;
  // the other models do not switch (their alarm page offers no such
  // setting). Only channels of the bar are asked for.
  int channels = 0;
  if (IsModel626MFamily() && IsMultiChannel() &&
      (ev.lastKind == kEventMotion || ev.lastKind == kEventAlarmInput))
    channels = app->C_ChannelBar.GetChannelCount();
  int channel = 1;
  while (!(ev.lastWord & (1u << (channel - 1)))) ++channel;
  if (channel <= channels) app->C_ChannelBar.SelectChannelOnAlarm(static_cast<BYTE>(channel));
}

int CRtphParser::ParseNewHeader(const BYTE* bytes, int* headerLength,
                                SocketBufferDescriptor* slot) {
  m_RTPH_Struct = SocketBufferDescriptor{};
  Reader r(bytes);
  if (r.U16() != 1) return 0;
  SocketBufferDescriptor& d = m_RTPH_Struct;
  d.dwFrameSize = r.U16();
  d.bUsersOnline = r.U8() & 0x0F;
  d.bChannel = r.U8() >> 4;
  const WORD flags = r.U16();
  const bool hasMotion = flags & 0x0002, hasAlarm = flags & 0x0004, hasThird = flags & 0x0008;
  const WORD motion = hasMotion ? r.U16() : 0;
  const WORD alarm = hasAlarm ? r.U16() : 0;
  const WORD third = hasThird ? r.U16() : 0;
  if (flags & 0x0020) {
    // Units of 5 ms; raw values whose product no longer fits 32 bits give 0.
    const DWORD raw = r.U32();
    d.dwTimeStamp = raw >= 0x33333333u ? 0 : raw * 5;
  }
  const bool hasDate = flags & 0x0040;
  const DWORD date = hasDate ? r.U32() : 0;
  if (flags & 0x0080) r.Bytes(d.szText, 16);
  if (flags & 0x0100) d.bExtra = r.U8();
  bool backup = false, hasRetr = false, hasSensor = false;
  BYTE retr = 0, sensor = 0;
  if ((flags & 0x2000) && r.Peek() == 50) {
    r.Skip(2);
    const WORD ext = r.U16();
    if (ext & 0x0001) d.bResolution = r.U8();
    if (ext & 0x0002) hasRetr = true, retr = r.U8();
    if (ext & 0x0008) backup = true;
    if (ext & 0x0004) d.bNoImage = 1;
    if (ext & 0x0020) d.bChannel = 16;
    if (ext & 0x0010) hasSensor = true, sensor = r.U8();
  }
  Events ev;
  EventWord(hasMotion, motion, kEventMotion, ev);
  EventWord(hasAlarm, alarm, kEventAlarmInput, ev);
  EventWord(hasThird, third, kEventThird, ev);
  SwitchToAlarmChannel(ev);
  Finish(r.Consumed(), headerLength, slot, hasDate, date, backup, hasRetr, retr, hasSensor, sensor,
         ev, true);
  return 1;
}

int CRtphParser::ParseOldHeader(const BYTE* bytes, int* headerLength,
                                SocketBufferDescriptor* slot) {
  m_RTPH_Struct = SocketBufferDescriptor{};
  SocketBufferDescriptor& d = m_RTPH_Struct;
  Reader r(bytes);
  const DWORD flags = r.U32();
  d.dwOldFlags = flags;
  if (flags & 0x0001) d.dwFrameSize = r.U32();
  if (flags & 0x0002) r.Bytes(d.szText, 16);
  bool hasRetr = false;
  BYTE retr = 0;
  if (flags & 0x0004) {
    hasRetr = true;
    retr = r.U8();
    r.Skip(1);
  }
  if (flags & 0x0008) d.bResolution = r.U8();
  if (flags & 0x0010) d.bExtra = r.U8();
  if (flags & 0x0020) d.dwTimeStamp = r.U32() * 5;  // wraps modulo 2^32
  if (flags & 0x0040) d.bUsersOnline = r.U8();
  const bool hasAlarm = flags & 0x0080, hasMotion = flags & 0x0100, hasThird = flags & 0x0200;
  const WORD alarm = hasAlarm ? r.U16() : 0;
  const WORD motion = hasMotion ? r.U16() : 0;
  const WORD third = hasThird ? r.U16() : 0;
  const bool backup = flags & 0x0400;
  if (flags & 0x0800) d.bChannel = r.U8();
  const bool hasDate = flags & 0x2000;
  const DWORD date = hasDate ? r.U32() : 0;
  if (flags & 0x1000) d.bNoImage = 1;
  Events ev;
  EventWord(hasAlarm, alarm, kEventAlarmInput, ev);
  EventWord(hasMotion, motion, kEventMotion, ev);
  EventWord(hasThird, third, kEventThird, ev);
  SwitchToAlarmChannel(ev);
  Finish(r.Consumed(), headerLength, slot, hasDate, date, backup, hasRetr, retr, false, 0, ev,
         false);
  return 1;
}

void CRtphParser::Finish(int length, int* headerLength, SocketBufferDescriptor* slot, bool hasDate,
                         DWORD packedDate, bool backup, bool hasRetr, BYTE retr, bool hasSensor,
                         BYTE sensor, const Events& ev, bool newLayout) {
  CAppState* app = g_lpApp;
  SocketBufferDescriptor& d = m_RTPH_Struct;
  m_bUsersOnline.store(d.bUsersOnline, std::memory_order_relaxed);
  if (hasDate) {
    d.stDateTime = UnpackFrameDate(packedDate);
    bool changed = false;
    if (app) {
      std::lock_guard<std::mutex> guard(app->st_DvrTimeLock);
      changed = !SameClock(d.stDateTime, app->st_DvrTime);
      if (changed) app->st_DvrTime = d.stDateTime;
    }
    if (changed) {
      if (IsModel652M() || IsModel830T())
        PostWindowMessage(app->h_MainDialogHandle, WM_UPDATETIMETEXT, 0, 0);
    }
  }
  if (backup && app && app->p_MainDialog)
    app->p_MainDialog->SetStatusText("Network backup,stop video!!");
  if (hasRetr && app) app->C_ControlD.SetRetrState(retr);
  if (hasSensor && app && IsModel830T())
    PostWindowMessage(app->C_CmosToolBar.m_hWnd, WM_SENSORSTATE, sensor, 0);

  {
    std::lock_guard<std::mutex> guard(m_TextLock);
    std::memcpy(m_szFrameText, d.szText, sizeof d.szText);
  }
  if (headerLength) *headerLength = length;
  d.dwHeaderLength = static_cast<DWORD>(length);
  if (newLayout && IsModel830T()) d.dwFrameSize -= static_cast<DWORD>(length);
  if (slot) *slot = d;

  if (!app) return;
  if (!(app->C_ControlD.HasZmxSeriesDvr() || IsModel652M() || IsModel351HFamily())) return;
  if (!app->f_AlarmAudioPlaying && ev.startSound)
    PostWindowMessage(app->h_MainDialogHandle, WM_POSTALARMAUDIO, 0, 0);
  else if (ev.eventEnded)
    PostWindowMessage(app->h_MainDialogHandle, WM_POSTALARMAUDIO, 0, 2);
  CAlarmRecord& recorder = app->C_AlarmRecord;
  const bool recording = w32::InterlockedCompareExchange(&recorder.m_fTriggered, 0, 0) != 0;
  if (ev.alarmRecord && !recording) {
    // The setting is shared with other threads: completed under its lock,
    // the recorder gets a copy.
    CString folder = app->C_SettingINI.CompleteRecordPath();
    recorder.StartRecord(folder, 0);
  } else if (!ev.alarmRecord && recording)
    recorder.StopRecord();
}

CString CRtphParser::FrameText() {
  std::lock_guard<std::mutex> guard(m_TextLock);
  return CString(m_szFrameText);
}

int CRtphParser::ResetAlarmState() { return m_wAlarmData.exchange(0) ? 1 : 0; }

int CRtphParser::FindSyncPattern(const BYTE* bytes, int length, int* position) {
  for (int i = 0; i + 1 < length; ++i) {
    if ((bytes[i + 1] & 0xC0) != 0x80) continue;
    for (int j = i; j < i + 50 && j < length - 4; ++j) {
      const BYTE id = bytes[j + 2];
      if (bytes[j] == 0 && bytes[j + 1] == 0 && (id == 0xC0 || id == 0xD0 || id == 0xE0) &&
          bytes[j + 3] == 1) {
        if (position) *position = i;
        return 1;
      }
    }
  }
  return 0;
}

int CRtphParser::StepSelector(DWORD* state, int enable, BYTE bits) {
  if (!enable) {
    if (*state == 15) {
      *state = 0;
      return 1;
    }
    return 0;
  }
  switch (*state) {
    case 0:
      if (bits & 1) {
        *state = 1;
        return 1;
      }
      if (bits & 2) {
        *state = 2;
        return 1;
      }
      return 1;  // stays 0, and the step still counts
    case 1:
      if (!(bits & 1) && (bits & 2)) {
        *state = 2;
        return 1;
      }
      return 0;
    case 2:
      if (bits & 1) {
        *state = 1;
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}
