// Property sheets and pages through the framework: pages made on first
// activation, the PSM_ messages, a refusing page, stock buttons, Apply and
// OK, keyboard walks, a modeless run.

#include <gtest/gtest.h>

#include <atomic>

#include "afx/afxcmn.h"
#include "w32/testkit_dialogs.h"

namespace {

using namespace w32;

constexpr UINT kPageA = 9241, kPageB = 9242, kPageC = 9243, kPageD = 9244;

void RegisterPage(UINT id, const char* caption, int cx) {
  DialogTemplate t;
  t.id = id;
  t.caption = caption;
  t.style = WS_CHILD | WS_CAPTION;
  t.cx = cx;
  t.cy = 130;
  DialogItemTemplate edit;
  edit.className = "Edit";
  edit.id = 1040;
  edit.x = 10;
  edit.y = 10;
  edit.cx = 80;
  edit.cy = 12;
  edit.style = WS_VISIBLE | WS_BORDER | WS_TABSTOP;
  t.items = {edit};
  RegisterDialogTemplate(t);
}

class CTestPage : public CPropertyPage {
 public:
  explicit CTestPage(UINT id) : CPropertyPage(id) {}
  std::atomic<int> setActive{0}, killActive{0}, applied{0}, inits{0};
  std::atomic<bool> refuse{false};
  BOOL OnInitDialog() override {
    ++inits;
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnSetActive() override {
    ++setActive;
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    ++killActive;
    return refuse ? FALSE : CPropertyPage::OnKillActive();
  }
  BOOL OnApply() override {
    ++applied;
    return TRUE;
  }
};

class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPage(kPageA, "General", 230);
    RegisterPage(kPageB, "Network", 230);
    RegisterPage(kPageC, "Record", 250);
    RegisterPage(kPageD, "Extra", 200);
  }
  HWND PageWindow(HWND sheet, int i) {
    return static_cast<HWND>(SendMessage(sheet, PSM_INDEXTOHWND, static_cast<WPARAM>(i), 0));
  }
  HWND Current(HWND sheet) {
    return static_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  testkit::Desktop desk_;
};

TEST_F(PropertySheetTest, ModalPagesMessagesRefusalAndButtons) {
  CTestPage a(kPageA), b(kPageB), c(kPageC);
  CPropertySheet sheet("Settings");
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.AddPage(&c);
  testkit::UiThread ui([&] { return sheet.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Settings");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();  // focus and painting follow the showing
  // The stock buttons and the tab row; Help is hidden, Apply disabled.
  for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) EXPECT_NE(GetDlgItem(h, id), 0u) << id;
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDHELP)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, ID_APPLY_NOW)));
  HWND tab = static_cast<HWND>(SendMessage(h, PSM_GETTABCONTROL, 0, 0));
  EXPECT_EQ(tab, GetDlgItem(h, AFX_IDC_TAB_CONTROL));
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  // Only the first page exists; it has the focus on its first field.
  EXPECT_EQ(a.inits, 1);
  EXPECT_EQ(b.inits, 0);
  EXPECT_EQ(PageWindow(h, 1), 0u);
  EXPECT_EQ(Current(h), a.m_hWnd);
  EXPECT_EQ(GetFocus(), GetDlgItem(a.m_hWnd, 1040));
  // The tab row works hidden: the messages change pages.
  ShowWindow(tab, SW_HIDE);
  EXPECT_TRUE(SendMessage(h, PSM_SETCURSEL, 1, 0));
  EXPECT_EQ(b.inits, 1);
  EXPECT_EQ(Current(h), b.m_hWnd);
  EXPECT_TRUE(IsWindowVisible(b.m_hWnd));
  EXPECT_FALSE(IsWindowVisible(a.m_hWnd));
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(a.killActive, 1);
  EXPECT_TRUE(SendMessage(h, PSM_SETCURSELID, 0, kPageC));
  EXPECT_EQ(Current(h), c.m_hWnd);
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  // A page that refuses to be left keeps the sheet on it.
  c.refuse = true;
  EXPECT_FALSE(SendMessage(h, PSM_SETCURSEL, 0, 0));
  EXPECT_EQ(Current(h), c.m_hWnd);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2);
  c.refuse = false;
  EXPECT_FALSE(SendMessage(h, PSM_SETCURSEL, 7, 0));  // no such page
  // Pages are placed in the tab's display area, sized for the largest page.
  RECT pr = desk_.WindowRect(c.m_hWnd), tr = desk_.WindowRect(tab);
  EXPECT_GT(pr.left, tr.left);
  EXPECT_LT(pr.bottom, tr.bottom);
  EXPECT_GE(pr.right - pr.left, 500);
  // A page added to the open sheet.
  CTestPage d(kPageD);
  PROPSHEETPAGEA psp = d.m_psp;
  HPROPSHEETPAGE hp = CreatePropertySheetPage(&psp);
  EXPECT_TRUE(SendMessage(h, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(hp)));
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 4);
  // Ctrl+Tab walks to the next page (the fourth), through the sheet's keyboard handling.
  desk_.Press(VK_TAB, {VK_CONTROL});
  EXPECT_EQ(static_cast<int>(SendMessage(h, PSM_HWNDTOINDEX, static_cast<WPARAM>(Current(h)), 0)),
            3);
  EXPECT_EQ(d.inits, 1);
  // A change enables Apply; Apply asks every page made.
  SendMessage(h, PSM_CHANGED, static_cast<WPARAM>(a.m_hWnd), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, ID_APPLY_NOW)));
  desk_.Click(GetDlgItem(h, ID_APPLY_NOW));
  EXPECT_EQ(a.applied, 1);
  EXPECT_EQ(b.applied, 1);
  EXPECT_EQ(c.applied, 1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, ID_APPLY_NOW)));
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui.Join(), IDOK);
  EXPECT_EQ(a.applied, 2);
  EXPECT_EQ(sheet.m_hWnd, 0u);
}

