// The schedule recorder (constructed with the shared state, never started).
#pragma once

#include "archive/recorder_resources.h"

class CSchRecord : public CRecorderResources {
 public:
  CSchRecord();
  ~CSchRecord();
};
