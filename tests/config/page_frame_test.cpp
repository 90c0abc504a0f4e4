// The tree sheet's page frame: its rectangles, the caption band's gradient
// and its own copy of the caption icon.
#include "config/page_frame.h"

#include <gtest/gtest.h>

#include "w32/resources.h"
#include "w32/testkit_dialogs.h"

namespace {

using namespace w32;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class PageFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.CreateEx(0, AfxRegisterWndClass(0), "Frame host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                   0, 0);
    ASSERT_TRUE(frame_.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{0, 0, 400, 300}, &host_,
                              0xFFFF));
  }
  void TearDown() override {
    frame_.DestroyWindow();
    host_.DestroyWindow();
  }
  testkit::Desktop desk_;
  CWnd host_;
  CPageFrameWnd frame_;
};

TEST_F(PageFrameTest, CaptionAndMessageRectangles) {
  EXPECT_EQ(desk_.Text(frame_.m_hWnd), "Page Frame");
  frame_.SetShowCaption(TRUE);
  frame_.SetCaptionHeight(20);
  EXPECT_TRUE(Same(frame_.CalcCaptionRect(), RECT{0, 0, 400, 20}));
  EXPECT_TRUE(Same(frame_.CalcMsgRect(), RECT{0, 21, 400, 300}));
  EXPECT_TRUE(Same(frame_.CPageFrame::CalcMsgRect(), RECT{0, 20, 400, 300}));
  frame_.SetShowCaption(FALSE);
  EXPECT_TRUE(Same(frame_.CalcCaptionRect(), RECT{0, 0, 400, 0}));
  EXPECT_TRUE(Same(frame_.CalcMsgRect(), RECT{0, 0, 400, 300}));
  // The band starts in the inactive caption colour; below it the button face.
  frame_.SetShowCaption(TRUE);
  frame_.SetCaption("DVR-Record");
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Pixel(frame_.m_hWnd, 0, 10), GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(desk_.Pixel(frame_.m_hWnd, 200, 200), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(frame_.GetMsgFormat(),
            static_cast<DWORD>(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX));
}

TEST_F(PageFrameTest, GradientColumns) {
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 4);
  HGDIOBJ old = SelectObject(mem, bitmap);
  CDC dc;
  dc.Attach(mem);
  CPageFrameWnd::FillHorizontalGradient(&dc, RECT{0, 0, 100, 3}, RGB(0, 0, 0), RGB(100, 0, 0));
  EXPECT_EQ(GetPixel(mem, 0, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 50, 1), RGB(50, 0, 0));
  EXPECT_EQ(GetPixel(mem, 100, 1), RGB(100, 0, 0));  // w + 1 columns
  // A rectangle of width 0: one column in the start colour.
  CPageFrameWnd::FillHorizontalGradient(&dc, RECT{110, 0, 110, 3}, RGB(7, 8, 9), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(mem, 110, 1), RGB(7, 8, 9));
  dc.Detach();
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(0, screen);
}

TEST_F(PageFrameTest, KeepsItsOwnIconCopy) {
  HDC screen = GetDC(0);
  ICONINFO info;
  info.hbmMask = CreateCompatibleBitmap(screen, 16, 16);
  info.hbmColor = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(0, screen);
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  ASSERT_NE(icon, 0u);
  frame_.SetCaption("Network", icon);
  DestroyIcon(icon);  // the caller's icon may go at once
  EXPECT_EQ(frame_.m_CaptionImages.GetImageCount(), 1);
  int cx = 0, cy = 0;
  frame_.m_CaptionImages.GetIconSize(&cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  frame_.SetCaption("Network", 0);
  EXPECT_EQ(frame_.m_CaptionImages.GetSafeHandle(), nullptr);
  HICON got = static_cast<HICON>(1);
  EXPECT_EQ(std::string(frame_.GetCaption(&got)), "Network");
  EXPECT_EQ(got, 0u);
}

}  // namespace
