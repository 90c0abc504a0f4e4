#include "liveview/rtph_parser.h"

CRtphParser::CRtphParser() = default;

CRtphParser::~CRtphParser() = default;
