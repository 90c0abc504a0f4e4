// The dialog manager driven through the headless screen: modal results,
// keyboard navigation, focus rules, item helpers and bad input.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/gdi.h"
#include "w32/testkit_dialogs.h"

namespace w32 {
namespace {

constexpr UINT kPlainDialog = 9001;  // OK (default) and Cancel, an edit, three radios
constexpr UINT kNoDefaultDialog = 9002;
constexpr UINT kBrokenDialog = 9003;  // a control of a class that does not exist

DialogItemTemplate Item(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                        DWORD style) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.text = text;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_VISIBLE;
  return it;
}

void RegisterTemplates() {
  DialogTemplate t;
  t.id = kPlainDialog;
  t.caption = "Plain";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.x = 10;
  t.y = 10;
  t.cx = 160;
  t.cy = 100;
  t.items = {
      Item("Edit", 100, "abc", 8, 8, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
      Item("Button", 201, "One", 8, 26, 50, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
      Item("Button", 202, "Two", 8, 38, 50, 10, BS_AUTORADIOBUTTON),
      Item("Button", 203, "Three", 8, 50, 50, 10, BS_AUTORADIOBUTTON),
      Item("Button", IDOK, "OK", 40, 76, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
      Item("Button", IDCANCEL, "Cancel", 100, 76, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
  };
  RegisterDialogTemplate(t);
  t.id = kNoDefaultDialog;
  t.caption = "NoDefault";
  t.items = {Item("Edit", 100, "", 8, 8, 80, 12, WS_BORDER | WS_TABSTOP),
             Item("Button", 300, "Apply", 40, 76, 50, 14, BS_PUSHBUTTON | WS_TABSTOP)};
  RegisterDialogTemplate(t);
  t.id = kBrokenDialog;
  t.caption = "Broken";
  t.items = {Item("NoSuchClass", 100, "", 8, 8, 80, 12, 0)};
  RegisterDialogTemplate(t);
}

// Records the commands a dialog receives; ends on IDOK / IDCANCEL.
struct Log {
  std::vector<int> commands;
  INT_PTR initResult = TRUE;
  int endOn300 = 0;
};
thread_local Log* t_log = nullptr;

INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    t_log = reinterpret_cast<Log*>(lParam);
    return t_log->initResult;
  }
  if (msg == WM_COMMAND && t_log != nullptr) {
    int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) t_log->commands.push_back(id);
    if (id == IDOK || id == IDCANCEL) EndDialog(dlg, id);
    if (id == 300 && t_log->endOn300) EndDialog(dlg, t_log->endOn300);
    return TRUE;
  }
  return FALSE;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTemplates(); }
  testkit::Desktop desk_;
};

TEST_F(DialogTest, ModalResultsFromButtonsAndKeys) {
  struct Case {
    const char* name;
    UINT templ;
    std::function<void(testkit::Desktop&, HWND)> act;
    INT_PTR expected;
    std::vector<int> commands;
  };
  std::vector<Case> cases = {
      {"OK clicked",
       kPlainDialog,
       [](testkit::Desktop& d, HWND dlg) { d.Click(GetDlgItem(dlg, IDOK)); },
       IDOK,
       {IDOK}},
      {"Cancel clicked",
       kPlainDialog,
       [](testkit::Desktop& d, HWND dlg) { d.Click(GetDlgItem(dlg, IDCANCEL)); },
       IDCANCEL,
       {IDCANCEL}},
      {"Escape",
       kPlainDialog,
       [](testkit::Desktop& d, HWND) { d.Press(VK_ESCAPE); },
       IDCANCEL,
       {IDCANCEL}},
      {"Enter goes to the default button",
       kPlainDialog,
       [](testkit::Desktop& d, HWND) { d.Press(VK_RETURN); },
       IDOK,
       {IDOK}},
      {"Enter without a default button sends IDOK",
       kNoDefaultDialog,
       [](testkit::Desktop& d, HWND) { d.Press(VK_RETURN); },
       IDOK,
       {IDOK}},
      {"Enter on a focused push button clicks it",
       kPlainDialog,
       [](testkit::Desktop& d, HWND) {
         d.Press(VK_TAB, {VK_SHIFT});  // from the edit back to Cancel
         d.Press(VK_RETURN);
       },
       IDCANCEL,
       {IDCANCEL}},
      {"close box",
       kPlainDialog,
       [](testkit::Desktop& d, HWND dlg) {
         PostMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
         d.WaitIdle();
       },
       IDCANCEL,
       {IDCANCEL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    testkit::UiThread ui([&] {
      return DialogBoxParam(0, MAKEINTRESOURCE(c.templ), 0, &RecordingProc,
                            reinterpret_cast<LPARAM>(&log));
    });
    HWND dlg = desk_.WaitFor("#32770");
    desk_.WaitIdle();
    ASSERT_NE(dlg, 0u);
    c.act(desk_, dlg);
    EXPECT_EQ(ui.Join(), c.expected);
    EXPECT_EQ(log.commands, c.commands);
    EXPECT_FALSE(IsWindow(dlg));
  }
}

TEST_F(DialogTest, TabOrderArrowGroupsAndInitialFocus) {
  Log log;
  std::atomic<HWND> dlgSeen{0};
  testkit::UiThread ui([&] {
    return DialogBoxParam(0, MAKEINTRESOURCE(kPlainDialog), 0, &RecordingProc,
                          reinterpret_cast<LPARAM>(&log));
  });
  HWND dlg = desk_.WaitFor("#32770", "Plain");
  desk_.WaitIdle();
  ASSERT_NE(dlg, 0u);
  // TRUE from WM_INITDIALOG: the first tab stop (the edit) has the focus.
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 100));
  desk_.Press(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 201));
  desk_.Press(VK_DOWN);  // within the radio group, checking as it goes
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 202));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 202), BST_CHECKED);
  desk_.Press(VK_DOWN);
  desk_.Press(VK_DOWN);  // wraps inside the group
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 201));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 201), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 202), BST_UNCHECKED);
  desk_.Press(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
  desk_.Press(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));
  desk_.Press(VK_TAB);  // wraps to the first
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 100));
  // Tab into an edit selects its text.
  DWORD lo = 9, hi = 9;
  SendMessage(GetDlgItem(dlg, 100), EM_GETSEL, reinterpret_cast<WPARAM>(&lo),
              reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 0u);
  EXPECT_EQ(hi, 3u);
  desk_.Press(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), IDCANCEL);
}

