// Image lists (masked bitmaps, icons in and out) and the tab control.

#include <gtest/gtest.h>

#include "host.h"
#include "w32/resources.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

// A strip of n images w x h on white, image k holding a square of colour k+1.
HBITMAP Strip(int n, int w, int h) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bm = CreateCompatibleBitmap(dc, n * w, h);
  HGDIOBJ old = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, n * w, h, WHITENESS);
  for (int k = 0; k < n; ++k) {
    RECT rc;
    SetRect(&rc, k * w + 4, 4, k * w + 10, 10);
    HBRUSH b = CreateSolidBrush(RGB(10 * (k + 1), 0, 0));
    FillRect(dc, &rc, b);
    DeleteObject(b);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bm;
}

TEST(ImageList, MaskedStripIconsInAndOut) {
  HIMAGELIST list = ImageList_Create(17, 16, ILC_COLOR | ILC_MASK, 0, 1);
  ASSERT_NE(list, nullptr);
  HBITMAP strip = Strip(15, 17, 16);
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 255, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 15);
  // Drawn over green: the white of the bitmap is transparent.
  HDC dc = CreateCompatibleDC(0);
  HBITMAP canvas = CreateCompatibleBitmap(dc, 40, 20);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all;
  SetRect(&all, 0, 0, 40, 20);
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  FillRect(dc, &all, green);
  EXPECT_TRUE(ImageList_Draw(list, 2, dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 200, 0));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(30, 0, 0));
  EXPECT_FALSE(ImageList_Draw(list, 15, dc, 0, 0, ILD_TRANSPARENT));
  // An icon taken out has the list's size and draws the same; put back in, it is image 15.
  HICON icon = ImageList_GetIcon(list, 2, ILD_TRANSPARENT);
  ASSERT_NE(icon, 0u);
  int cx = 0, cy = 0;
  EXPECT_TRUE(GetIconSize(icon, &cx, &cy));
  EXPECT_EQ(cx, 17);
  EXPECT_EQ(cy, 16);
  FillRect(dc, &all, green);
  DrawIcon(dc, 20, 0, icon);
  EXPECT_EQ(GetPixel(dc, 21, 1), RGB(0, 200, 0));
  EXPECT_EQ(GetPixel(dc, 25, 5), RGB(30, 0, 0));
  EXPECT_EQ(ImageList_AddIcon(list, icon), 15);
  DestroyIcon(icon);
  FillRect(dc, &all, green);
  ImageList_Draw(list, 15, dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 200, 0));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(30, 0, 0));
  EXPECT_EQ(ImageList_GetIcon(list, 16, 0), 0u);
  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_FALSE(ImageList_Remove(list, 99));
  EXPECT_EQ(ImageList_GetImageCount(list), 15);
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  SelectObject(dc, old);
  DeleteObject(green);
  DeleteObject(canvas);
  DeleteObject(strip);
  DeleteDC(dc);
  ImageList_Destroy(list);
}

TEST(TabControl, ItemsImagesRectsAndNotifications) {
  testkit::Desktop desk;
  Host host(desk, {Item(WC_TABCONTROL, 90, "", 8, 8, 200, 100, WS_TABSTOP)});
  HWND tab = host.Item(90);
  HIMAGELIST list = ImageList_Create(17, 16, ILC_COLOR | ILC_MASK, 0, 1);
  HBITMAP strip = Strip(2, 17, 16);
  ImageList_AddMasked(list, strip, RGB(255, 255, 255));
  SendMessage(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
  const char* names[] = {"General", "Network", "Record"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA it;
    it.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    it.pszText = const_cast<LPSTR>(names[i]);
    it.iImage = i < 2 ? i : -1;
    it.lParam = 100 + i;
    EXPECT_EQ(
        SendMessage(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it)),
        i);
  }
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), -1);
  char buf[32] = {};
  TCITEMA got;
  got.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
  got.pszText = buf;
  got.cchTextMax = 4;  // cut to fit with its zero
  EXPECT_TRUE(SendMessage(tab, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_STREQ(buf, "Net");
  EXPECT_EQ(got.iImage, 1);
  EXPECT_EQ(got.lParam, 101);
  EXPECT_FALSE(SendMessage(tab, TCM_GETITEMA, 3, reinterpret_cast<LPARAM>(&got)));
  // Rectangles: one row, side by side, as high as the image or the text.
  RECT r0, r1, r2;
  EXPECT_TRUE(SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0)));
  SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  SendMessage(tab, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
  EXPECT_FALSE(SendMessage(tab, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r2)));
  EXPECT_EQ(r1.left, r0.right);
  EXPECT_EQ(r0.top, r1.top);
  EXPECT_GE(r0.bottom - r0.top, 16);
  // A program's selection is silent; a click asks, then tells.
  host.events().Take();
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 0, 0), -1);
  EXPECT_TRUE(host.events().Take().empty());
  desk.Click(tab, POINT{(r2.left + r2.right) / 2, (r2.top + r2.bottom) / 2});
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(host.events().Take(),
            (V{"notify 90 " + std::to_string(static_cast<int>(TCN_SELCHANGING)),
               "notify 90 " + std::to_string(static_cast<int>(TCN_SELCHANGE))}));
  EXPECT_TRUE(SendMessage(tab, TCM_DELETEITEM, 2, 0));
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), -1);
  host.OnUiThread([&] { SendMessage(tab, TCM_SETIMAGELIST, 0, 0); });
  ImageList_Destroy(list);
  DeleteObject(strip);
}

}  // namespace
}  // namespace w32::test
