// The dialog manager's per-dialog state.
#pragma once

#include <memory>

#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/msgbox.h"
#include "w32/user.h"

namespace w32::dialogs::detail {

struct DialogState {
  HFONT font = 0;
  int defId = 0;
  HWND savedFocus = 0;
  bool modal = false;
  bool ended = false;
  INT_PTR result = -1;
};

// The state of a live dialog (null for other windows). Shared, so that a
// modal run reads the result after the window is gone.
std::shared_ptr<DialogState> StateOf(HWND dlg);
// True for a window of the dialog class.
bool IsDialog(HWND hwnd);
// Sets the focus the way the dialog manager does: an edit taken by Tab
// selects its whole text.
void DialogSetFocus(HWND dlg, HWND ctl, bool selectAll);
MessageFilter CurrentFilter();

}  // namespace w32::dialogs::detail
