#include "liveview/display_layout_mode.h"

CDisplayLayoutMode::CDisplayLayoutMode() = default;

CDisplayLayoutMode::~CDisplayLayoutMode() = default;
