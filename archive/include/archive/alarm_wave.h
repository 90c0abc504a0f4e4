// The alarm sound clip, loaded from a WAV file and played when the device
// reports an alarm.
#pragma once

class CAlarmWave {
 public:
  CAlarmWave();
  ~CAlarmWave();
  CAlarmWave(const CAlarmWave&) = delete;
  CAlarmWave& operator=(const CAlarmWave&) = delete;
};
