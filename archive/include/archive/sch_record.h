// The schedule recorder (constructed with the shared state, never started).
#pragma once

#include "archive/recorder_resources.h"

class CSchRecord : public CRecorderResources {
 public:
  CSchRecord();
  ~CSchRecord();

  // 0xFF: the next pooled frame stamps the recording's start data.
  w32::BYTE m_bInfoPending = 0xFF;
};
