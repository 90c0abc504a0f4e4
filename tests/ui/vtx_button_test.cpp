// The skinned button through the test kit: each image is a file of one
// colour, so the pixels tell which image shows.
#include "ui/vtx_button.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_user.h"

namespace {

using namespace w32;

// A 24-bit bottom-up BMP of one colour.
std::string SolidBmp(int w, int h, COLORREF c) {
  const int row = (w * 3 + 3) & ~3;
  const std::uint32_t size = 54 + row * h;
  std::string f(size, '\0');
  auto put = [&](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  f[0] = 'B', f[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, w, 4), put(22, h, 4);
  put(26, 1, 2), put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int at = 54 + y * row + x * 3;
      f[at] = static_cast<char>(GetBValue(c));
      f[at + 1] = static_cast<char>(GetGValue(c));
      f[at + 2] = static_cast<char>(GetRValue(c));
    }
  return f;
}

constexpr COLORREF kFlat = RGB(10, 20, 30), kFocus = RGB(200, 10, 10), kSel = RGB(10, 200, 10);
constexpr COLORREF kN0 = RGB(1, 1, 100), kH0 = RGB(1, 100, 1), kN1 = RGB(100, 1, 1),
                   kH1 = RGB(100, 100, 1);

// A plain parent that keeps the commands its children send.
class Owner : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    return CWnd::OnCommand(wParam, lParam);
  }
  std::vector<std::pair<int, int>> commands;  // {id, code}
};

class VtxButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [name, c] : {std::pair{"flat", kFlat},
                           {"focus", kFocus},
                           {"sel", kSel},
                           {"n0", kN0},
                           {"h0", kH0},
                           {"n1", kN1},
                           {"h1", kH1}})
      drive_.Write(std::string("BMP/") + name + ".bmp", SolidBmp(34, 34, c));
    // The images lie in the program folder: the drive's root.
    fs::OverrideModuleFileName("C:\\vtx_button_test");
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "Skin", WS_POPUP | WS_VISIBLE, 100, 100,
                                 200, 100, 0, 0));
    ASSERT_TRUE(button_.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | BS_BITMAP,
                               CRect(20, 20, 54, 54), &parent_, 8444));
  }
  void TearDown() override { fs::OverrideModuleFileName(""); }
  COLORREF Shown() {
    testkit::PumpMessages();
    return desk_.Pixel(button_.m_hWnd, 17, 17);
  }
  POINT Inside() const { return {100 + 20 + 10, 100 + 20 + 10}; }
  // Far enough from Inside() that two clicks are not a double-click.
  POINT Inside2() const { return {100 + 20 + 25, 100 + 20 + 25}; }

  testkit::TempDrive drive_;
  testkit::Desktop desk_;
  Owner parent_;
  CVtxButton button_;
};

TEST_F(VtxButtonTest, HoverAndPressOfAThreeImageButton) {
  ASSERT_EQ(
      button_.LoadButtonBitmap("BMP\\flat.bmp", "BMP\\FOCUS.BMP", "BMP\\sel.bmp", VTX_HOVER_TOGGLE),
      1);
  button_.Invalidate();
  EXPECT_EQ(Shown(), kFlat);
  desk_.MoveTo(Inside());
  EXPECT_EQ(Shown(), kFocus);
  EXPECT_EQ(button_.m_bMouseOver, 1);
  desk_.MouseDown(Inside());
  EXPECT_EQ(Shown(), kSel);
  EXPECT_EQ(button_.m_bReleased, 0);
  // Released outside: up again, flat, and the leave comes once the button
  // no longer holds the pointer.
  desk_.MoveTo(POINT{5, 5});
  desk_.MouseUp(POINT{5, 5});
  EXPECT_EQ(Shown(), kFlat);
  EXPECT_EQ(button_.m_bReleased, 1);
  desk_.MoveTo(POINT{6, 6});
  testkit::PumpMessages();
  EXPECT_EQ(button_.m_bMouseOver, 0);
}

