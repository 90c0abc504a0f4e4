// The alarm recorder: writes a record file from the pre-alarm pool while the device reports an
// alarm.
#pragma once

#include "archive/recorder_resources.h"

class CAlarmRecord : public CRecorderResources {
 public:
  CAlarmRecord();
  ~CAlarmRecord();
};