TEST_F(DialogTest, ItemHelpers) {
  Log log;
  testkit::UiThread ui([&] {
    return DialogBoxParam(0, MAKEINTRESOURCE(kPlainDialog), 0, &RecordingProc,
                          reinterpret_cast<LPARAM>(&log));
  });
  HWND dlg = desk_.WaitFor("#32770", "Plain");
  desk_.WaitIdle();
  ASSERT_NE(dlg, 0u);
  char buf[16];
  EXPECT_EQ(GetDlgItemText(dlg, 100, buf, sizeof(buf)), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GetDlgItemText(dlg, 100, buf, 2), 1u);  // cut to the buffer
  EXPECT_STREQ(buf, "a");
  struct IntCase {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  };
  for (const IntCase& c : std::vector<IntCase>{{"42", FALSE, 42, TRUE},
                                               {"  -7", TRUE, static_cast<UINT>(-7), TRUE},
                                               {"-7", FALSE, 0, FALSE},
                                               {"12x", FALSE, 0, FALSE},
                                               {"", FALSE, 0, FALSE},
                                               {"4294967295", FALSE, 4294967295u, TRUE},
                                               {"4294967296", FALSE, 0, FALSE},
                                               {"2147483648", TRUE, 0, FALSE}}) {
    SCOPED_TRACE(c.text);
    SetDlgItemText(dlg, 100, c.text);
    BOOL ok = 7;
    EXPECT_EQ(GetDlgItemInt(dlg, 100, &ok, c.isSigned), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  SetDlgItemInt(dlg, 100, static_cast<UINT>(-15), TRUE);
  EXPECT_EQ(desk_.Text(GetDlgItem(dlg, 100)), "-15");
  CheckRadioButton(dlg, 201, 203, 203);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 203), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 201), BST_UNCHECKED);
  CheckDlgButton(dlg, 202, BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessage(dlg, 202, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessage(dlg, 999, BM_GETCHECK, 0, 0), 0);  // no such item
  EXPECT_FALSE(SetDlgItemText(dlg, 999, "x"));
  RECT rc;
  SetRect(&rc, 4, 8, 54, 22);
  MapDialogRect(dlg, &rc);
  EXPECT_EQ(rc.left, 8);
  EXPECT_EQ(rc.top, 16);
  EXPECT_EQ(rc.right, 108);
  EXPECT_EQ(rc.bottom, 44);
  PostMessage(dlg, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ui.Join(), IDOK);
}