TEST_F(VtxButtonTest, PairKindsCycleOnClickOrOnlyBySetImageIndex) {
  const VtxImagePair pairs[] = {{"BMP\\n0.bmp", "BMP\\h0.bmp"}, {"BMP\\n1.bmp", "BMP\\h1.bmp"}};
  ASSERT_EQ(button_.LoadButtonBitmap(2, pairs, VTX_PAIR_CYCLE), 1);
  desk_.Click(Inside());
  testkit::PumpMessages();
  EXPECT_EQ(button_.m_wImageIndex, 1);
  EXPECT_EQ(button_.SetImageIndex(-1), 0);
  desk_.Click(Inside2());
  testkit::PumpMessages();
  EXPECT_EQ(button_.m_wImageIndex, 0);
  EXPECT_EQ(button_.SetImageIndex(-1), 1);
  EXPECT_EQ(button_.SetImageIndex(5), 1);  // out of range: unchanged, repainted
  EXPECT_EQ(button_.m_wImageIndex, 0);
  desk_.MoveTo(POINT{5, 5});
  testkit::PumpMessages();

  ASSERT_EQ(button_.LoadButtonBitmap(2, pairs, VTX_PAIR_SET), 1);
  desk_.Click(Inside());
  testkit::PumpMessages();
  EXPECT_EQ(button_.m_wImageIndex, 0);
  // A worker thread sets the image and paints through the window's context.
  std::thread([&] { EXPECT_EQ(button_.SetImageIndex(1), 1); }).join();
  EXPECT_EQ(Shown(), kN1);
}

// A click on the button of an inactive window activates the window and is a
// click; a second click at once on the same point is a double click, which
// neither clicks nor moves the image; a third is a click again.
TEST_F(VtxButtonTest, ClickOnAnInactiveWindowClicksAndADoubleClickDoesNot) {
  struct ManualClock {  // the two clicks fall within the double-click time
    ManualClock() { clock::UseManual(); }
    ~ManualClock() { clock::UseReal(); }
  } manual;
  const VtxImagePair pairs[] = {{"BMP\\n0.bmp", "BMP\\h0.bmp"}, {"BMP\\n1.bmp", "BMP\\h1.bmp"}};
  ASSERT_EQ(button_.LoadButtonBitmap(2, pairs, VTX_PAIR_CYCLE), 1);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "Other", WS_POPUP | WS_VISIBLE, 400, 100,
                             100, 100, 0, 0));
  other.SetActiveWindow();
  ASSERT_EQ(GetActiveWindow(), other.m_hWnd);
  using Commands = std::vector<std::pair<int, int>>;
  desk_.Click(Inside());
  EXPECT_EQ(GetActiveWindow(), parent_.m_hWnd);
  EXPECT_EQ(parent_.commands, (Commands{{8444, BN_CLICKED}}));
  EXPECT_EQ(button_.m_wImageIndex, 1);
  desk_.Click(Inside());
  EXPECT_EQ(parent_.commands, (Commands{{8444, BN_CLICKED}, {8444, BN_DOUBLECLICKED}}));
  EXPECT_EQ(button_.m_wImageIndex, 1);
  desk_.Click(Inside());
  EXPECT_EQ(parent_.commands.back(), (std::pair{8444, int(BN_CLICKED)}));
  EXPECT_EQ(button_.m_wImageIndex, 0);
  other.DestroyWindow();
}

TEST_F(VtxButtonTest, FailedLoadsKeepWhatLoadedAndTheKind) {
  ASSERT_EQ(button_.LoadButtonBitmap("BMP\\flat.bmp", VTX_SINGLE), 1);
  EXPECT_EQ(button_.LoadButtonBitmap("BMP\\flat.bmp", "BMP\\none.bmp", "BMP\\sel.bmp", VTX_HOVER),
            0);
  EXPECT_NE(button_.m_hFlatBitmap, 0u);
  EXPECT_EQ(button_.m_hFocusBitmap, 0u);
  EXPECT_EQ(button_.m_hSelectedBitmap, 0u);
  EXPECT_EQ(button_.m_wButtonKind, VTX_SINGLE);
  const VtxImagePair pairs[] = {{"BMP\\n0.bmp", "BMP\\h0.bmp"}, {"BMP\\n1.bmp", "BMP\\x.bmp"}};
  EXPECT_EQ(button_.LoadButtonBitmap(2, pairs, VTX_PAIR_CYCLE), 0);
  EXPECT_EQ(button_.m_wImageCount, 2);
  EXPECT_NE(button_.m_phNormalBitmaps[1], 0u);
  EXPECT_EQ(button_.m_phHoverBitmaps[1], 0u);
  EXPECT_EQ(button_.m_wButtonKind, VTX_SINGLE);
  EXPECT_EQ(CVtxButton().SetImageIndex(0), -1);
}

}  // namespace
