// Message boxes of the code under test answer at once with their default
// button and are not kept (a run shows millions of them).
#pragma once

#include "w32/msgbox.h"

namespace fuzz {

inline void QuietMessageBoxes() {
  w32::SetMessageBoxHandler([](w32::HWND, const std::string&, const std::string&, w32::UINT type) {
    return w32::DefaultMessageBoxAnswer(type);
  });
}

}  // namespace fuzz
