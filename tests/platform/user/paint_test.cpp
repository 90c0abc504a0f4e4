// Painting: clipping of overlapping children and shaped windows, update
// regions, erase, order of WM_PAINT, the frame, presenter damage.
#include "user_fixture.h"

namespace usertest {
namespace {

using Names = std::vector<std::string>;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST_F(UserTest, OverlappingChildrenClipEachOther) {
  HWND p = Popup(100, 100, 200, 200, 0);
  rec().On(p, PaintWith(kRed));
  HWND a = Child(p, 1, 10, 10, 90, 90);  // above b (created first)
  HWND b = Child(p, 2, 50, 50, 100, 100);
  rec().On(a, PaintWith(kBlue));
  rec().On(b, PaintWith(kGreen));
  ShowWindow(p, SW_SHOW);
  ASSERT_TRUE(desk.WaitIdle());
  EXPECT_EQ(desk.Pixel(p, 5, 5), kRed);
  EXPECT_EQ(desk.Pixel(p, 60, 60), kBlue);  // a covers b here
  EXPECT_EQ(desk.Pixel(p, 120, 120), kGreen);
  EXPECT_EQ(desk.Pixel(p, 180, 20), kRed);
  EXPECT_EQ(desk.ScreenPixel(100 + 60, 100 + 60), kBlue);
  // b painted again alone still does not draw over a.
  InvalidateRect(b, nullptr, TRUE);
  desk.WaitIdle();
  EXPECT_EQ(desk.Pixel(p, 60, 60), kBlue);
  // Moving a away uncovers b and the parent, which repaint.
  SetWindowPos(a, 0, 0, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  desk.WaitIdle();
  EXPECT_EQ(desk.Pixel(p, 60, 60), kGreen);
  EXPECT_EQ(desk.Pixel(p, 20, 20), kRed);
  EXPECT_EQ(desk.Pixel(p, 5, 160), kBlue);
  // Hiding b shows the parent beneath.
  ShowWindow(b, SW_HIDE);
  desk.WaitIdle();
  EXPECT_EQ(desk.Pixel(p, 120, 120), kRed);
  // A hidden child's own context, and one of a child inside it, draws nothing.
  HWND inner = Child(b, 3, 0, 0, 100, 100);
  for (HWND h : {b, inner}) {
    HDC dc = GetDC(h);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(h, dc);
  }
  EXPECT_EQ(desk.Pixel(p, 120, 120), kRed);
}

TEST_F(UserTest, ShapedWindowsDrawAndShowOnlyTheirShape) {
  HWND p = Popup(300, 200, 100, 100, 0);
  rec().On(p, PaintWith(kBlue));
  SetWindowRgn(p, CreateEllipticRgn(0, 0, 100, 100), FALSE);
  HWND c = Child(p, 1, 0, 0, 100, 20);  // its corners lie outside the ellipse
  rec().On(c, PaintWith(kGreen));
  ShowWindow(p, SW_SHOW);
  desk.WaitIdle();
  EXPECT_EQ(desk.Pixel(p, 50, 50), kBlue);
  EXPECT_EQ(desk.Pixel(p, 50, 10), kGreen);
  EXPECT_NE(desk.Pixel(p, 1, 1), kGreen);  // clipped by the window region
  EXPECT_NE(desk.Pixel(p, 1, 98), kBlue);
  EXPECT_EQ(desk.ScreenPixel(300 + 1, 200 + 98), gdi::ColorFromPixel(desk.DesktopColor()));
  EXPECT_EQ(desk.ScreenPixel(300 + 50, 200 + 50), kBlue);
  // Hit-testing follows the shape too.
  EXPECT_EQ(WindowFromPoint(POINT{301, 298}), 0u);
  EXPECT_EQ(WindowFromPoint(POINT{350, 250}), p);
  // A region the window owns can be replaced and removed.
  SetWindowRgn(p, CreateRectRgn(0, 0, 50, 50), TRUE);
  desk.WaitIdle();
  EXPECT_EQ(desk.ScreenPixel(300 + 60, 200 + 60), gdi::ColorFromPixel(desk.DesktopColor()));
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(p, copy), ERROR);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.right, 50);
  DeleteObject(copy);
  SetWindowRgn(p, 0, TRUE);
  desk.WaitIdle();
  EXPECT_EQ(desk.ScreenPixel(300 + 60, 200 + 60), kBlue);
}

TEST_F(UserTest, UpdateRegionsEraseAndPaintOrder) {
  HWND p = Popup(0, 0, 200, 200);
  HWND c = Child(p, 1, 100, 100, 50, 50);
  desk.WaitIdle();
  rec().Clear();
  // Invalidating the parent over the child repaints both, parent first.
  RECT r{90, 90, 120, 120};
  InvalidateRect(p, &r, TRUE);
  desk.WaitIdle();
  EXPECT_EQ(rec().Names({{p, "p"}, {c, "c"}}),
            (Names{"PAINT@p", "ERASEBKGND@p", "PAINT@c", "ERASEBKGND@c"}));
  // Without erasing no WM_ERASEBKGND; outside the child only the parent.
  rec().Clear();
  RECT r2{0, 0, 10, 10};
  InvalidateRect(p, &r2, FALSE);
  desk.WaitIdle();
  EXPECT_EQ(rec().Names({{p, "p"}, {c, "c"}}), (Names{"PAINT@p"}));
  // A parent that clips its children keeps the invalidation for itself.
  SetWindowLongPtr(p, GWL_STYLE, GetWindowLongPtr(p, GWL_STYLE) | WS_CLIPCHILDREN);
  rec().Clear();
  InvalidateRect(p, nullptr, FALSE);
  desk.WaitIdle();
  EXPECT_EQ(rec().Names({{p, "p"}, {c, "c"}}), (Names{"PAINT@p"}));
  // Update rectangles, validation, and what BeginPaint reports.
  RECT u;
  EXPECT_FALSE(GetUpdateRect(p, &u, FALSE));
  RECT a{10, 10, 20, 20}, b{30, 30, 40, 40};
  InvalidateRect(p, &a, FALSE);
  InvalidateRect(p, &b, FALSE);
  EXPECT_TRUE(GetUpdateRect(p, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 40);
  ValidateRect(p, &a);
  GetUpdateRect(p, &u, FALSE);
  EXPECT_EQ(u.left, 30);
  RECT seen{};
  rec().On(p, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    seen = ps.rcPaint;
    EndPaint(h, &ps);
    return 0;
  });
  UpdateWindow(p);  // paints now, without the queue
  EXPECT_EQ(seen.left, 30);
  EXPECT_EQ(seen.right, 40);
  EXPECT_FALSE(GetUpdateRect(p, &u, FALSE));
  // RedrawWindow with validation empties the update region.
  InvalidateRect(p, nullptr, TRUE);
  RedrawWindow(p, nullptr, 0, RDW_VALIDATE | RDW_NOERASE);
  EXPECT_FALSE(GetUpdateRect(p, &u, FALSE));
  // Hidden windows get no WM_PAINT but keep their update region.
  ShowWindow(p, SW_HIDE);
  desk.WaitIdle();
  rec().Clear();
  InvalidateRect(p, nullptr, FALSE);
  desk.WaitIdle();
  EXPECT_TRUE(rec().Of(WM_PAINT).empty());
  ShowWindow(p, SW_SHOWNA);
  desk.WaitIdle();
  EXPECT_FALSE(rec().Of(WM_PAINT).empty());
}

TEST_F(UserTest, ClassBrushErasesTheBackground) {
  HWND p = Popup(0, 0, 50, 50);
  desk.WaitIdle();
  EXPECT_EQ(desk.Pixel(p, 10, 10), GetSysColor(COLOR_WINDOW));
  HBRUSH old =
      static_cast<HBRUSH>(SetClassLongPtr(p, GCLP_HBRBACKGROUND, CreateSolidBrush(kGreen)));
  InvalidateRect(p, nullptr, TRUE);
  desk.WaitIdle();
  EXPECT_EQ(desk.Pixel(p, 10, 10), kGreen);
  DeleteObject(static_cast<HBRUSH>(SetClassLongPtr(p, GCLP_HBRBACKGROUND, old)));
}

TEST_F(UserTest, ClassicFrameFollowsActivation) {
  HWND f = CreateWindowEx(0, kClass, "Framed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100,
                          100, 200, 120, 0, 0, 0, nullptr);
  made_.push_back(f);
  desk.WaitIdle();
  int frame = GetSystemMetrics(SM_CXDLGFRAME);
  auto captionPixel = [&] {
    RECT wr = desk.WindowRect(f);
    return desk.ScreenPixel(wr.left + frame + 60, wr.top + frame + 2);
  };
  EXPECT_EQ(captionPixel(), GetSysColor(COLOR_ACTIVECAPTION));
  HWND other = Popup(600, 400, 50, 50);
  desk.WaitIdle();
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(captionPixel(), GetSysColor(COLOR_INACTIVECAPTION));
  // The close box closes the window.
  RECT wr = desk.WindowRect(f);
  POINT box{wr.right - frame - 2 - 8, wr.top + frame + 9};
  EXPECT_EQ(SendMessage(f, WM_NCHITTEST, 0, MAKELPARAM(box.x, box.y)), HTCLOSE);
  EXPECT_EQ(SendMessage(f, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 50, wr.top + frame + 5)),
            HTCAPTION);
  EXPECT_EQ(SendMessage(f, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 50, wr.top + 60)), HTCLIENT);
  desk.Click(box);
  EXPECT_FALSE(IsWindow(f));
}

TEST_F(UserTest, ReleasedContextsReportDamage) {
  HWND p = Popup(0, 0, 64, 64);
  desk.WaitIdle();
  auto before = desk.DamageCount();
  HDC dc = GetDC(p);
  RECT r{0, 0, 8, 8};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(p, dc);
  EXPECT_EQ(desk.DamageCount(), before + 1);
  EXPECT_EQ(desk.Pixel(p, 3, 3), RGB(0, 0, 0));
  EXPECT_EQ(WindowFromDC(dc), 0u);
  std::string png = ::testing::TempDir() + "/user_screen.png";
  EXPECT_TRUE(desk.SaveScreenPng(png));
  EXPECT_TRUE(desk.SaveWindowPng(p, png));
}

}  // namespace
}  // namespace usertest
