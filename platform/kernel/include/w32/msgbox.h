// Message boxes with a replaceable handler.
//
// Failures are reported to the operator by message boxes, from any thread.
// The handler decides how a box is shown: the default writes the text to the
// standard error and answers the default button; the window system replaces
// it with real dialogs, and tests install a recorder (w32/testkit_msgbox.h).
#pragma once

#include <functional>
#include <string>

#include "w32/base.h"

namespace w32 {

// Buttons.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
// Modality and placement.
constexpr UINT MB_APPLMODAL = 0x00000;
constexpr UINT MB_SYSTEMMODAL = 0x01000;
constexpr UINT MB_TASKMODAL = 0x02000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box and answers the button chosen. Text and caption are Windows-1252.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

using MessageBoxHandler =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;
// Installs a handler (an empty one restores the default) and answers the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h);
// The default: what shows a box while no handler is installed. The dialog
// manager installs real boxes here; an empty one restores the standard-error
// fallback.
void SetDefaultMessageBoxHandler(MessageBoxHandler h);
// Shows a box through the default, whatever handler is installed (a test
// recorder uses it to let a real box appear).
int ShowDefaultMessageBox(HWND owner, const std::string& text, const std::string& caption,
                          UINT type);
// The answer of the style's default button (MB_DEFBUTTONn of its buttons;
// the first button when the style has fewer).
int DefaultMessageBoxAnswer(UINT type);

// The caption of AfxMessageBox boxes: the application's name (empty until set).
void SetMessageBoxAppName(const std::string& name);
std::string GetMessageBoxAppName();

}  // namespace w32

// Shows a box captioned with the application's name.
int AfxMessageBox(w32::LPCSTR text, w32::UINT type = w32::MB_OK, w32::UINT helpId = 0);
// The same with a text of the string table.
int AfxMessageBox(w32::UINT stringId, w32::UINT type = w32::MB_OK, w32::UINT helpId = 0);
