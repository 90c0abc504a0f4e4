// Combo box: items, selection, search, the dropped list and the
// notifications of the operator's choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "w32/controls.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

using namespace w32;

namespace {

std::vector<int>* g_codes = nullptr;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && g_codes) g_codes->push_back(HIWORD(wParam));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct ComboTest : ::testing::Test {
  void SetUp() override {
    InitCommonControls();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "ComboTestParent";
    RegisterClass(&wc);
    g_codes = &codes;
    parent = CreateWindowEx(0, "ComboTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            400, 300, 0, 0, 0, nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent);
    g_codes = nullptr;
  }
  HWND Make(DWORD style) {
    return CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, 120,
                          parent, HMENU(7), 0, nullptr);
  }
  static LRESULT Add(HWND c, const char* s) {
    return SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  static std::string ItemText(HWND c, int i) {
    char buf[64] = {};
    return SendMessage(c, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf)) == CB_ERR
               ? "<err>"
               : buf;
  }
  static int Height(HWND c) {
    RECT rc;
    GetWindowRect(c, &rc);
    return rc.bottom - rc.top;
  }

  testkit::Desktop desk;
  std::vector<int> codes;
  HWND parent = 0;
};

}  // namespace

TEST_F(ComboTest, ItemsSelectionAndSearch) {
  HWND c = Make(CBS_DROPDOWNLIST | CBS_SORT);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(Add(c, "pear"), 0);
  EXPECT_EQ(Add(c, "Apple"), 0);
  EXPECT_EQ(Add(c, "fig"), 1);
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(desk.Text(c), "pear");
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("FIG")), 1);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("pe")), 2);
  EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("ap")), 0);
  EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("kiwi")), 1);
  EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
  EXPECT_EQ(ItemText(c, 1), "kiwi");
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 3, 0), 4);
  EXPECT_EQ(ItemText(c, 4), "<err>");
  EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 1, 77), CB_OKAY);
  EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 3);  // the selected one
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  SendMessage(c, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(codes.empty());  // programmatic changes notify nothing
}

TEST_F(ComboTest, DroppedListAndKeysNotifyTheParent) {
  HWND c = Make(CBS_DROPDOWNLIST);
  Add(c, "one");
  Add(c, "two");
  Add(c, "three");
  int closed = Height(c);
  EXPECT_LT(closed, 120);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_EQ(Height(c), closed);  // the list is a popup below the field
  RECT dropped{};
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 120);  // the template's height
  SendMessage(c, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(c, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(c, WM_KEYDOWN, VK_END, 0);
  SendMessage(c, WM_KEYDOWN, VK_DOWN, 0);  // already the last
  // Keys in the dropped list move its highlight; the choice is taken when it closes.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  SendMessage(c, WM_KEYDOWN, VK_F4, 0);
  EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Height(c), closed);
  EXPECT_EQ(codes, (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}