TEST_F(DialogTest, BadTemplatesAndDoubleEnd) {
  EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(4242), 0, &RecordingProc, 0), -1);
  EXPECT_EQ(CreateDialogParam(0, MAKEINTRESOURCE(4242), 0, &RecordingProc, 0), 0u);
  EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(kBrokenDialog), 0, &RecordingProc, 0), -1);
  EXPECT_FALSE(EndDialog(0, 1));
  // Ended twice from inside: the first result stands.
  Log log;
  log.endOn300 = 20;
  testkit::UiThread ui([&] {
    return DialogBoxParam(0, MAKEINTRESOURCE(kNoDefaultDialog), 0, &RecordingProc,
                          reinterpret_cast<LPARAM>(&log));
  });
  HWND dlg = desk_.WaitFor("#32770", "NoDefault");
  desk_.WaitIdle();
  ASSERT_NE(dlg, 0u);
  SendMessage(dlg, WM_COMMAND, 300, 0);
  EndDialog(dlg, 255);
  EXPECT_EQ(ui.Join(), 20);
}

INT_PTR EndAtInitProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    EndDialog(dlg, 100);
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, EndedDuringInitNeverShows) {
  EXPECT_EQ(DialogBoxParam(0, MAKEINTRESOURCE(kPlainDialog), 0, &EndAtInitProc, 0), 100);
  EXPECT_EQ(desk_.Find("#32770"), 0u);
}

INT_PTR OwnerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR ChildProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wParam) == IDOK ? 1 : 2);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == 300) {  // destroys its owner
    DestroyWindow(GetParent(dlg));
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}
std::atomic<INT_PTR> g_innerResult{0};
INT_PTR OwnerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wParam) == 300) {
    g_innerResult = DialogBoxParam(0, MAKEINTRESOURCE(kNoDefaultDialog), dlg, &ChildProc, 0);
    return TRUE;
  }
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wParam));
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, NestedModalDialogsDisableTheirOwner) {
  DialogTemplate t = *FindDialogTemplate(MAKEINTRESOURCE(kNoDefaultDialog));
  t.id = 9004;
  t.caption = "Outer";
  RegisterDialogTemplate(t);
  testkit::UiThread ui([&] { return DialogBoxParam(0, MAKEINTRESOURCE(9004), 0, &OwnerProc, 0); });
  HWND outer = desk_.WaitFor("#32770", "Outer");
  desk_.WaitIdle();
  ASSERT_NE(outer, 0u);
  desk_.Click(GetDlgItem(outer, 300));
  HWND inner = desk_.WaitFor("#32770", "NoDefault");
  desk_.WaitIdle();
  ASSERT_NE(inner, 0u);
  EXPECT_FALSE(IsWindowEnabled(outer));
  desk_.Press(VK_ESCAPE);  // ends the inner one only
  EXPECT_TRUE(desk_.WaitIdle());
  EXPECT_EQ(g_innerResult.load(), 2);
  EXPECT_TRUE(IsWindowEnabled(outer));
  EXPECT_FALSE(ui.Done());
  // The inner dialog destroys its owner: both runs end, the inner one with -1.
  desk_.Click(GetDlgItem(outer, 300));
  inner = desk_.WaitFor("#32770", "NoDefault");
  desk_.WaitIdle();
  ASSERT_NE(inner, 0u);
  desk_.Click(GetDlgItem(inner, 300));
  EXPECT_EQ(ui.Join(), -1);
  EXPECT_EQ(g_innerResult.load(), -1);
}

