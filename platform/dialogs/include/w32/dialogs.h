// The dialog manager.
//
// Dialogs are windows of the class "#32770" made from a registered template
// (w32/resources.h): the controls are created in template order, each gets
// the dialog's font (WM_SETFONT), then WM_INITDIALOG goes to the dialog
// procedure; when it answers TRUE the first tab stop gets the focus.
// Dialog units convert with fixed base units (8 x 16 pixels, those of the
// "System" 10 font), so a template has the same pixel geometry everywhere.
//
// DialogBox runs a nested loop on the calling thread (any thread) with the
// owner disabled; the loop passes each message to the installed message
// filter (the framework's PreTranslateMessage walk), then to
// IsDialogMessage, then translates and dispatches it. DialogBox answers the
// value given to EndDialog, -1 when the template does not exist, creation
// fails or the dialog is destroyed without EndDialog (as when its owner
// goes away). A second EndDialog does not change the result.
#pragma once

#include "w32/base.h"
#include "w32/messages.h"
#include "w32/resources.h"

namespace w32 {

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr const char* WC_DIALOG = "#32770";

constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// ---- creation ----
HWND CreateDialogIndirectParam(HINSTANCE inst, const DialogTemplate* t, HWND parent, DLGPROC proc,
                               LPARAM param);
HWND CreateDialogParam(HINSTANCE inst, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM param);
inline HWND CreateDialog(HINSTANCE inst, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return CreateDialogParam(inst, templateName, parent, proc, 0);
}
INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const DialogTemplate* t, HWND owner, DLGPROC proc,
                               LPARAM param);
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBox(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(inst, templateName, owner, proc, 0);
}
// Ends a modal dialog (the loop returns `result`) or hides a modeless one.
BOOL EndDialog(HWND dlg, INT_PTR result);
// The dialog class's default handling (it calls the dialog procedure first).
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- keyboard ----
// Handles a message meant for the dialog or one of its controls: Tab and
// Shift+Tab move through WS_TABSTOP controls, arrows within a group, Enter
// clicks the focused push button or the default button (IDOK when none),
// Escape sends IDCANCEL; controls claim keys with WM_GETDLGCODE. Answers
// TRUE when it took the message (it dispatches the others of the dialog).
BOOL IsDialogMessage(HWND dlg, MSG* msg);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);

// ---- geometry ----
BOOL MapDialogRect(HWND dlg, RECT* rc);
LONG GetDialogBaseUnits();

// ---- items ----
UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int max);
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
// Leading blanks are skipped; a text that is not a whole number (or does
// not fit) answers 0 with *translated FALSE.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace w32

namespace w32::dialogs {

// The framework's hook into every dialog loop and dialog creation.
// The filter sees each message of a modal dialog's loop first; true
// consumes it.
using MessageFilter = bool (*)(MSG* msg);
void SetMessageFilter(MessageFilter filter);
// Called with each new dialog window of the calling thread before any
// message reaches the dialog procedure (the framework attaches its object
// there). Per thread; `context` is handed back.
using CreationHook = void (*)(HWND dlg, void* context);
void SetCreationHook(CreationHook hook, void* context);

// Shows a dialog made by CreateDialog* and runs the modal loop for it
// (owner disabled, also when it belongs to another thread) until
// EndDialog; destroys it and answers the result (-1 when it went away
// without EndDialog).
INT_PTR RunModalDialog(HWND dlg, HWND owner);

// The framework's main window (0 while it has none); the framework
// installs it.
using MainWindowSource = HWND (*)();
void SetMainWindowSource(MainWindowSource source);
// The owner of a message box or modal dialog whose caller names none: the
// active window of the calling thread, else the framework's main window
// (the window it owns that was active last, a modal one above it).
HWND DefaultOwner();

// Pixel size of a dialog-unit rectangle (fixed base units).
RECT DialogUnitsToPixels(int x, int y, int cx, int cy);

// Makes MessageBox show real dialogs whenever no handler is installed
// (a test recorder stays in charge while it exists). Called by the
// framework's application object; idempotent.
void UseDialogMessageBoxes();
// The real box, whatever handler is installed: owned by `owner`'s
// top-level window (DefaultOwner when 0), centred on it, modal to it.
int ShowMessageBoxDialog(HWND owner, const std::string& text, const std::string& caption,
                         UINT type);

}  // namespace w32::dialogs
