// The wrappers of the combo box, date and time picker, up-down and IP
// address controls, and their data exchange, through a real dialog.

#include <gtest/gtest.h>

#include "afx/afxcmn.h"
#include "w32/testkit_dialogs.h"

namespace {

using namespace w32;

constexpr UINT kInputDialog = 9231;

DialogItemTemplate Item(const char* cls, int id, int x, int y, int cx, int cy, DWORD style,
                        std::vector<std::string> list = {}) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_VISIBLE;
  it.listItems = std::move(list);
  return it;
}

class CInputDlg : public CDialog {
 public:
  CInputDlg() : CDialog(kInputDialog) {}
  CComboBox m_zone;
  CDateTimeCtrl m_date;
  CSpinButtonCtrl m_spin;
  CIPAddressCtrl m_ip;
  int m_iZone = 1;
  CString m_strType = "EVENT";
  CTime m_tDate{2026, 3, 7, 14, 5, 9};
  DWORD m_dwAddress = 0xC0A8010A;

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1195, m_zone);
    DDX_Control(dx, 1480, m_date);
    DDX_Control(dx, 1464, m_spin);
    DDX_Control(dx, 1248, m_ip);
    DDX_CBIndex(dx, 1195, m_iZone);
    DDX_CBString(dx, 1511, m_strType);
    DDX_DateTimeCtrl(dx, 1480, m_tDate);
    DDX_IPAddress(dx, 1248, m_dwAddress);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_date.SetFormat("yyyy / MM / dd");
    m_spin.SetRange32(0, 10);
    m_spin.SetPos32(4);
    return TRUE;
  }
};

TEST(InputControls, WrappersAndDataExchange) {
  DialogTemplate t;
  t.id = kInputDialog;
  t.caption = "Input";
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.cx = 240;
  t.cy = 120;
  t.items = {Item(WC_COMBOBOX, 1195, 8, 8, 80, 60, CBS_DROPDOWNLIST | WS_TABSTOP, {"a", "b", "c"}),
             Item(WC_COMBOBOX, 1511, 100, 8, 80, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP,
                  {"TIME SEARCH", "EVENT SEARCH"}),
             Item(DATETIMEPICK_CLASS, 1480, 8, 30, 80, 12, WS_TABSTOP),
             Item("Edit", 1040, 100, 30, 40, 12, WS_BORDER),
             Item(UPDOWN_CLASS, 1464, 140, 30, 8, 12, 0),
             Item(WC_IPADDRESS, 1248, 8, 50, 80, 12, WS_TABSTOP | WS_BORDER),
             Item("Button", IDOK, 180, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)};
  RegisterDialogTemplate(t);
  testkit::Desktop desk;
  CInputDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk.WaitFor("#32770", "Input");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(SendDlgItemMessage(h, 1195, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(desk.Text(GetDlgItem(h, 1511)), "EVENT SEARCH");  // the first item starting so
  EXPECT_EQ(desk.Text(GetDlgItem(h, 1480)), "2026 / 03 / 07");
  EXPECT_EQ(desk.Text(GetDlgItem(h, 1248)), "192.168.1.10");
  EXPECT_EQ(SendDlgItemMessage(h, 1464, UDM_GETPOS32, 0, 0), 4);
  // The operator changes them.
  desk.Press(VK_DOWN);  // the zone list has the focus
  desk.Click(GetDlgItem(h, 1480));
  desk.Press(VK_RIGHT);
  desk.Press(VK_RIGHT);
  desk.Type("21");
  desk.Click(GetDlgItem(h, 1248));
  SendDlgItemMessage(h, 1248, IPM_SETFOCUS, 3, 0);
  desk.Type("77");
  desk.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui.Join(), IDOK);
  EXPECT_EQ(dlg.m_iZone, 2);
  EXPECT_EQ(dlg.m_strType, "EVENT SEARCH");
  EXPECT_EQ(dlg.m_tDate.GetDay(), 21);
  EXPECT_EQ(dlg.m_tDate.GetHour(), 14);  // the picker keeps the time of day
  EXPECT_EQ(dlg.m_dwAddress, 0xC0A8014Du);
}

}  // namespace

namespace {

constexpr UINT kTreeDialog = 9232;

class CTreeDlg : public CDialog {
 public:
  CTreeDlg() : CDialog(kTreeDialog) {}
  CTreeCtrl m_tree;
  CImageList m_icons;
  CString m_selected;
  DWORD_PTR m_selectedData = 0;
  BOOL m_hasChildren = FALSE;
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1315, m_tree); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_icons.Create(16, 16, ILC_COLOR | ILC_MASK, 0, 1);
    m_icons.Add(LoadIcon(0, IDI_QUESTION));
    m_tree.SetImageList(&m_icons, TVSIL_NORMAL);
    HTREEITEM c = m_tree.InsertItem("C:", 0, 0);
    m_tree.SetItemData(c, 42);
    m_tree.InsertItem("Windows", c);
    m_tree.InsertItem("Users", c, TVI_SORT);
    m_tree.SelectItem(m_tree.GetNextSiblingItem(m_tree.GetChildItem(c)));
    return TRUE;
  }
  void OnOK() override {
    HTREEITEM sel = m_tree.GetSelectedItem();
    m_selected = m_tree.GetItemText(sel);
    m_selectedData = m_tree.GetItemData(m_tree.GetParentItem(sel));
    m_hasChildren = m_tree.ItemHasChildren(m_tree.GetRootItem());
    CDialog::OnOK();
  }
};

TEST(InputControls, TreeCtrlWrapper) {
  DialogTemplate t;
  t.id = kTreeDialog;
  t.caption = "Destination Path";
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.cx = 200;
  t.cy = 150;
  t.items = {Item(WC_TREEVIEW, 1315, 8, 8, 180, 110,
                  WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                      TVS_SHOWSELALWAYS | TVS_INFOTIP | TVS_DISABLEDRAGDROP),
             Item("Button", IDOK, 140, 130, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)};
  RegisterDialogTemplate(t);
  testkit::Desktop desk;
  CTreeDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk.WaitFor("#32770", "Destination Path");
  ASSERT_NE(h, 0u);
  desk.Press(VK_RETURN);
  EXPECT_EQ(ui.Join(), IDOK);
  EXPECT_EQ(dlg.m_selected, "Windows");  // "Users" sorted in before it
  EXPECT_EQ(dlg.m_selectedData, 42u);
  EXPECT_TRUE(dlg.m_hasChildren);
}

}  // namespace
