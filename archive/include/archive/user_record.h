// The manual recorder: writes a record file from the pre-alarm pool while the operator records.
#pragma once

#include "archive/recorder_resources.h"

class CUserRecord : public CRecorderResources {
 public:
  CUserRecord();
  ~CUserRecord();
};
