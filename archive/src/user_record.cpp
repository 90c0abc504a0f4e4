#include "archive/user_record.h"

#include <new>

CUserRecord::CUserRecord()
    : CRecorderResources(true), m_lpFrameBuffer(new (std::nothrow) w32::BYTE[kFrameBufferSize]) {}

CUserRecord::~CUserRecord() { delete[] m_lpFrameBuffer; }
