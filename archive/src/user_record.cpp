#include "archive/user_record.h"

CUserRecord::CUserRecord() : CRecorderResources(3) {}

CUserRecord::~CUserRecord() = default;
