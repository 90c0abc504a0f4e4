#include "liveview/cmos_tool_bar.h"

CCmosToolBar::CCmosToolBar() = default;

CCmosToolBar::~CCmosToolBar() = default;
