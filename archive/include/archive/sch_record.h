// The schedule recorder (constructed with the shared state, never started).
#pragma once

#include "afx/ctime.h"
#include "archive/recorder_resources.h"

// One time range of the schedule: start, end, and whether it is in use.
struct CSchTimeRange {
  CTime m_tStart{0};
  CTime m_tEnd{0};
  w32::DWORD m_bEnabled = 0;
};

constexpr int kScheduleRanges = 10;

class CSchRecord : public CRecorderResources {
 public:
  CSchRecord();
  ~CSchRecord();

  // 0xFF: the next pooled frame stamps the recording's start data.
  w32::BYTE m_bInfoPending = 0xFF;

  // The ranges of the "Schedule Record" page: the enabled ones are the
  // first m_nRangeCount, sorted by start.
  int m_nRangeCount = 0;
  int m_fEditMode = 0;  // 1 while the time dialog edits an existing range
  CSchTimeRange m_TimeRange[kScheduleRanges];
};
