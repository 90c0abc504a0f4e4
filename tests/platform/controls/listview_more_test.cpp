// List view: deleting columns and items, selection set by a program and
// the selection shown without the focus only with LVS_SHOWSELALWAYS.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

void Fill(HWND lv) {
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNA col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 60;
    std::string head = "H" + std::to_string(c);
    col.pszText = head.data();
    SendMessage(lv, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
  for (int r = 0; r < 3; ++r) {
    LVITEMA item;
    item.mask = LVIF_TEXT;
    item.iItem = r;
    std::string t = "r" + std::to_string(r);
    item.pszText = t.data();
    SendMessage(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    for (int c = 1; c < 3; ++c) {
      LVITEMA sub;
      sub.iSubItem = c;
      std::string s = t + "c" + std::to_string(c);
      sub.pszText = s.data();
      SendMessage(lv, LVM_SETITEMTEXTA, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&sub));
    }
  }
}

std::string Cell(HWND lv, int row, int col) {
  char buf[32] = {};
  LVITEMA get;
  get.iSubItem = col;
  get.pszText = buf;
  get.cchTextMax = sizeof(buf);
  SendMessage(lv, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&get));
  return buf;
}

void SelectRow(HWND lv, int row) {
  LVITEMA st;
  st.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  st.state = LVIS_SELECTED | LVIS_FOCUSED;
  EXPECT_TRUE(
      SendMessage(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&st)));
}

TEST(ListView, DeletionsProgramSelectionAndShowSelAlways) {
  testkit::Desktop desk;
  Host host(desk,
            {Item("Button", 10, "focus", 8, 8, 40, 14, WS_TABSTOP),
             Item(WC_LISTVIEW, 50, "", 8, 30, 100, 60,
                  WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
             Item(WC_LISTVIEW, 51, "", 120, 30, 100, 60, WS_BORDER | LVS_REPORT | LVS_SINGLESEL)});
  HWND always = host.Item(50), plain = host.Item(51);
  Fill(always);
  Fill(plain);
  // Deleting the middle column moves the last one's texts into its place.
  EXPECT_TRUE(SendMessage(always, LVM_DELETECOLUMN, 1, 0));
  EXPECT_FALSE(SendMessage(always, LVM_DELETECOLUMN, 5, 0));
  EXPECT_EQ(Cell(always, 2, 1), "r2c2");
  EXPECT_EQ(Cell(always, 2, 0), "r2");
  // Deleting an item.
  EXPECT_TRUE(SendMessage(always, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessage(always, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(Cell(always, 0, 0), "r1");
  // A program's selection is told (LVN_ITEMCHANGED) and a single-selection
  // list keeps one row selected.
  host.events().Take();
  SelectRow(always, 0);
  SelectRow(always, 1);
  EXPECT_EQ(SendMessage(always, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(always, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  V ev = host.events().Take();
  const std::string changed = "notify 50 " + std::to_string(static_cast<int>(LVN_ITEMCHANGED));
  EXPECT_GE(std::count_if(ev.begin(), ev.end(),
                          [&](const std::string& e) { return e.rfind(changed, 0) == 0; }),
            3);
  // Without the focus (the button has it) the selection shows only with
  // LVS_SHOWSELALWAYS, in the button face colour.
  SelectRow(plain, 0);
  host.OnUiThread([&] {});
  RECT ra, rp;
  ra.left = rp.left = LVIR_BOUNDS;
  SendMessage(always, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&ra));
  SendMessage(plain, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rp));
  EXPECT_EQ(desk.Pixel(always, 3, (ra.top + ra.bottom) / 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(desk.Pixel(plain, 3, (rp.top + rp.bottom) / 2), GetSysColor(COLOR_WINDOW));
}

}  // namespace
}  // namespace w32::test
