// Popup menus from templates and from code, chosen by keys and by the
// mouse; disabled images drawn embossed; beeps counted.
#include <gtest/gtest.h>

#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/resources.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_user.h"

namespace {

using namespace w32;

TEST(Menus, TemplatesBuildMenus) {
  RegisterMenuTemplate(
      7001,
      {{"File",
        0,
        MF_POPUP,
        {{"Open", 11, MF_STRING, {}}, {"", 0, MF_SEPARATOR, {}}, {"Quit", 12, MF_GRAYED, {}}}}});
  HMENU bar = LoadMenu(0, MAKEINTRESOURCE(7001));
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 11u);
  EXPECT_EQ(GetMenuItemID(bar, 0), ~0u);
  EXPECT_EQ(LoadMenu(0, MAKEINTRESOURCE(7002)), 0u);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // with its submenus
}

TEST(Menus, TrackedByKeysAndMouse) {
  testkit::Desktop desk;
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 21, "One");
  AppendMenu(menu, MF_GRAYED, 22, "Grey");
  AppendMenu(menu, MF_STRING, 23, "Three");
  struct Case {
    std::function<void(HWND)> act;
    UINT chosen;
  };
  const std::vector<Case> cases = {
      // Down skips the greyed item; Enter chooses.
      {[&](HWND) {
         desk.Press(VK_DOWN);
         desk.Press(VK_DOWN);
         desk.Press(VK_RETURN);
       },
       23},
      {[&](HWND p) {
         desk.Click(p, {20, 2 + 5});
       },
       21},
      {[&](HWND p) {
         desk.Click(p, {20, 2 + 18 + 5});
       },
       0},  // greyed: stays open
      {[&](HWND) { desk.Press(VK_ESCAPE); }, 0},
  };
  for (const Case& c : cases) {
    // The owner is the active window of the menu's thread, so the keys reach it.
    testkit::UiThread ui([&] {
      InitCommonControls();
      HWND owner = CreateWindowEx(0, "Static", "Owner", WS_POPUP | WS_VISIBLE, 50, 50, 100, 40, 0,
                                  0, 0, nullptr);
      SetActiveWindow(owner);
      SetFocus(owner);
      const UINT chosen =
          static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, owner, nullptr));
      DestroyWindow(owner);
      return static_cast<INT_PTR>(chosen);
    });
    HWND popup = desk.WaitFor("#32768");
    ASSERT_NE(popup, 0u);
    desk.WaitIdle();
    c.act(popup);
    if (c.chosen == 0 && IsWindow(popup)) desk.Press(VK_ESCAPE);
    EXPECT_EQ(static_cast<UINT>(ui.Join()), c.chosen);
  }
  DestroyMenu(menu);
}

TEST(DrawStateTest, DisabledBitmapIsEmbossed) {
  HDC screen = CreateCompatibleDC(0);
  HBITMAP image = CreateCompatibleBitmap(screen, 4, 4);
  HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
  HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
  HGDIOBJ os = SelectObject(src, image), od = SelectObject(dst, target);
  PatBlt(src, 0, 0, 4, 4, WHITENESS);
  SetPixel(src, 1, 1, RGB(0, 0, 0));  // the shape: one pixel
  SelectObject(src, os);
  PatBlt(dst, 0, 0, 8, 8, BLACKNESS);
  ASSERT_TRUE(DrawState(dst, 0, nullptr, static_cast<LPARAM>(image), 0, 2, 2, 0, 0,
                        DST_BITMAP | DSS_DISABLED));
  EXPECT_EQ(GetPixel(dst, 3, 3), GetSysColor(COLOR_3DSHADOW) & 0xFFFFFF);
  EXPECT_EQ(GetPixel(dst, 4, 4), GetSysColor(COLOR_3DHILIGHT) & 0xFFFFFF);
  EXPECT_EQ(GetPixel(dst, 2, 2), 0u);  // the white ground is not drawn
  ASSERT_TRUE(DrawState(dst, 0, nullptr, static_cast<LPARAM>(image), 0, 0, 0, 0, 0, DST_BITMAP));
  EXPECT_EQ(GetPixel(dst, 0, 0), RGB(255, 255, 255));
  EXPECT_FALSE(DrawState(dst, 0, nullptr, 0, 0, 0, 0, 0, 0, 0x0001));
  SelectObject(dst, od);
  DeleteDC(src);
  DeleteDC(dst);
  DeleteDC(screen);
  DeleteObject(image);
  DeleteObject(target);
}

TEST(Beeps, AreCounted) {
  testkit::Desktop desk;
  const unsigned long before = desk.Beeps();
  MessageBeep(0);
  MessageBeep(MB_ICONHAND);
  EXPECT_EQ(desk.Beeps(), before + 2);
}

}  // namespace
