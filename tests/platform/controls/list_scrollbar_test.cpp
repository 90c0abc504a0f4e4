// The vertical scroll bars of list views and list boxes: shown while the
// rows do not fit (as the style asks), and worked with the mouse: arrows,
// page areas, held arrows repeating on the layer's clock, the thumb dragged.

#include <gtest/gtest.h>

#include <algorithm>

#include "host.h"

namespace w32::test {
namespace {

constexpr int kBar = 16;  // SM_CXVSCROLL

void AddRows(HWND h, bool listView, int count) {
  if (listView) {
    LVCOLUMNA col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 300;  // wider than the list: its rows reach under the bar
    col.pszText = const_cast<char*>("Name");
    SendMessage(h, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  }
  for (int i = 0; i < count; ++i) {
    std::string t = "row " + std::to_string(i);
    if (listView) {
      LVITEMA item;
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.iSubItem = 0;
      item.pszText = t.data();
      SendMessage(h, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    } else {
      SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
  }
}

POINT Screen(HWND h, POINT client) {
  POINT p = client;
  ClientToScreen(h, &p);
  return p;
}

struct List {
  HWND h;
  bool listView;
  int Top() const {
    return static_cast<int>(SendMessage(h, listView ? LVM_GETTOPINDEX : LB_GETTOPINDEX, 0, 0));
  }
  int Count() const {
    return static_cast<int>(SendMessage(h, listView ? LVM_GETITEMCOUNT : LB_GETCOUNT, 0, 0));
  }
};

TEST(ListScrollBars, ShownWhenRowsDoNotFitAndWorkedWithTheMouse) {
  testkit::Desktop desk;
  desk.Advance(0);  // the manual clock from the start: the repeats count from the press
  Host host(desk, {Item(WC_LISTVIEW, 50, "", 8, 8, 100, 70, WS_BORDER | LVS_REPORT | LVS_SINGLESEL),
                   Item("ListBox", 40, "", 120, 8, 80, 70, WS_BORDER | LBS_NOTIFY | WS_VSCROLL)});
  for (List l : {List{host.Item(50), true}, List{host.Item(40), false}}) {
    SCOPED_TRACE(l.listView ? "list view" : "list box");
    AddRows(l.h, l.listView, 30);
    desk.WaitIdle();
    const RECT c = desk.ClientRect(l.h);
    const int w = c.right - c.left, h = c.bottom - c.top;
    const int page = l.listView ? static_cast<int>(SendMessage(l.h, LVM_GETCOUNTPERPAGE, 0, 0))
                                : h / static_cast<int>(SendMessage(l.h, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_LT(page, 30);
    // The bar stands at the right: its arrows in the button face.
    EXPECT_EQ(desk.Pixel(l.h, w - 3, h - 3), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(desk.Pixel(l.h, w - 3, 3), GetSysColor(COLOR_BTNFACE));
    const POINT down{w - kBar / 2, h - kBar / 2}, up{w - kBar / 2, kBar / 2};
    // The lower arrow, twice in quick succession (no double click for it).
    desk.Click(l.h, down);
    EXPECT_EQ(l.Top(), 1);
    desk.Click(l.h, down);
    EXPECT_EQ(l.Top(), 2);
    // The track below the thumb: a page.
    desk.Click(l.h, POINT{down.x, h - kBar - 3});
    EXPECT_EQ(l.Top(), 2 + page);
    // The thumb dragged to the track's end: the last page.
    const int track = h - 2 * kBar, thumb = std::max(8, track * page / 30);
    const int thumbY = kBar + (track - thumb) * l.Top() / (30 - page) + thumb / 2;
    desk.Drag(Screen(l.h, POINT{down.x, thumbY}), Screen(l.h, POINT{down.x, h + 40}));
    EXPECT_EQ(l.Top(), 30 - page);
    // The upper arrow held: one row, then one more after 400 ms and one
    // every 100 ms; letting go stops it.
    const POINT upScreen = Screen(l.h, up);
    desk.MouseDown(upScreen);
    EXPECT_EQ(l.Top(), 29 - page);
    desk.Advance(400);
    EXPECT_EQ(l.Top(), 28 - page);
    desk.Advance(100);
    desk.Advance(100);
    EXPECT_EQ(l.Top(), 26 - page);
    desk.MouseUp(upScreen);
    desk.Advance(500);
    EXPECT_EQ(l.Top(), 26 - page);
    // Clicks on the bar choose no row.
    EXPECT_EQ(l.listView ? SendMessage(l.h, LVM_GETSELECTEDCOUNT, 0, 0)
                         : SendMessage(l.h, LB_GETCURSEL, 0, 0),
              l.listView ? 0 : LB_ERR);
    // A click left of the bar still chooses the row there.
    desk.Click(l.h, POINT{w - kBar - 4, 3 + (l.listView ? h / 2 : 0)});
    EXPECT_NE(l.listView ? SendMessage(l.h, LVM_GETSELECTEDCOUNT, 0, 0)
                         : SendMessage(l.h, LB_GETCURSEL, 0, 0),
              l.listView ? 0 : LB_ERR);
  }
}

TEST(ListScrollBars, OnlyWhereTheStyleAsks) {
  testkit::Desktop desk;
  Host host(desk, {Item(WC_LISTVIEW, 50, "", 8, 8, 80, 50, WS_BORDER | LVS_REPORT),
                   Item(WC_LISTVIEW, 51, "", 100, 8, 80, 50, WS_BORDER | LVS_REPORT | LVS_NOSCROLL),
                   Item("ListBox", 40, "", 8, 70, 80, 50, WS_BORDER),
                   Item("ListBox", 41, "", 100, 70, 80, 50, WS_BORDER | WS_VSCROLL),
                   Item("ListBox", 42, "", 190, 70, 60, 50,
                        WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL)});
  struct Case {
    int id;
    bool listView;
    int rows;
    bool bar;
  };
  for (const Case& c :
       {Case{50, true, 2, false}, Case{51, true, 30, false}, Case{40, false, 30, false},
        Case{41, false, 2, false}, Case{42, false, 2, true}}) {
    SCOPED_TRACE(c.id);
    HWND h = host.Item(c.id);
    AddRows(h, c.listView, c.rows);
    desk.WaitIdle();
    const RECT r = desk.ClientRect(h);
    const int w = r.right - r.left, hh = r.bottom - r.top;
    EXPECT_EQ(desk.Pixel(h, w - 3, hh - 3) == GetSysColor(COLOR_BTNFACE), c.bar);
  }
  // A bar shown disabled takes clicks and scrolls nothing.
  HWND disabled = host.Item(42);
  const RECT r = desk.ClientRect(disabled);
  desk.Click(disabled, POINT{r.right - r.left - 8, r.bottom - r.top - 8});
  EXPECT_EQ(SendMessage(disabled, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(SendMessage(disabled, LB_GETCURSEL, 0, 0), LB_ERR);
}

}  // namespace
}  // namespace w32::test