TEST_F(DialogTest, ModelessDialogAndIsDialogMessage) {
  std::atomic<int> commands{0};
  static std::atomic<int>* s_commands = nullptr;
  s_commands = &commands;
  testkit::UiThread ui([&]() -> INT_PTR {
    HWND dlg = CreateDialogParam(
        0, MAKEINTRESOURCE(kNoDefaultDialog), 0,
        [](HWND d, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
          if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            ++*s_commands;
            DestroyWindow(d);
            return TRUE;
          }
          return msg == WM_INITDIALOG;
        },
        0);
    if (dlg == 0) return -2;
    ShowWindow(dlg, SW_SHOW);
    MSG msg;
    while (IsWindow(dlg) && GetMessage(&msg, 0, 0, 0) > 0) {
      if (!IsDialogMessage(dlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    return 0;
  });
  HWND dlg = desk_.WaitFor("#32770", "NoDefault");
  desk_.WaitIdle();
  ASSERT_NE(dlg, 0u);
  desk_.Type("hi");
  EXPECT_EQ(desk_.Text(GetDlgItem(dlg, 100)), "hi");
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), 0);
  EXPECT_EQ(commands.load(), 1);
}

TEST_F(DialogTest, PlacedByItsOwnerWhichItDisablesOnAnyThread) {
  // The owner on this thread, the dialog on another (as a worker's box).
  HWND owner = CreateWindowEx(0, "Static", "owner", WS_POPUP | WS_VISIBLE, 300, 200, 400, 300, 0, 0,
                              0, nullptr);
  ASSERT_NE(owner, 0u);
  DialogTemplate t = *FindDialogTemplate(MAKEINTRESOURCE(kPlainDialog));
  struct Case {
    const char* caption;
    DWORD style;
    int x, y;
  } cases[] = {
      {"FromTemplate", 0, 10, 10},  // 20 x 20 pixels into the owner's client area
      {"Centred", DS_CENTER, 0, 0},
      {"OffScreen", 0, 800, 500},  // would leave the screen: kept on it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    DialogTemplate copy = t;
    copy.caption = c.caption;
    copy.style |= c.style;
    copy.x = c.x;
    copy.y = c.y;
    Log log;
    testkit::UiThread ui([&] {
      return DialogBoxIndirectParam(0, &copy, owner, &RecordingProc,
                                    reinterpret_cast<LPARAM>(&log));
    });
    HWND dlg = desk_.WaitFor("#32770", c.caption);
    desk_.WaitIdle();
    ASSERT_NE(dlg, 0u);
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner);
    EXPECT_FALSE(IsWindowEnabled(owner));
    const RECT o = desk_.WindowRect(owner), d = desk_.WindowRect(dlg);
    if (c.style & DS_CENTER) {
      EXPECT_NEAR((d.left + d.right) / 2, (o.left + o.right) / 2, 1);
      EXPECT_NEAR((d.top + d.bottom) / 2, (o.top + o.bottom) / 2, 1);
    } else if (c.x == 10) {
      EXPECT_EQ(d.left, o.left + 20);
      EXPECT_EQ(d.top, o.top + 20);
    } else {
      EXPECT_EQ(d.right, 1920);
      EXPECT_EQ(d.bottom, 1080);
    }
    // The dialog stands above its owner, which takes no clicks meanwhile.
    EXPECT_EQ(desk_.TopLevels().front(), dlg);
    desk_.Press(VK_ESCAPE);
    EXPECT_EQ(ui.Join(), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  DestroyWindow(owner);
}

}  // namespace
}  // namespace w32
