#include "archive/sch_record.h"

// Two semaphores and the stop and stopped events; no start event.
CSchRecord::CSchRecord() : CRecorderResources(false) {}

CSchRecord::~CSchRecord() = default;
