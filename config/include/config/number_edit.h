// The number edits of the settings pages and their dialogs: an edit's text
// reduced to its digits and read as a decimal number clamped to a range.
#pragma once

#include "afx/cstring.h"

// False (value untouched) when the text is empty or holds no digit; else
// true with the digits' number clamped to [low, high] (a digit string of
// any length saturates at high).
bool ReadDigitsClamped(const CString& text, int low, int high, int* value);

// The same for the text of a dialog control.
bool ReadDigitsClamped(w32::HWND edit, int low, int high, int* value);
