// The flat button through the test kit: border pixels by look and hover,
// state colours, set-up results, image placement, double clicks and the
// drop-down menu.
#include "config/flat_button.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../window_thread_calls.h"
#include "w32/controls.h"
#include "w32/shell.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_user.h"

namespace {

using namespace w32;

constexpr int kId = 8585;
constexpr COLORREF kOut = RGB(10, 20, 30), kIn = RGB(40, 50, 60);

// The owner: counts the button's clicks and the commands it receives, and
// makes the test's set-up calls on its own thread (the button paints there).
class Host : public testsupport::RunsCallsOnItsThread<CWnd> {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kId && HIWORD(wParam) == BN_CLICKED) ++clicks;
    if (lParam == 0) commands.push_back(LOWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
  int clicks = 0;
  std::vector<UINT> commands;
};

class FlatButtonTest : public ::testing::Test {
 protected:
  // The host and its button live on a thread of their own whose loop
  // pre-translates messages, as the program's does.
  void SetUp() override {
    ui_ = std::make_unique<testkit::UiThread>([this] {
      if (!host_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Host", WS_POPUP | WS_VISIBLE, 100,
                          100, 200, 100, 0, 0))
        return INT_PTR(-1);
      if (!button_.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 60, 50), &host_,
                          kId))
        return INT_PTR(-1);
      button_.SetStateColor(CFlatButton::kBkOut, kOut);
      button_.SetStateColor(CFlatButton::kBkIn, kIn);
      MSG msg;
      while (host_.m_hWnd != 0 && GetMessage(&msg, 0, 0, 0) > 0) {
        if (AfxPreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      return INT_PTR(0);
    });
    ASSERT_NE(desk_.WaitFor("", "Host"), 0u);
    desk_.WaitIdle();
  }
  void TearDown() override {
    if (host_.m_hWnd) PostMessage(host_.m_hWnd, WM_CLOSE, 0, 0);
    ui_->Join();
  }
  // Runs `fn` on the button's thread and returns when it is done.
  void OnUi(std::function<void()> fn) {
    testsupport::CallOnWindowThread(host_.m_hWnd, std::move(fn));
  }
  COLORREF At(int x, int y) {
    desk_.WaitIdle();
    return desk_.Pixel(button_.m_hWnd, x, y);
  }
  POINT Inside() const { return {100 + 30, 100 + 30}; }
  POINT Outside() const { return {100 + 150, 100 + 80}; }

  testkit::Desktop desk_;
  Host host_;
  CFlatButton button_;
  std::unique_ptr<testkit::UiThread> ui_;
};

TEST_F(FlatButtonTest, BorderByLookAndHover) {
  const COLORREF light = GetSysColor(COLOR_BTNHILIGHT) & 0xFFFFFF;
  EXPECT_EQ(button_.GetStyle() & 0x1F, static_cast<DWORD>(BS_OWNERDRAW));
  desk_.MoveTo(Outside());
  OnUi([&] { button_.Invalidate(); });
  EXPECT_EQ(At(0, 0), kOut);  // flat: no border at rest
  desk_.MoveTo(Inside());
  EXPECT_EQ(At(0, 0), light);
  EXPECT_EQ(At(10, 10), kIn);
  OnUi([&] { button_.SetBorderShown(FALSE); });
  EXPECT_EQ(At(0, 0), kIn);
  desk_.MoveTo(Outside());
  OnUi([&] { button_.SetFlatLook(FALSE); });
  EXPECT_EQ(At(0, 0), light);  // not flat: always
  EXPECT_EQ(At(10, 10), kOut);
}

TEST_F(FlatButtonTest, StateColoursAndSetUpResults) {
  OnUi([&] {
    button_.SetStateColor(CFlatButton::kBkFocus, RGB(200, 100, 50));
    EXPECT_EQ(button_.ShadeStateColor(CFlatButton::kBkFocus, 100), CFlatButton::kOk);
    COLORREF c = 0;
    button_.GetStateColor(CFlatButton::kBkFocus, &c);
    EXPECT_EQ(c, RGB(255, 155, 105));
    button_.ShadeStateColor(CFlatButton::kBkFocus, -255);
    button_.GetStateColor(CFlatButton::kBkFocus, &c);
    EXPECT_EQ(c, RGB(150, 50, 0));
    EXPECT_EQ(button_.SetBitmapPair(HBITMAP(0x7fff1234), 0), CFlatButton::kInvalidResource);
    EXPECT_EQ(button_.SetIconPair(HICON(0x7fff1234)), CFlatButton::kInvalidResource);
    EXPECT_EQ(button_.SetStateColor(6, 0), CFlatButton::kInvalidIndex);
    EXPECT_EQ(button_.SetContentAlign(4), CFlatButton::kInvalidAlign);
    EXPECT_EQ(button_.ShadeStateColor(0, 256), CFlatButton::kBadParam);
    EXPECT_EQ(button_.SetBackgroundFrom(0), CFlatButton::kBadParam);
    EXPECT_EQ(button_.SetPressShift(2), CFlatButton::kInvalidPressedStyle);
    EXPECT_EQ(button_.AttachMenu(999, &host_), CFlatButton::kInvalidResource);
  });
}

