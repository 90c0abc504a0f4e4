// List box and list view.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

std::string Text(HWND lb, int i) {
  char buf[64] = {};
  SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

POINT ItemCentre(HWND lb, int i) {
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
  return POINT{r.left + 4, (r.top + r.bottom) / 2};
}

TEST(ListBox, ContentSelectionAndNotifications) {
  testkit::Desktop desk;
  Host host(desk, {Item("ListBox", 40, "", 8, 8, 80, 60,
                        WS_BORDER | WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL, {"alpha", "beta"}),
                   Item("ListBox", 41, "", 100, 8, 120, 30, WS_BORDER | LBS_MULTICOLUMN)});
  HWND lb = host.Item(40);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
  EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("last")), 3);
  EXPECT_EQ(Text(lb, 0), "first");
  EXPECT_EQ(Text(lb, 3), "last");
  // Out-of-range indexes answer LB_ERR and change nothing.
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 4, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 4, 0), LB_ERR);
  for (WPARAM bad : {WPARAM(5), WPARAM(-2), WPARAM(1000)}) {
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, bad, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, bad, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, bad, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, bad, reinterpret_cast<LPARAM>("x")), LB_ERR);
  }
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 4);
  // A program's selection is silent; the operator's is told.
  host.events().Take();
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), 1);
  EXPECT_TRUE(host.events().Take().empty());
  desk.Click(lb, ItemCentre(lb, 2));
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  desk.Press(VK_DOWN);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
  desk.DoubleClick(lb, ItemCentre(lb, 0));
  V ev = host.events().Take();
  const std::string sel = "cmd 40 " + std::to_string(LBN_SELCHANGE),
                    dbl = "cmd 40 " + std::to_string(LBN_DBLCLK);
  EXPECT_EQ(ev, (V{sel, sel, sel, dbl}));  // the first control: focused from the start
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), -1);  // the selected row went
  // Top index and multi-column layout.
  for (int i = 0; i < 20; ++i) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("more"));
  EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 10, 0), LB_OKAY);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 10);
  HWND mc = host.Item(41);
  SendMessage(mc, LB_SETCOLUMNWIDTH, 50, 0);
  for (int i = 0; i < 9; ++i)
    SendMessage(mc, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
  RECT client;
  GetClientRect(mc, &client);
  int rows = static_cast<int>(client.bottom / SendMessage(mc, LB_GETITEMHEIGHT, 0, 0));
  RECT r;
  SendMessage(mc, LB_GETITEMRECT, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 50);  // the first item of the second column
  EXPECT_EQ(r.top, 0);
  SendMessage(mc, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(mc, LB_GETCOUNT, 0, 0), 0);
}

TEST(ListView, ReportColumnsItemsAndNotifications) {
  testkit::Desktop desk;
  Host host(desk, {Item("SysListView32", 50, "", 8, 8, 200, 100,
                        WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS)});
  HWND lv = host.Item(50);
  SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  const char* heads[] = {"IP", "MAC", "PORT"};
  int widths[] = {120, 130, 60};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNA col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.fmt = c == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    col.cx = widths[c];
    col.pszText = const_cast<char*>(heads[c]);
    EXPECT_EQ(
        SendMessage(lv, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col)),
        c);
  }
  EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 1, 0), 130);
  // New rows go on top, as the device search adds them.
  for (const char* ip : {"10.0.0.1", "10.0.0.2"}) {
    LVITEMA item;
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.pszText = const_cast<char*>(ip);
    EXPECT_EQ(SendMessage(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    LVITEMA sub;
    sub.iSubItem = 2;
    sub.pszText = const_cast<char*>("80");
    EXPECT_TRUE(SendMessage(lv, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&sub)));
  }
  char buf[32];
  LVITEMA get;
  get.iSubItem = 0;
  get.pszText = buf;
  get.cchTextMax = sizeof(buf);
  SendMessage(lv, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_STREQ(buf, "10.0.0.2");
  LVITEMA bad;
  bad.iSubItem = 7;
  bad.pszText = const_cast<char*>("x");
  EXPECT_FALSE(SendMessage(lv, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_FALSE(SendMessage(lv, LVM_SETITEMTEXTA, 9, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_FALSE(SendMessage(lv, LVM_DELETEITEM, 9, 0));
  desk.WaitIdle();
  host.events().Take();
  // A click on a sub-item (full-row selection) selects row 1; then row 0.
  RECT row;
  row.left = LVIR_BOUNDS;
  SendMessage(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  desk.Click(lv, POINT{260, (row.top + row.bottom) / 2});
  const std::string changed = "notify 50 " + std::to_string(static_cast<int>(LVN_ITEMCHANGED));
  const std::string click = "notify 50 " + std::to_string(static_cast<int>(NM_CLICK));
  const std::string dbl = "notify 50 " + std::to_string(static_cast<int>(NM_DBLCLK));
  // (The list already has the focus: it is the dialog's first control.)
  EXPECT_EQ(host.events().Take(), (V{changed + " item 1 0->3", click + " item 1"}));
  SendMessage(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  desk.DoubleClick(lv, POINT{20, (row.top + row.bottom) / 2});
  EXPECT_EQ(host.events().Take(),
            (V{changed + " item 1 3->1", changed + " item 1 1->0", changed + " item 0 0->3",
               click + " item 0", dbl + " item 0"}));
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
  EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  // A click on empty space clears the selection.
  desk.Click(lv, POINT{20, row.bottom + 40});
  EXPECT_EQ(host.events().Take(), (V{changed + " item 0 3->1", click + " item -1"}));
  EXPECT_TRUE(SendMessage(lv, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 0);
}

}  // namespace
}  // namespace w32::test
