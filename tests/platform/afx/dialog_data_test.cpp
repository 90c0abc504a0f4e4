// Dialog data exchange and validation through real dialogs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

constexpr UINT kDataDialog = 9201;
constexpr UINT kRefresh = 7777;

DialogItemTemplate Item(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                        DWORD style, std::vector<std::string> list = {}) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.text = text;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_VISIBLE;
  it.listItems = std::move(list);
  return it;
}

void RegisterDataTemplate() {
  DialogTemplate t;
  t.id = kDataDialog;
  t.caption = "Data";
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.cx = 240;
  t.cy = 160;
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  t.items = {
      Item("Edit", 1040, "", 8, 8, 80, 12, edit),   // name: text, at most 8 characters
      Item("Edit", 1044, "", 8, 24, 80, 12, edit),  // port: int 1..9999
      Item("Edit", 1045, "", 8, 40, 80, 12, edit),  // count: UINT
      Item("Edit", 1046, "", 8, 56, 80, 12, edit),  // level: BYTE
      Item("Edit", 1047, "", 8, 72, 80, 12, edit),  // word: WORD
      Item("Button", 201, "A", 100, 8, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
      Item("Button", 202, "B", 100, 20, 40, 10, BS_AUTORADIOBUTTON),
      Item("Button", 203, "C", 100, 32, 40, 10, BS_AUTORADIOBUTTON),
      Item("Button", 210, "Check", 100, 48, 60, 10, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP),
      Item("ListBox", 300, "", 160, 8, 60, 40, WS_BORDER | WS_TABSTOP | LBS_NOTIFY,
           {"zero", "one", "two"}),
      Item("msctls_trackbar32", 310, "", 100, 64, 100, 16, WS_TABSTOP),
      Item("Button", IDOK, "OK", 120, 140, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
      Item("Button", IDCANCEL, "Cancel", 180, 140, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
  };
  RegisterDialogTemplate(t);
}

class CDataDlg : public CDialog {
 public:
  CDataDlg() : CDialog(kDataDialog) {}
  CString m_name = "abc";
  int m_port = 80;
  UINT m_count = 7;
  BYTE m_level = 9;
  WORD m_word = 65000;
  int m_radio = 1;
  int m_check = 1;
  int m_list = 2;
  int m_slider = 40;
  int nameChanges = 0;
  int portChanges = 0;
  bool clampPort = false;

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 1040, m_name);
    DDV_MaxChars(dx, m_name, 8);
    DDX_Text(dx, 1044, m_port);
    DDV_MinMaxInt(dx, m_port, 1, 9999);
    DDX_Text(dx, 1045, m_count);
    DDX_Text(dx, 1046, m_level);
    DDX_Text(dx, 1047, m_word);
    DDX_Radio(dx, 201, m_radio);
    DDX_Check(dx, 210, m_check);
    DDX_LBIndex(dx, 300, m_list);
    DDX_Slider(dx, 310, m_slider);
  }
  BOOL OnInitDialog() override {
    SendDlgItemMessage(310, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    return CDialog::OnInitDialog();
  }

 protected:
  afx_msg void OnNameChange() { ++nameChanges; }
  afx_msg void OnRefresh() { UpdateData(FALSE); }
  // As a port field does: read, clamp, write back. Writing only a
  // different text keeps this from calling itself forever.
  afx_msg void OnPortChange() {
    ++portChanges;
    if (!clampPort) return;
    CString text;
    GetDlgItemText(1044, text);
    int v = 0;
    for (int i = 0; i < text.GetLength(); ++i)
      if (text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i] - '0');
    m_port = v > 9999 ? 9999 : v;
    CDataExchange dx(this, FALSE);
    DDX_Text(&dx, 1044, m_port);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDataDlg, CDialog)
ON_EN_CHANGE(1040, &CDataDlg::OnNameChange)
ON_COMMAND(kRefresh, &CDataDlg::OnRefresh)
ON_EN_CHANGE(1044, &CDataDlg::OnPortChange)
END_MESSAGE_MAP()

class DataExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDataTemplate(); }
  void Replace(HWND dlg, int id, const char* text) {
    desk_.Click(GetDlgItem(dlg, id));
    desk_.Press('A', {VK_CONTROL});
    desk_.Type(text);
  }
  testkit::Desktop desk_;
};

