// Tree view: insertion (sorted, first, after), child indicators, item walks,
// expansion and selection with their notifications and vetoes.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

HTREEITEM Add(HWND tv, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST,
              int children = -2) {
  TVINSERTSTRUCTA is;
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT | TVIF_PARAM | (children != -2 ? TVIF_CHILDREN : 0);
  is.item.pszText = const_cast<LPSTR>(text);
  is.item.lParam = static_cast<LPARAM>(text[0]);
  is.item.cChildren = children;
  return reinterpret_cast<HTREEITEM>(
      SendMessage(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
}

HTREEITEM Next(HWND tv, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(
      SendMessage(tv, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

std::string Text(HWND tv, HTREEITEM item) {
  char buf[64] = {};
  TVITEMA it;
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buf;
  it.cchTextMax = sizeof(buf);
  if (!SendMessage(tv, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return "?";
  return buf;
}

// The texts met walking the visible rows from the first.
std::string Walk(HWND tv) {
  std::string s;
  for (HTREEITEM i = Next(tv, nullptr, TVGN_ROOT); i != nullptr; i = Next(tv, i, TVGN_NEXTVISIBLE))
    s += Text(tv, i) + " ";
  return s;
}

RECT ItemRect(HWND tv, HTREEITEM item, bool label) {
  RECT rc;
  *reinterpret_cast<HTREEITEM*>(&rc) = item;
  EXPECT_TRUE(SendMessage(tv, TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(&rc)));
  return rc;
}

constexpr DWORD kPageTreeStyles = WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                  TVS_SHOWSELALWAYS | TVS_TRACKSELECT;

TEST(TreeView, InsertionWalksAndChildIndicator) {
  testkit::Desktop desk;
  Host host(desk, {Item(WC_TREEVIEW, 100, "", 8, 8, 120, 120, kPageTreeStyles | WS_BORDER)});
  HWND tv = host.Item(100);
  HTREEITEM dvr = Add(tv, TVI_ROOT, "DVR");
  HTREEITEM net = Add(tv, TVI_ROOT, "Network");
  for (const char* s : {"Record", "Date", "Timer"}) Add(tv, dvr, s, TVI_SORT);
  Add(tv, dvr, "Alarm", TVI_FIRST);
  HTREEITEM mail = Add(tv, net, "Mail");
  Add(tv, net, "FTP", mail);                                  // after a sibling
  HTREEITEM empty = Add(tv, TVI_ROOT, "Drive", TVI_LAST, 1);  // says it has children
  EXPECT_EQ(SendMessage(tv, TVM_GETCOUNT, 0, 0), 9);
  // Collapsed: only the top level shows.
  EXPECT_EQ(Walk(tv), "DVR Network Drive ");
  SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(dvr));
  SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(net));
  EXPECT_EQ(Walk(tv), "DVR Alarm Date Record Timer Network Mail FTP Drive ");
  EXPECT_EQ(Next(tv, Next(tv, dvr, TVGN_CHILD), TVGN_NEXT),
            Next(tv, Next(tv, dvr, TVGN_CHILD), TVGN_NEXT));
  EXPECT_EQ(Text(tv, Next(tv, dvr, TVGN_CHILD)), "Alarm");
  EXPECT_EQ(Next(tv, mail, TVGN_PARENT), net);
  EXPECT_EQ(Next(tv, mail, TVGN_PREVIOUS), nullptr);
  EXPECT_EQ(Next(tv, dvr, TVGN_PARENT), nullptr);
  EXPECT_EQ(Text(tv, Next(tv, nullptr, TVGN_LASTVISIBLE)), "Drive");
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), nullptr);
  // The child indicator: asked for, an empty item that says it has children
  // has one until told otherwise.
  TVITEMA it;
  it.mask = TVIF_CHILDREN | TVIF_PARAM;
  it.hItem = empty;
  SendMessage(tv, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(it.cChildren, 1);
  EXPECT_EQ(it.lParam, 'D');
  it.mask = TVIF_CHILDREN;
  it.cChildren = 0;
  SendMessage(tv, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_FALSE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(empty)));
  // Rectangles follow the depth; items out of view have none.
  RECT top = ItemRect(tv, dvr, true), child = ItemRect(tv, Next(tv, dvr, TVGN_CHILD), true);
  EXPECT_EQ(child.left - top.left, SendMessage(tv, TVM_GETINDENT, 0, 0));
  EXPECT_EQ(child.top, top.bottom);
  // Deleting a branch takes its children; bad handles change nothing.
  EXPECT_TRUE(SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(net)));
  EXPECT_EQ(SendMessage(tv, TVM_GETCOUNT, 0, 0), 6);
  EXPECT_FALSE(SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(mail)));
  EXPECT_EQ(Text(tv, mail), "?");
  SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(SendMessage(tv, TVM_GETCOUNT, 0, 0), 0);
}

TEST(TreeView, SelectionExpansionNotificationsAndVetoes) {
  testkit::Desktop desk;
  Host host(desk, {Item(WC_TREEVIEW, 100, "", 8, 8, 120, 120, kPageTreeStyles | WS_BORDER)});
  HWND tv = host.Item(100);
  HTREEITEM dvr = Add(tv, TVI_ROOT, "DVR");
  HTREEITEM rec = Add(tv, dvr, "Record");
  HTREEITEM net = Add(tv, TVI_ROOT, "Network");
  host.events().Take();
  auto code = [](UINT c) { return "notify 100 " + std::to_string(static_cast<int>(c)); };
  // A program's selection: asked and told, with the parents opened to show it.
  EXPECT_TRUE(SendMessage(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(rec)));
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), rec);
  EXPECT_EQ(Walk(tv), "DVR Record Network ");
  EXPECT_EQ(host.events().Take(), (V{code(TVN_SELCHANGINGA) + " action 0 -->Record",
                                     code(TVN_SELCHANGEDA) + " action 0 -->Record"}));
  // A click on a row selects it (by the mouse), then NM_CLICK.
  RECT nr = ItemRect(tv, net, true);
  desk.Click(tv, POINT{nr.left + 3, (nr.top + nr.bottom) / 2});
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), net);
  EXPECT_EQ(host.events().Take(),
            (V{code(TVN_SELCHANGINGA) + " action 1 Record->Network",
               code(TVN_SELCHANGEDA) + " action 1 Record->Network", code(NM_CLICK)}));
  // Result 1 to TVN_SELCHANGING keeps the selection.
  host.events().SetNotifyResult(TVN_SELCHANGINGA, 1);
  desk.Press(VK_UP);
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), net);
  EXPECT_FALSE(SendMessage(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(dvr)));
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), net);
  host.events().SetNotifyResult(TVN_SELCHANGINGA, 0);
  desk.Press(VK_UP);  // by the keyboard
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), rec);
  host.events().Take();
  // The button collapses; the selection inside moves up to the item.
  RECT dr = ItemRect(tv, dvr, true);
  int indent = static_cast<int>(SendMessage(tv, TVM_GETINDENT, 0, 0));
  desk.Click(tv, POINT{dr.left - indent / 2, (dr.top + dr.bottom) / 2});
  EXPECT_EQ(Walk(tv), "DVR Network ");
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), dvr);
  EXPECT_EQ(host.events().Take(), (V{code(TVN_ITEMEXPANDINGA) + " action 1 DVR",
                                     code(TVN_SELCHANGINGA) + " action 0 Record->DVR",
                                     code(TVN_SELCHANGEDA) + " action 0 Record->DVR",
                                     code(TVN_ITEMEXPANDEDA) + " action 1 DVR"}));
  // A refused expansion leaves the item closed; Right expands it.
  host.events().SetNotifyResult(TVN_ITEMEXPANDINGA, 1);
  desk.Press(VK_RIGHT);
  EXPECT_EQ(Walk(tv), "DVR Network ");
  host.events().SetNotifyResult(TVN_ITEMEXPANDINGA, 0);
  desk.Press(VK_RIGHT);
  EXPECT_EQ(Walk(tv), "DVR Record Network ");
  EXPECT_EQ(SendMessage(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(dvr), TVIS_EXPANDED),
            static_cast<LRESULT>(TVIS_EXPANDED));
}

}  // namespace
}  // namespace w32::test
