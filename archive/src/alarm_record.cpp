#include "archive/alarm_record.h"

CAlarmRecord::CAlarmRecord() : CRecorderResources(3) {}

CAlarmRecord::~CAlarmRecord() = default;
