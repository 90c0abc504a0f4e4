// The linked-unit list.
#include "liveview/control_device.h"

#include <atomic>
#include <cstring>

#include "afx/cstring.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "liveview/window_messages.h"

using w32::BYTE;
using w32::WORD;

LinkedUnit g_LinkedUnits[MAX_LINKED_UNITS];

namespace {
std::atomic<RetrButtonUpdater> g_RetrButtonUpdater{nullptr};
constexpr w32::UINT IDS_RETR_CAPTIONS = 8331;
}  // namespace

RetrButtonUpdater SetRetrButtonUpdater(RetrButtonUpdater updater) {
  return g_RetrButtonUpdater.exchange(updater);
}

CControlDevice::CControlDevice() { ResetLocked(); }

CControlDevice::~CControlDevice() = default;

void CControlDevice::ResetLocked() {
  m_bCurrent = m_bPrevious = m_bCount = m_bLastDvr = m_bLastExternal = m_bRetrState = 0;
  std::memset(g_LinkedUnits, 0, sizeof(g_LinkedUnits));
}

void CControlDevice::Reset() {
  std::lock_guard<std::mutex> lock(m_Lock);
  ResetLocked();
}

int CControlDevice::AddDevice(w32::LONG lineSpeed, BYTE id, BYTE type, WORD flags) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_bCount >= MAX_LINKED_UNITS) return -1;
  g_LinkedUnits[m_bCount] = LinkedUnit{lineSpeed, id, type, WORD(flags | UNIT_VALID)};
  ++m_bCount;
  return 0;
}

// Index of the n-th valid unit sharing a flag with kindMask, or -1.
int CControlDevice::FindNth(WORD kindMask, BYTE n) const {
  int seen = 0;
  for (int i = 0; i < MAX_LINKED_UNITS; ++i) {
    const WORD f = g_LinkedUnits[i].wFlags;
    if ((f & UNIT_VALID) && (f & kindMask)) {
      if (seen == n) return i;
      ++seen;
    }
  }
  return -1;
}

LinkedUnit CControlDevice::UnitAt(BYTE index) {
  // Indexes past the table read as an empty unit (type 0, id 0).
  return index < MAX_LINKED_UNITS ? g_LinkedUnits[index] : LinkedUnit{};
}

int CControlDevice::MakeCurrent(WORD kindMask, BYTE n) {
  std::lock_guard<std::mutex> lock(m_Lock);
  const int index = FindNth(kindMask, n);
  if (index < 0) return -1;
  if (index != m_bCurrent) {
    m_bPrevious = m_bCurrent;
    m_bCurrent = BYTE(index);
  }
  const WORD f = g_LinkedUnits[index].wFlags;
  if (f & UNIT_KIND_DVR) m_bLastDvr = BYTE(index);
  if (f & UNIT_KIND_EXTERNAL) m_bLastExternal = BYTE(index);
  return 0;
}

BYTE CControlDevice::IndexInKindLocked() const {
  const WORD kind =
      (UnitAt(m_bCurrent).wFlags & UNIT_KIND_DVR) ? UNIT_KIND_DVR : UNIT_KIND_EXTERNAL;
  BYTE n = 0;
  for (int i = 0; i < m_bCurrent && i < MAX_LINKED_UNITS; ++i) {
    const WORD f = g_LinkedUnits[i].wFlags;
    if ((f & UNIT_VALID) && (f & kind)) ++n;
  }
  return n;
}

BYTE CControlDevice::GetCurrentIndexInKind() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return IndexInKindLocked();
}

void CControlDevice::RemoveExternalDevices() {
  std::lock_guard<std::mutex> lock(m_Lock);
  const bool currentIsDvr = (UnitAt(m_bCurrent).wFlags & UNIT_KIND_DVR) != 0;
  const BYTE position = IndexInKindLocked();
  LinkedUnit scratch[MAX_LINKED_UNITS] = {};
  BYTE count = 0;
  for (const LinkedUnit& u : g_LinkedUnits) {
    if ((u.wFlags & UNIT_VALID) && (u.wFlags & UNIT_KIND_DVR)) scratch[count++] = u;
  }
  std::memcpy(g_LinkedUnits, scratch, sizeof(g_LinkedUnits));
  m_bCount = count;
  if (currentIsDvr) {
    m_bCurrent = m_bLastDvr = position;
  } else {
    m_bCurrent = m_bLastDvr = 0;
  }
  m_bPrevious = m_bLastExternal = 0;
}

