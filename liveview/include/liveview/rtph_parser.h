// The frame-header parser of the live stream, with the parsed header record of the latest frame.
#pragma once

class CRtphParser {
 public:
  CRtphParser();
  ~CRtphParser();
  CRtphParser(const CRtphParser&) = delete;
  CRtphParser& operator=(const CRtphParser&) = delete;
};
