// Message boxes as real dialogs: icon, wrapped text and a row of buttons
// sized to their texts, modal on the calling thread.

#include <algorithm>
#include <mutex>
#include <vector>

#include "internal.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"

namespace w32::dialogs {
namespace {

constexpr int kIconId = 20;  // the static that shows the icon
constexpr int kTextId = 0xFFFF;
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kButtonHeight = 24;
constexpr int kMinButtonWidth = 76;
constexpr int kMaxTextWidth = 400;

struct ButtonSpec {
  int id;
  const char* text;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

LPCSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return IDI_HAND;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
      return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
      return IDI_ASTERISK;
    default:
      return nullptr;
  }
}

struct BoxInfo {
  UINT type;
  int defaultId;
};

INT_PTR BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* info = reinterpret_cast<BoxInfo*>(lParam);
      SetWindowLongPtr(dlg, DWLP_USER, static_cast<LONG_PTR>(info->type));
      if (HWND icon = GetDlgItem(dlg, kIconId))
        SendMessage(icon, STM_SETICON, static_cast<WPARAM>(LoadIcon(0, IconOf(info->type))), 0);
      SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(info->defaultId), 0);
      SendMessage(dlg, WM_NEXTDLGCTL, static_cast<WPARAM>(GetDlgItem(dlg, info->defaultId)), TRUE);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      UINT type = static_cast<UINT>(GetWindowLongPtr(dlg, DWLP_USER));
      if (id == IDCANCEL && GetDlgItem(dlg, IDCANCEL) == 0) {
        // Escape and the close box answer OK on a box with OK alone; boxes
        // that ask a question without Cancel must be answered.
        if ((type & MB_TYPEMASK) == MB_OK) EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (GetDlgItem(dlg, id) != 0) EndDialog(dlg, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

int EvenUp(int v) { return (v + 1) & ~1; }

DialogTemplate BuildTemplate(const std::string& text, const std::string& caption, UINT type,
                             std::vector<ButtonSpec>* buttons) {
  DialogTemplate t;
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
  // Measure in the dialog's own font.
  HFONT font =
      CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "System");
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font);
  RECT calc;
  SetRect(&calc, 0, 0, kMaxTextWidth, 0);
  std::string shown = text.empty() ? " " : text;
  DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &calc,
            DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS);
  int textW = EvenUp(std::max(8, static_cast<int>(calc.right - calc.left)) + 2);
  int textH = EvenUp(std::max(16, static_cast<int>(calc.bottom - calc.top)));
  *buttons = ButtonsOf(type);
  std::vector<int> widths;
  for (const ButtonSpec& b : *buttons) {
    SIZE sz;
    GetTextExtentPoint32A(dc, b.text, lstrlenA(b.text), &sz);
    widths.push_back(EvenUp(std::max(kMinButtonWidth, static_cast<int>(sz.cx) + 24)));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);

  bool hasIcon = IconOf(type) != nullptr;
  int iconW = hasIcon ? 32 + kMargin : 0;
  int bodyH = std::max(textH, hasIcon ? 32 : 0);
  int rowW = 0;
  for (int w : widths) rowW += w;
  rowW += kGap * (static_cast<int>(widths.size()) - 1);
  int clientW = std::max(kMargin + iconW + textW + kMargin, kMargin + rowW + kMargin);
  clientW = std::max(clientW, 160);
  int clientH = kMargin + bodyH + kMargin + kButtonHeight + kMargin;
  // Pixels to dialog units: two pixels per unit each way.
  auto item = [](std::string cls, int id, std::string txt, int x, int y, int w, int h,
                 DWORD style) {
    DialogItemTemplate it;
    it.className = std::move(cls);
    it.id = id;
    it.text = std::move(txt);
    it.x = x / 2;
    it.y = y / 2;
    it.cx = w / 2;
    it.cy = h / 2;
    it.style = style | WS_VISIBLE;
    return it;
  };
  if (hasIcon) t.items.push_back(item(WC_STATIC, kIconId, "", kMargin, kMargin, 32, 32, SS_ICON));
  int textY = kMargin + (bodyH - textH) / 2;
  textY &= ~1;
  t.items.push_back(
      item(WC_STATIC, kTextId, text, kMargin + iconW, textY, textW, textH, SS_LEFT | SS_NOPREFIX));
  int x = (clientW - rowW) / 2;
  x &= ~1;
  int y = kMargin + bodyH + kMargin;
  for (size_t i = 0; i < buttons->size(); ++i) {
    t.items.push_back(item(WC_BUTTON, (*buttons)[i].id, (*buttons)[i].text, x, y, widths[i],
                           kButtonHeight, BS_PUSHBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)));
    x += widths[i] + kGap;
  }
  t.cx = clientW / 2;
  t.cy = clientH / 2;
  return t;
}

}  // namespace

int ShowMessageBoxDialog(HWND owner, const std::string& text, const std::string& caption,
                         UINT type) {
  // A box always has an owner when one is on screen: it stands centred
  // above it and disables it until it is answered, from any thread.
  if (owner == 0) owner = DefaultOwner();
  std::vector<ButtonSpec> buttons;
  DialogTemplate t = BuildTemplate(text, caption, type, &buttons);
  BoxInfo info{type, DefaultMessageBoxAnswer(type)};
  INT_PTR r = DialogBoxIndirectParam(GetModuleHandle(nullptr), &t, owner, &BoxProc,
                                     reinterpret_cast<LPARAM>(&info));
  // A box that could not be shown, or went away unanswered, answers its
  // cancelling button (or the default one when it has none).
  if (r <= 0) {
    for (const ButtonSpec& b : buttons)
      if (b.id == IDCANCEL) return IDCANCEL;
    return info.defaultId;
  }
  return static_cast<int>(r);
}

void UseDialogMessageBoxes() {
  static std::once_flag once;
  std::call_once(once, [] { SetDefaultMessageBoxHandler(&ShowMessageBoxDialog); });
}

}  // namespace w32::dialogs
