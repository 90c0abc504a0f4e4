// Buttons, statics and edits.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

TEST(Buttons, ClicksChecksAndOwnerDraw) {
  testkit::Desktop desk;
  Host host(desk, {Item("Button", 10, "Push", 8, 8, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
                   Item("Button", 11, "Check", 8, 28, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
                   Item("Button", 12, "Manual", 8, 40, 60, 10, BS_CHECKBOX | WS_TABSTOP),
                   Item("Button", 13, "Owner", 80, 8, 50, 14, BS_OWNERDRAW | WS_TABSTOP),
                   Item("Button", 14, "Two\nlines", 80, 28, 50, 24, BS_PUSHBUTTON | BS_MULTILINE),
                   Item("Static", 15, "Label", 8, 60, 60, 10, SS_LEFT),
                   Item("Static", 16, "#32515", 80, 60, 16, 16, SS_ICON)});
  // A template's icon static loads the icon its text names.
  EXPECT_EQ(static_cast<HICON>(SendMessage(host.Item(16), STM_GETICON, 0, 0)),
            LoadIcon(0, IDI_EXCLAMATION));
  EXPECT_NE(LoadIcon(0, IDI_EXCLAMATION), 0u);
  host.events().Take();
  desk.Click(host.Item(10));
  EXPECT_EQ(host.events().Take(), (V{"cmd 10 0"}));
  // Pressed inside, released outside: no click.
  RECT r = desk.ClientRect(host.Item(10));
  desk.MouseDown(POINT{r.left + 3, r.top + 3});
  EXPECT_EQ(SendMessage(host.Item(10), BM_GETSTATE, 0, 0) & BST_PUSHED,
            static_cast<LRESULT>(BST_PUSHED));
  desk.MoveTo(POINT{r.right + 30, r.bottom + 30});
  EXPECT_EQ(SendMessage(host.Item(10), BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  desk.MouseUp(POINT{r.right + 30, r.bottom + 30});
  EXPECT_TRUE(host.events().Take().empty());
  // Automatic check box toggles; a plain one only tells.
  desk.Click(host.Item(11));
  desk.Click(host.Item(12));
  EXPECT_EQ(SendMessage(host.Item(11), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(host.Item(12), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(host.events().Take(), (V{"cmd 11 0", "cmd 12 0"}));
  // Space clicks the focused button.
  desk.Press(VK_SPACE);
  EXPECT_EQ(host.events().Take(), (V{"cmd 12 0"}));
  // Owner-drawn: the parent draws with the item state.
  desk.Click(host.Item(13));
  V ev = host.events().Take();
  std::string pressed =
      "draw 13 " + std::to_string(ODA_SELECT) + " " + std::to_string(ODS_SELECTED | ODS_FOCUS);
  std::string released = "draw 13 " + std::to_string(ODA_SELECT) + " " + std::to_string(ODS_FOCUS);
  EXPECT_NE(std::find(ev.begin(), ev.end(), pressed), ev.end());
  EXPECT_NE(std::find(ev.begin(), ev.end(), released), ev.end());
  EXPECT_EQ(ev.back(), "cmd 13 0");
  // Styles and states by message.
  SendMessage(host.Item(10), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(host.Item(10), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
            DLGC_DEFPUSHBUTTON);
  SendMessage(host.Item(12), BM_SETCHECK, BST_INDETERMINATE, 0);  // not a three-state box
  EXPECT_EQ(SendMessage(host.Item(12), BM_GETCHECK, 0, 0), BST_CHECKED);
  SetWindowText(host.Item(15), "Changed");
  EXPECT_EQ(desk.Text(host.Item(15)), "Changed");
  EnableWindow(host.Item(10), FALSE);
  desk.Click(host.Item(10));
  EXPECT_TRUE(host.events().Take().empty());
}

// A click on a button of an inactive window activates the window and is still
// a click; with another window of the same thread active, owned or not.
TEST(Buttons, ClickOnAnInactiveWindowActivatesItAndClicks) {
  testkit::Desktop desk;
  Host host(desk, {Item("Button", 10, "Push", 8, 8, 50, 14, BS_PUSHBUTTON | WS_TABSTOP)});
  for (HWND owner : {HWND(0), host.dlg()}) {
    SCOPED_TRACE(owner ? "owned" : "unowned");
    HWND other = 0;
    host.OnUiThread([&] {
      other = CreateWindowEx(0, "Static", "Other", WS_POPUP | WS_VISIBLE | WS_CAPTION, 600, 400,
                             200, 100, owner, 0, 0, nullptr);
      SetActiveWindow(other);
    });
    ASSERT_NE(other, 0u);
    ASSERT_EQ(GetActiveWindow(), other);
    host.events().Take();
    desk.Click(host.Item(10));
    EXPECT_EQ(GetActiveWindow(), host.dlg());
    EXPECT_EQ(host.events().Take(), (V{"cmd 10 0"}));
    host.OnUiThread([&] { DestroyWindow(other); });
  }
}

TEST(Edit, TypingSelectionClipboardAndLimits) {
  testkit::Desktop desk;
  const DWORD base = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  Host host(desk, {Item("Edit", 20, "", 8, 8, 100, 12, base),
                   Item("Edit", 21, "", 8, 24, 100, 12, base | ES_PASSWORD),
                   Item("Edit", 22, "", 8, 40, 100, 12, base | ES_NUMBER),
                   Item("Edit", 23, "fixed", 8, 56, 100, 12, base | ES_READONLY),
                   Item("Edit", 24, "", 8, 72, 100, 12, base | ES_UPPERCASE),
                   Item("Edit", 25, "", 8, 88, 30, 12, WS_BORDER | WS_TABSTOP)});
  HWND e = host.Item(20);
  desk.Click(e);
  host.events().Take();
  desk.Type("hello world");
  EXPECT_EQ(desk.Text(e), "hello world");
  V ev = host.events().Take();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "cmd 20 " + std::to_string(EN_CHANGE)), 11);
  // Shift+Home selects to the start; typing replaces the selection.
  desk.Press(VK_LEFT);
  desk.Press(VK_LEFT);
  desk.Press(VK_LEFT);
  desk.Press(VK_LEFT);
  desk.Press(VK_LEFT);
  desk.Press(VK_HOME, {VK_SHIFT});
  DWORD lo = 0, hi = 0;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 0u);
  EXPECT_EQ(hi, 6u);
  desk.Press('C', {VK_CONTROL});
  desk.Press(VK_END);
  desk.Press('V', {VK_CONTROL});
  EXPECT_EQ(desk.Text(e), "hello worldhello ");
  desk.Press(VK_BACK);
  desk.Press(VK_HOME);
  desk.Press(VK_DELETE);
  EXPECT_EQ(desk.Text(e), "ello worldhello");
  desk.Press('Z', {VK_CONTROL});  // undo the last change
  EXPECT_EQ(desk.Text(e), "hello worldhello");
  // A program's change notifies once; the limit stops typing, not programs.
  host.events().Take();
  SetWindowText(e, "abc");
  EXPECT_EQ(host.events().Take(),
            (V{"cmd 20 " + std::to_string(EN_UPDATE), "cmd 20 " + std::to_string(EN_CHANGE)}));
  SendMessage(e, EM_LIMITTEXT, 4, 0);
  desk.Press(VK_END);
  desk.Type("xyz");
  EXPECT_EQ(desk.Text(e), "abcx");
  ev = host.events().Take();
  EXPECT_NE(std::find(ev.begin(), ev.end(), "cmd 20 " + std::to_string(EN_MAXTEXT)), ev.end());
  SetWindowText(e, "longer than four");
  EXPECT_EQ(desk.Text(e), "longer than four");
  // EM_SETSEL with -1 selects to the end; out-of-range positions are held to the text.
  SendMessage(e, EM_SETSEL, 2, -1);
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 2u);
  EXPECT_EQ(hi, 16u);
  SendMessage(e, EM_SETSEL, 100, 200);
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 16u);
  EXPECT_EQ(hi, 16u);

  // Password: the text is kept, never copied out.
  controls::SetClipboardText("before");
  desk.Click(host.Item(21));
  desk.Type("secret");
  EXPECT_EQ(desk.Text(host.Item(21)), "secret");
  EXPECT_EQ(SendMessage(host.Item(21), EM_GETPASSWORDCHAR, 0, 0), '*');
  desk.Press('A', {VK_CONTROL});
  desk.Press('C', {VK_CONTROL});
  EXPECT_EQ(controls::GetClipboardText(), "before");
  // Number-only, read-only, upper-case.
  desk.Click(host.Item(22));
  desk.Type("1a2");
  EXPECT_EQ(desk.Text(host.Item(22)), "12");
  desk.Click(host.Item(23));
  desk.Type("zz");
  EXPECT_EQ(desk.Text(host.Item(23)), "fixed");
  SendMessage(host.Item(23), EM_SETREADONLY, FALSE, 0);
  desk.Press(VK_END);
  desk.Type("!");
  EXPECT_EQ(desk.Text(host.Item(23)), "fixed!");
  desk.Click(host.Item(24));
  desk.Type("MixEd");
  EXPECT_EQ(desk.Text(host.Item(24)), "MIXED");
  // Without horizontal scrolling a field takes only what fits.
  desk.Click(host.Item(25));
  desk.Type("a rather long line of text");
  std::string kept = desk.Text(host.Item(25));
  EXPECT_LT(kept.size(), 26u);
  EXPECT_EQ(kept.substr(0, 10), "a rather l");
}

TEST(Edit, MultiLineReadOnlyScrolls) {
  testkit::Desktop desk;
  Host host(desk, {Item("Edit", 30, "", 8, 8, 100, 40,
                        WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL)});
  HWND e = host.Item(30);
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  SetWindowText(e, text.c_str());
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 31);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // The down arrow of its scroll bar, at the bottom right.
  RECT rc;
  GetClientRect(e, &rc);
  desk.Click(e, POINT{rc.right - 3, rc.bottom - 3});
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  RECT sr = desk.ClientRect(e);
  desk.Wheel(POINT{sr.left + 5, sr.top + 5}, -1);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
  SendMessage(e, EM_LINESCROLL, 0, 1000);
  int last = static_cast<int>(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(last, 20);
  EXPECT_LT(last, 31);
  desk.Click(e);
  desk.Type("no");
  EXPECT_EQ(desk.Text(e), text);
}

}  // namespace
}  // namespace w32::test
