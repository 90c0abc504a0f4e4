// Small helpers the settings pages share: the page template frame, control
// show/enable sets, radio pairs, number texts read without wrapping, and the
// caret put after an edit's text.
#pragma once

#include <initializer_list>

#include "w32/base.h"
#include "w32/resources.h"

namespace pagectl {

// The 230 x 130-unit child template of a settings page ("System" 10).
w32::DialogTemplate PageFrame(w32::UINT id, const char* caption);

void Show(w32::HWND page, std::initializer_list<int> ids, bool show);
void Enable(w32::HWND page, std::initializer_list<int> ids, bool enable);
// Two buttons of which one is checked: `first` when `firstOn`, else `second`.
void CheckPair(w32::HWND page, int first, int second, bool firstOn);

// The digits of a text read as a decimal number that stops growing at
// `cap`: a long digit string reads as `cap`, never as a wrapped value.
// -1 when the text holds no digit.
long long ReadDigits(const char* text, long long cap);

// The caret after the last character of the edit's text, scrolled into view.
void CaretToEnd(w32::HWND edit);

// An edit's text cut to `limit` characters; 1 when it was cut (the control
// then holds the cut text with the caret at its end).
int CutEditText(w32::HWND edit, int limit);

}  // namespace pagectl
