// The list of linked units: the recorder itself, further recorders it
// controls and the RS-485 devices behind it, with the current unit that every
// remote key, PTZ command and hot-point request is addressed to, and the
// device's remote event-trigger recording (R.E.T.R.) state.
#pragma once

#include <mutex>

#include "w32/base.h"

// Flags of a linked unit.
constexpr w32::WORD UNIT_VALID = 0x1;
constexpr w32::WORD UNIT_KIND_DVR = 0x2;
constexpr w32::WORD UNIT_KIND_EXTERNAL = 0x4;

constexpr int MAX_LINKED_UNITS = 30;

struct LinkedUnit {
  w32::LONG lLineSpeed;  // RS-485 baud rate; stored and copied, read by nothing
  w32::BYTE bId;         // address on its line
  w32::BYTE bType;       // device type code 0-25
  w32::WORD wFlags;      // UNIT_VALID | UNIT_KIND_DVR | UNIT_KIND_EXTERNAL
};

// The units themselves; records from the count on are all zero.
extern LinkedUnit g_LinkedUnits[MAX_LINKED_UNITS];

// Shows a R.E.T.R. state change on the main window's button: image 0 or 1
// and the tooltip text. The main window installs it; without it only the
// state is kept.
using RetrButtonUpdater = void (*)(int image, const char* tooltip);
RetrButtonUpdater SetRetrButtonUpdater(RetrButtonUpdater updater);

class CControlDevice {
 public:
  CControlDevice();
  ~CControlDevice();
  CControlDevice(const CControlDevice&) = delete;
  CControlDevice& operator=(const CControlDevice&) = delete;

  // Clears every unit, the current, previous and remembered units and the R.E.T.R. state.
  void Reset();
  // 0, or -1 when 30 units are stored (nothing changes then).
  int AddDevice(w32::LONG lineSpeed, w32::BYTE id, w32::BYTE type, w32::WORD flags);
  // Keeps only the valid recorder units, packed from index 0.
  void RemoveExternalDevices();
  // Makes the n-th valid unit whose flags share a bit with kindMask current;
  // 0, or -1 when there is none (nothing changes then).
  int MakeCurrent(w32::WORD kindMask, w32::BYTE n);

  w32::BYTE GetCurrentType();
  w32::BYTE GetCurrentId();
  w32::BYTE GetCurrentDvrId();
  w32::BYTE GetCurrentDvrType();
  w32::BYTE GetCurrentExternalId();
  // Type of the n-th recorder / external unit; 0 when there is none.
  w32::BYTE GetDvrType(w32::BYTE n);
  w32::BYTE GetExternalType(w32::BYTE n);
  int IsCurrentDvr();
  // Position of the current unit among the valid units of its own kind.
  w32::BYTE GetCurrentIndexInKind();
  // 1 when a stored recorder unit is of type 19, 22 or 23.
  int HasZmxSeriesDvr();
  // Sets type and id of the n-th external unit; nothing when there is none. Returns 1.
  int SetExternalDevice(w32::BYTE n, w32::BYTE type, w32::BYTE id);
  int SetRetrState(w32::BYTE state);
  w32::BYTE GetRetrState();

  LinkedUnit GetCurrentUnit();
  LinkedUnit GetPreviousUnit();
  w32::BYTE GetPreviousType();
  w32::BYTE GetPreviousId();
  w32::BYTE GetLastExternalType();

  // Snapshot of the bookkeeping, for tests and diagnostics.
  struct State {
    w32::BYTE current, previous, count, lastDvr, lastExternal, retr;
  };
  State GetState();

 private:
  void ResetLocked();
  int FindNth(w32::WORD kindMask, w32::BYTE n) const;
  w32::BYTE IndexInKindLocked() const;
  static LinkedUnit UnitAt(w32::BYTE index);

  // The list is used by the user interface, re-login, decode and receive
  // threads; every operation is short and none waits on anything else.
  std::mutex m_Lock;
  w32::BYTE m_bCurrent = 0;
  w32::BYTE m_bPrevious = 0;
  w32::BYTE m_bCount = 0;
  w32::BYTE m_bLastDvr = 0;
  w32::BYTE m_bLastExternal = 0;
  w32::BYTE m_bRetrState = 0;
};
