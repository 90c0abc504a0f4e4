// The program's icon for the window manager (_NET_WM_ICON): drawn here, a
// camera lens on a dark rounded square.
#pragma once

#include <vector>

namespace w32::present {

// Width, height, then width * height ARGB pixels, for each size; the
// property's format-32 items are longs.
std::vector<long> ProgramIcon();

}  // namespace w32::present
