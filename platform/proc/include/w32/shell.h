// ShellExecute with the verb "open": the file or address is handed to the
// desktop's opener (xdg-open, found on PATH) as a process of its own. The
// show command is accepted without effect (the opener places its window).
// Tests replace the opener with proc::SetShellOpenHandler and record what
// would have been opened.
#pragma once

#include <functional>
#include <string>

#include "w32/base.h"

namespace w32 {

constexpr int SE_ERR_NOASSOC = 31;
constexpr int SE_ERR_FNF = 2;

// Answers a value above 32 when the opener was started; SE_ERR_NOASSOC for a
// verb other than "open" (or null), SE_ERR_FNF when there is no file or no opener.
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                       int show);

namespace proc {
// Replaces the opener (an empty function restores xdg-open); the handler
// answers whether it opened the text. Returns the previous handler.
using ShellOpenHandler = std::function<bool(const std::string& target)>;
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);
}  // namespace proc

}  // namespace w32