TEST_F(DataExchangeTest, RoundTripOfEveryKind) {
  CDataDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Data");
  desk_.WaitIdle();
  ASSERT_NE(h, 0u);
  // Members went into the controls.
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1040)), "abc");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1044)), "80");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1046)), "9");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1047)), "65000");
  EXPECT_EQ(IsDlgButtonChecked(h, 202), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(h, 210), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessage(h, 300, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendDlgItemMessage(h, 310, TBM_GETPOS, 0, 0), 40);
  // The operator changes them.
  Replace(h, 1040, "newname");
  Replace(h, 1044, "8080");
  Replace(h, 1045, "4000000000");
  Replace(h, 1046, "255");
  Replace(h, 1047, "1");
  desk_.Click(GetDlgItem(h, 203));
  desk_.Click(GetDlgItem(h, 210));
  RECT item;
  SendDlgItemMessage(h, 300, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  desk_.Click(GetDlgItem(h, 300), POINT{item.left + 5, (item.top + item.bottom) / 2});
  desk_.Click(GetDlgItem(h, 310));
  desk_.Press(VK_END);
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui.Join(), IDOK);
  EXPECT_EQ(dlg.m_name, "newname");
  EXPECT_EQ(dlg.m_port, 8080);
  EXPECT_EQ(dlg.m_count, 4000000000u);
  EXPECT_EQ(dlg.m_level, 255);
  EXPECT_EQ(dlg.m_word, 1);
  EXPECT_EQ(dlg.m_radio, 2);
  EXPECT_EQ(dlg.m_check, 0);
  EXPECT_EQ(dlg.m_list, 0);
  EXPECT_EQ(dlg.m_slider, 100);
}

TEST_F(DataExchangeTest, FailedChecksKeepTheDialogOpenWithTheFieldFocused) {
  struct Case {
    int id;
    const char* text;
    const char* prompt;
  };
  for (const Case& c : std::vector<Case>{
           {1044, "12345", "Please enter an integer between 1 and 9999."},
           {1044, "0", "Please enter an integer between 1 and 9999."},
           {1044, "12a", "Please enter an integer."},
           {1045, "-3", "Please enter a positive integer."},
           {1046, "256", "Please enter an integer between 0 and 255."},
           {1047, "70000", "Please enter a positive integer."},
       }) {
    SCOPED_TRACE(c.text);
    testkit::MessageBoxRecorder boxes;
    CDataDlg dlg;
    testkit::UiThread ui([&] { return dlg.DoModal(); });
    HWND h = desk_.WaitFor("#32770", "Data");
    desk_.WaitIdle();
    ASSERT_NE(h, 0u);
    Replace(h, c.id, c.text);
    desk_.Click(GetDlgItem(h, IDOK));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.At(0).text, c.prompt);
    EXPECT_EQ(boxes.At(0).type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_FALSE(ui.Done());
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetFocus(), GetDlgItem(h, c.id));
    DWORD lo = 1, hi = 0;
    SendDlgItemMessage(h, c.id, EM_GETSEL, reinterpret_cast<WPARAM>(&lo),
                       reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, std::string(c.text).size());
    Replace(h, c.id, "5");
    desk_.Click(GetDlgItem(h, IDOK));
    EXPECT_EQ(ui.Join(), IDOK);
  }
}

TEST_F(DataExchangeTest, MaxCharsLimitsTheFieldAndRefusesLongerText) {
  testkit::MessageBoxRecorder boxes;
  CDataDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Data");
  desk_.WaitIdle();
  ASSERT_NE(h, 0u);
  HWND name = GetDlgItem(h, 1040);
  EXPECT_EQ(SendMessage(name, EM_GETLIMITTEXT, 0, 0), 8);
  Replace(h, 1040, "123456789AB");  // typing stops at the limit
  EXPECT_EQ(desk_.Text(name), "12345678");
  SetWindowText(name, "far too long a name");  // a program is not limited
  desk_.Click(GetDlgItem(h, IDOK));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.At(0).text, "Please enter no more than 8 characters.");
  EXPECT_FALSE(ui.Done());
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), IDCANCEL);
  // As in the framework, the text was stored before its check failed.
  EXPECT_EQ(dlg.m_name, "far too long a name");
}

TEST_F(DataExchangeTest, ChangeNotificationsForTypingProgramsAndEqualWrites) {
  CDataDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Data");
  desk_.WaitIdle();
  ASSERT_NE(h, 0u);
  HWND name = GetDlgItem(h, 1040);
  int start = dlg.nameChanges;
  desk_.Click(name);
  desk_.Press(VK_END);
  desk_.Type("xyz");
  EXPECT_EQ(dlg.nameChanges - start, 3);
  desk_.Press(VK_BACK);
  EXPECT_EQ(dlg.nameChanges - start, 4);
  SetWindowText(name, "set");
  EXPECT_EQ(dlg.nameChanges - start, 5);
  // Data exchange writes a text only when it differs (the refresh command
  // runs UpdateData(FALSE) on the dialog's thread).
  dlg.m_name = "set";
  PostMessage(h, WM_COMMAND, kRefresh, 0);
  desk_.WaitIdle();
  EXPECT_EQ(dlg.nameChanges - start, 5);
  dlg.m_name = "other";
  PostMessage(h, WM_COMMAND, kRefresh, 0);
  desk_.WaitIdle();
  EXPECT_EQ(dlg.nameChanges - start, 6);
  EXPECT_EQ(desk_.Text(name), "other");
  // The port handler clamps what is typed; the rewrite notifies once more,
  // and that second call finds the text equal and writes nothing.
  dlg.clampPort = true;
  Replace(h, 1044, "12345");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1044)), "9999");
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), IDCANCEL);
}

}  // namespace
