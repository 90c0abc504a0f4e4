#include "archive/sch_record.h"

CSchRecord::CSchRecord() : CRecorderResources(2) {}

CSchRecord::~CSchRecord() = default;
