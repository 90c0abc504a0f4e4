// The manual recorder: writes a record file from the pre-alarm pool while the operator records.
#pragma once

#include <cstddef>

#include "archive/recorder_resources.h"

class CUserRecord : public CRecorderResources {
 public:
  static constexpr std::size_t kFrameBufferSize = 102400;

  // Allocates the frame buffer; the first pass of a recording writes the file header.
  CUserRecord();
  // Releases the frame buffer.
  ~CUserRecord();

  w32::BYTE* m_lpFrameBuffer = nullptr;  // kFrameBufferSize
  w32::BOOL m_fNeedHeader = 1;           // the next pass writes the file header first
};