BYTE CControlDevice::GetCurrentType() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return UnitAt(m_bCurrent).bType;
}

BYTE CControlDevice::GetCurrentId() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return UnitAt(m_bCurrent).bId;
}

BYTE CControlDevice::GetCurrentDvrId() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return UnitAt(m_bLastDvr).bId;
}

BYTE CControlDevice::GetCurrentDvrType() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return UnitAt(m_bLastDvr).bType;
}

BYTE CControlDevice::GetCurrentExternalId() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return UnitAt(m_bLastExternal).bId;
}

BYTE CControlDevice::GetDvrType(BYTE n) {
  std::lock_guard<std::mutex> lock(m_Lock);
  const int i = FindNth(UNIT_KIND_DVR, n);
  return i < 0 ? 0 : g_LinkedUnits[i].bType;
}

BYTE CControlDevice::GetExternalType(BYTE n) {
  std::lock_guard<std::mutex> lock(m_Lock);
  const int i = FindNth(UNIT_KIND_EXTERNAL, n);
  return i < 0 ? 0 : g_LinkedUnits[i].bType;
}

int CControlDevice::IsCurrentDvr() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return (UnitAt(m_bCurrent).wFlags & UNIT_KIND_DVR) ? 1 : 0;
}

int CControlDevice::HasZmxSeriesDvr() {
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int i = 0; i < m_bCount; ++i) {
    const LinkedUnit& u = g_LinkedUnits[i];
    if ((u.wFlags & UNIT_VALID) && (u.wFlags & UNIT_KIND_DVR) &&
        (u.bType == 19 || u.bType == 22 || u.bType == 23)) {
      return 1;
    }
  }
  return 0;
}

int CControlDevice::SetExternalDevice(BYTE n, BYTE type, BYTE id) {
  std::lock_guard<std::mutex> lock(m_Lock);
  const int i = FindNth(UNIT_KIND_EXTERNAL, n);
  if (i >= 0) {
    g_LinkedUnits[i].bType = type;
    g_LinkedUnits[i].bId = id;
  }
  return 1;
}

int CControlDevice::SetRetrState(BYTE state) {
  BYTE held;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    held = m_bRetrState;
    m_bRetrState = state;
  }
  // The frame-header parser reports the state with every header that carries
  // it, so the alarm-record setting follows a change at the next report.
  if (g_lpApp) {
    CSettingINI& s = g_lpApp->C_SettingINI;
    s.m_bAlarmTriggerRecord = (s.m_bRETRAlarmRecord != 0 && held != 0) ? 1 : 0;
  }
  if (state != held) {
    // The receive thread reports the state: the main window's thread
    // switches its button on this message.
    if (g_lpApp) PostWindowMessage(g_lpApp->h_MainDialogHandle, WM_RETRSTATECHANGED, state, held);
    if (RetrButtonUpdater updater = g_RetrButtonUpdater.load()) {
      char enable[50];
      char disable[50];
      LoadToggleCaptions(IDS_RETR_CAPTIONS, enable, disable);
      if (held != 0) {
        updater(0, disable);
      } else {
        updater(1, enable);
      }
    }
  }
  return 1;
}

BYTE CControlDevice::GetRetrState() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_bRetrState;
}

LinkedUnit CControlDevice::GetCurrentUnit() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return UnitAt(m_bCurrent);
}

LinkedUnit CControlDevice::GetPreviousUnit() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return UnitAt(m_bPrevious);
}

BYTE CControlDevice::GetPreviousType() { return GetPreviousUnit().bType; }

BYTE CControlDevice::GetPreviousId() { return GetPreviousUnit().bId; }

BYTE CControlDevice::GetLastExternalType() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return UnitAt(m_bLastExternal).bType;
}

CControlDevice::State CControlDevice::GetState() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return State{m_bCurrent, m_bPrevious, m_bCount, m_bLastDvr, m_bLastExternal, m_bRetrState};
}