TEST_F(PropertySheetTest, CancelAndModelessRun) {
  {
    CTestPage a(kPageA);
    CPropertySheet sheet("Cancel me");
    sheet.AddPage(&a);
    testkit::UiThread ui([&] { return sheet.DoModal(); });
    HWND h = desk_.WaitFor("#32770", "Cancel me");
    ASSERT_NE(h, 0u);
    desk_.WaitIdle();  // focus and painting follow the showing
    desk_.Press(VK_ESCAPE);
    EXPECT_EQ(ui.Join(), IDCANCEL);
    EXPECT_EQ(a.applied, 0);
  }
  CTestPage a(kPageA), b(kPageB);
  CPropertySheet sheet("Modeless");
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  testkit::UiThread ui([&] {
    if (!sheet.Create()) return INT_PTR(-1);
    MSG msg;
    while (sheet.m_hWnd != 0 && GetMessage(&msg, 0, 0, 0) > 0) {
      if (sheet.PreTranslateMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return INT_PTR(7);
  });
  HWND h = desk_.WaitFor("#32770", "Modeless");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();  // focus and painting follow the showing
  EXPECT_TRUE(SendMessage(h, PSM_SETCURSEL, 1, 0));
  EXPECT_EQ(Current(h), b.m_hWnd);
  // The tab row comes as a tab control object, the same one each time.
  CTabCtrl* tabs = sheet.GetTabControl();
  ASSERT_NE(tabs, nullptr);
  EXPECT_NE(dynamic_cast<CTabCtrl*>(static_cast<CWnd*>(tabs)), nullptr);
  EXPECT_EQ(tabs->GetItemCount(), 2);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(sheet.GetTabControl(), tabs);
  const HWND tabWindow = tabs->m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(tabWindow), tabs);
  // Closing from the frame destroys a modeless sheet.
  PostMessage(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(ui.Join(), 7);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CWnd::FromHandlePermanent(tabWindow), nullptr);
}

TEST_F(PropertySheetTest, KeyboardInsideAPage) {
  DialogTemplate t;
  t.id = 9245;
  t.caption = "Radios";
  t.style = WS_CHILD;
  t.cx = 200;
  t.cy = 100;
  auto radio = [](int id, int y, DWORD extra) {
    DialogItemTemplate it;
    it.className = "Button";
    it.id = id;
    it.text = "r";
    it.x = 10;
    it.y = y;
    it.cx = 60;
    it.cy = 10;
    it.style = WS_VISIBLE | BS_AUTORADIOBUTTON | extra;
    return it;
  };
  t.items = {radio(1252, 10, WS_GROUP | WS_TABSTOP), radio(1253, 24, 0), radio(1254, 38, 0)};
  RegisterDialogTemplate(t);
  CPropertyPage page(9245);
  CPropertySheet sheet("Keys");
  sheet.AddPage(&page);
  testkit::UiThread ui([&] { return sheet.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Keys");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();  // focus and painting follow the showing
  desk_.Click(GetDlgItem(page.m_hWnd, 1252));
  // Arrows move within the page's group and check the radio reached.
  desk_.Press(VK_DOWN);
  EXPECT_EQ(GetFocus(), GetDlgItem(page.m_hWnd, 1253));
  EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, 1253), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, 1252), BST_UNCHECKED);
  // Tab leaves the page for the sheet's buttons.
  desk_.Press(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(h, IDOK));
  desk_.Press(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(GetFocus(), GetDlgItem(page.m_hWnd, 1253));
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), IDCANCEL);
}

}  // namespace
