// Drawing from a foreign thread while the owner repaints, posts from many
// threads, and window-manager calls racing the owner.
#include <atomic>
#include <thread>
#include <vector>

#include "user_fixture.h"

namespace usertest {
namespace {

TEST_F(UserTest, ForeignThreadDrawsWhileOwnerPaints) {
  constexpr COLORREF kFrame = RGB(10, 200, 30);
  constexpr COLORREF kSkin = RGB(200, 50, 50);
  UiThread ui;
  HWND h = 0;
  ui.Run([&] {
    h = CreateWindowEx(0, kClass, "main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
    // The owner paints the skin everywhere but the picture rectangle.
  });
  const RECT picture{50, 40, 250, 190};
  rec().On(h, [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_ERASEBKGND) return 1;
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    ExcludeClipRect(dc, picture.left, picture.top, picture.right, picture.bottom);
    RECT rc;
    GetClientRect(w, &rc);
    HBRUSH b = CreateSolidBrush(kSkin);
    FillRect(dc, &rc, b);
    DeleteObject(b);
    EndPaint(w, &ps);
    return 0;
  });
  // The frame source: a memory bitmap like the live picture's.
  HDC mem = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(mem, 200, 150);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 200, 150};
  HBRUSH fb = CreateSolidBrush(kFrame);
  FillRect(mem, &all, fb);
  DeleteObject(fb);
  std::atomic<bool> stop{false};
  std::atomic<int> frames{0};
  using Ctx = std::tuple<HWND*, HDC, std::atomic<bool>*, std::atomic<int>*>;
  Ctx ctx(&h, mem, &stop, &frames);
  HANDLE drawer = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto [hw, src, stopFlag, count] = *static_cast<Ctx*>(p);
        while (!stopFlag->load()) {
          HDC dc = GetDC(*hw);
          BitBlt(dc, 50, 40, 200, 150, src, 0, 0, SRCCOPY);
          ReleaseDC(*hw, dc);
          ++*count;
        }
        return 0;
      },
      &ctx, 0, nullptr);
  // Meanwhile the window is repainted, moved and reshaped from here and there.
  for (int i = 0; i < 50; ++i) {
    InvalidateRect(h, nullptr, TRUE);
    if (i % 10 == 0) SetWindowPos(h, 0, i, i, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    desk.WaitIdle();
  }
  while (frames < 50) Sleep(1);
  stop = true;
  WaitForSingleObject(drawer, 10000);
  CloseHandle(drawer);
  EXPECT_EQ(desk.Pixel(h, 100, 100), kFrame);
  EXPECT_EQ(desk.Pixel(h, 10, 10), kSkin);
  EXPECT_EQ(desk.Pixel(h, 300, 250), kSkin);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

TEST_F(UserTest, ContextHeldAcrossAResizeDrawsOnlyIntoTheNewSize) {
  // The live picture's thread holds the window's context while the owner
  // leaves full screen: the window, and its surface, shrink between two of
  // its frames. The next frame is drawn whole into what is left, never past it.
  HWND h = Popup(0, 0, 400, 300, WS_VISIBLE, "main");
  HDC dc = 0;
  std::thread([&] { dc = GetDC(h); }).join();
  std::vector<std::uint8_t> frame(400 * 300 * 3, 0x80);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 400;
  bmi.bmiHeader.biHeight = 300;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  auto draw = [&] {
    std::thread([&] {
      StretchDIBits(dc, 0, 0, 400, 300, 0, 0, 400, 300, frame.data(), &bmi, DIB_RGB_COLORS,
                    SRCCOPY);
    }).join();
  };
  draw();
  SetWindowPos(h, 0, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  draw();
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_LE(box.right, 120);
  EXPECT_LE(box.bottom, 90);
  EXPECT_EQ(desk.Pixel(h, 119, 89), RGB(0x80, 0x80, 0x80));
  std::thread([&] { ReleaseDC(h, dc); }).join();
}

TEST_F(UserTest, PostsFromManyThreadsAllArrive) {
  UiThread ui;
  HWND h = 0;
  ui.Run([&] { h = Popup(0, 0, 10, 10, 0); });
  std::atomic<int> got{0};
  rec().ignored.insert(WM_USER);
  rec().On(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) ++got;
    return std::nullopt;
  });
  std::vector<HANDLE> threads;
  for (int t = 0; t < 4; ++t)
    threads.push_back(CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          HWND target = *static_cast<HWND*>(p);
          for (int i = 0; i < 500; ++i) {
            PostMessage(target, WM_USER, 0, 0);
            if (i % 50 == 0) SendMessage(target, WM_NULL, 0, 0);
          }
          return 0;
        },
        &h, 0, nullptr));
  for (HANDLE t : threads) {
    WaitForSingleObject(t, 20000);
    CloseHandle(t);
  }
  desk.WaitIdle();
  EXPECT_EQ(got, 2000);
  rec().ignored.erase(WM_USER);
}

}  // namespace
}  // namespace usertest
