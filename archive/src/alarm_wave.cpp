#include "archive/alarm_wave.h"

CAlarmWave::CAlarmWave() = default;

CAlarmWave::~CAlarmWave() = default;