TEST_F(FlatButtonTest, ImageWithoutCaptionIsCentred) {
  HDC screen = GetDC(0);
  HBITMAP red = CreateCompatibleBitmap(screen, 8, 6);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, red);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 8, 6};
  FillRect(mem, &all, brush);
  SetPixel(mem, 0, 0, RGB(0, 255, 0));  // transparent corner
  SelectObject(mem, old);
  DeleteObject(brush);
  DeleteDC(mem);
  ReleaseDC(0, screen);
  int pair = -1, align = -1;
  OnUi([&] {
    pair = button_.SetBitmapPair(red, RGB(0, 255, 0));
    align = button_.SetContentAlign(CFlatButton::kAlignVert);
  });
  DeleteObject(red);
  ASSERT_EQ(pair, CFlatButton::kOk);
  ASSERT_EQ(align, CFlatButton::kOk);
  // 40 x 30: the image at (16, 12) .. (24, 18).
  EXPECT_EQ(At(16, 12), kOut);  // its transparent corner
  EXPECT_EQ(At(17, 12), RGB(255, 0, 0));
  EXPECT_EQ(At(23, 17), RGB(255, 0, 0));
  EXPECT_EQ(At(24, 17), kOut);
  EXPECT_EQ(At(23, 18), kOut);
}

TEST_F(FlatButtonTest, DoubleClickIsTwoClicks) {
  desk_.DoubleClick(button_.m_hWnd, {10, 10});
  desk_.WaitIdle();
  EXPECT_EQ(host_.clicks, 2);
}

TEST_F(FlatButtonTest, MenuCommandReachesTheOwner) {
  RegisterMenuTemplate(9001, {{"Menu",
                               0,
                               MF_POPUP,
                               {{"First", 501, MF_STRING, {}},
                                {"", 0, MF_SEPARATOR, {}},
                                {"Second", 502, MF_STRING, {}}}}});
  int attached = -1;
  OnUi([&] { attached = button_.AttachMenu(9001, &host_); });
  ASSERT_EQ(attached, CFlatButton::kOk);
  desk_.Click(button_.m_hWnd);
  HWND popup = desk_.WaitFor("#32768");
  ASSERT_NE(popup, 0u);
  desk_.WaitIdle();
  EXPECT_TRUE(button_.m_bMenuOpen);
  desk_.Click(popup, {30, 2 + 18 + 8 + 5});  // "Second", below the separator
  desk_.WaitIdle();
  EXPECT_EQ(host_.commands, std::vector<UINT>{502});
  EXPECT_FALSE(button_.m_bMenuOpen);
  EXPECT_FALSE(IsWindow(popup));
}

TEST_F(FlatButtonTest, LinkIsOpenedByTheShell) {
  std::vector<std::string> opened;
  std::mutex lock;
  auto previous = proc::SetShellOpenHandler([&](const std::string& target) {
    std::lock_guard<std::mutex> g(lock);
    opened.push_back(target);
    return true;
  });
  OnUi([&] { button_.SetLinkTarget(("http://example.com/" + std::string(300, 'x')).c_str()); });
  desk_.Click(button_.m_hWnd);
  desk_.WaitIdle();
  proc::SetShellOpenHandler(previous);
  std::lock_guard<std::mutex> g(lock);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].size(), 259u);  // kept within its 260 bytes
  EXPECT_EQ(opened[0].substr(0, 19), "http://example.com/");
}

// A button that is not flat and has the focus: the black frame outside, the
// raised border inside it.
TEST_F(FlatButtonTest, FocusFrameAroundTheBorder) {
  OnUi([&] { button_.SetFlatLook(FALSE); });
  desk_.Click(button_.m_hWnd, {10, 10});
  desk_.MoveTo(Outside());
  ASSERT_EQ(GetFocus(), button_.m_hWnd);
  const COLORREF light = GetSysColor(COLOR_BTNHILIGHT) & 0xFFFFFF;
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW) & 0xFFFFFF;
  EXPECT_EQ(At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(At(39, 29), RGB(0, 0, 0));
  EXPECT_EQ(At(1, 1), light);
  EXPECT_EQ(At(38, 28), dark);
}

}  // namespace
