// Fonts and text: metrics, placement, extents, colour, background modes,
// alignment and DrawText formatting. Glyphs are antialiased, so the tests
// look at where ink lies rather than at single pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "afx/gdi.h"
#include "gdi_fixture.h"

namespace {

using namespace w32;  // NOLINT
using gdi_test::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The bounding box of every pixel that is not `bg` (empty rect when none).
RECT Ink(const Canvas& c, COLORREF bg = kWhite) {
  RECT r{c.w(), c.h(), -1, -1};
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (c.At(x, y) != bg) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  if (r.right < 0) return RECT{};
  return r;
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    arial_ = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                         CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    ASSERT_NE(arial_, 0u);
  }
  void TearDown() override { DeleteObject(arial_); }
  HFONT arial_ = 0;
};

TEST_F(Text, MetricsOfAnEmHeightAndACellHeight) {
  Canvas c(4, 4);
  SelectObject(c.dc(), arial_);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(c.dc(), &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);  // -12 asks for a 12-pixel em
  EXPECT_GE(tm.tmHeight, 13);
  EXPECT_LE(tm.tmHeight, 15);
  EXPECT_GT(tm.tmAveCharWidth, 3);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  HFONT cell = CreateFontA(20, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(c.dc(), cell);
  ASSERT_TRUE(GetTextMetricsA(c.dc(), &tm));
  EXPECT_GE(tm.tmHeight, 19);  // positive heights give the cell
  EXPECT_LE(tm.tmHeight, 21);
  EXPECT_EQ(tm.tmItalic, 1);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(cell);
  // The stock fonts resolve too.
  for (int stock : {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_FIXED_FONT}) {
    SelectObject(c.dc(), GetStockObject(stock));
    EXPECT_TRUE(GetTextMetricsA(c.dc(), &tm)) << stock;
    EXPECT_GT(tm.tmHeight, 8) << stock;
  }
}

TEST_F(Text, TextOutPlacesInkInsideItsCell) {
  Canvas c(120, 40);
  SelectObject(c.dc(), arial_);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), RGB(0, 20, 255));
  SIZE ext;
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc(), "Hello 1.0", 9, &ext));
  ASSERT_TRUE(TextOutA(c.dc(), 10, 5, "Hello 1.0", 9));
  RECT ink = Ink(c);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.left, 12);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.right, 10 + ext.cx);
  EXPECT_GT(ink.right, 10 + ext.cx - 4);
  EXPECT_LE(ink.bottom, 5 + ext.cy);
  // Fully covered pixels take the text colour exactly.
  EXPECT_GT(c.Count(RGB(0, 20, 255)), 5);
  // Wider text for more characters, and bold is wider than normal.
  SIZE one, normal, bold;
  GetTextExtentPoint32A(c.dc(), "Hello", 5, &one);
  EXPECT_LT(one.cx, ext.cx);
  HFONT n = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT b = CreateFontA(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(c.dc(), n);
  GetTextExtentPoint32A(c.dc(), "Hello world", 11, &normal);
  SelectObject(c.dc(), b);
  GetTextExtentPoint32A(c.dc(), "Hello world", 11, &bold);
  EXPECT_GT(bold.cx, normal.cx);
  SelectObject(c.dc(), arial_);
  DeleteObject(n);
  DeleteObject(b);
}

// Control characters are not glyphs: a line break (or a tab, or another
// control character) in text drawn on one line shows nothing and takes no
// room, so the text reads as if it were not there, never with a box.
TEST_F(Text, ControlCharactersOnOneLineDrawNothing) {
  struct Case {
    const char* with;
    const char* without;
  } cases[] = {
      {"Wait!!\nApplication", "Wait!!Application"},
      {"A\r\nB", "AB"},
      {"tab\there", "tabhere"},
      {"x\x01\x1f\x7fy", "xy"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.with);
    const int n = static_cast<int>(std::strlen(k.with)),
              m = static_cast<int>(std::strlen(k.without));
    auto draw = [&](Canvas& c, const char* text, int count, int how) {
      SelectObject(c.dc(), arial_);
      SetBkMode(c.dc(), TRANSPARENT);
      SetTextColor(c.dc(), RGB(0, 0, 0));
      RECT r{2, 2, 240, 30};
      if (how == 0) TextOutA(c.dc(), 2, 2, text, count);
      if (how == 1) ExtTextOutA(c.dc(), 2, 2, 0, nullptr, text, static_cast<UINT>(count), nullptr);
      if (how == 2) DrawTextA(c.dc(), text, count, &r, DT_SINGLELINE | DT_NOPREFIX);
    };
    for (int how = 0; how < 3; ++how) {
      Canvas a(240, 30), b(240, 30);
      draw(a, k.with, n, how);
      draw(b, k.without, m, how);
      EXPECT_EQ(a.Mask(RGB(255, 255, 255)), b.Mask(RGB(255, 255, 255))) << "call " << how;
    }
    Canvas c(4, 4);
    SelectObject(c.dc(), arial_);
    SIZE with, without;
    GetTextExtentPoint32A(c.dc(), k.with, n, &with);
    GetTextExtentPoint32A(c.dc(), k.without, m, &without);
    EXPECT_EQ(with.cx, without.cx);
  }
}

TEST_F(Text, OpaqueBackgroundFillsTheCell) {
  Canvas c(80, 30);
  SelectObject(c.dc(), arial_);
  SetBkColor(c.dc(), RGB(255, 0, 0));
  EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
  TextOutA(c.dc(), 4, 6, "Wi", 2);
  SIZE ext;
  GetTextExtentPoint32A(c.dc(), "Wi", 2, &ext);
  EXPECT_EQ(CRect(Ink(c)), CRect(4, 6, 4 + ext.cx, 6 + ext.cy));
  EXPECT_EQ(c.At(4, 6), RGB(255, 0, 0));
  EXPECT_EQ(c.At(4 + ext.cx - 1, 6 + ext.cy - 1), RGB(255, 0, 0));
}

TEST_F(Text, AlignmentAndCurrentPosition) {
  Canvas c(100, 40);
  SelectObject(c.dc(), arial_);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextAlign(c.dc(), TA_CENTER | TA_TOP);
  TextOutA(c.dc(), 50, 10, "MMMM", 4);
  RECT ink = Ink(c);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 50, 2);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc(), &tm);
  Canvas d(100, 40);
  SelectObject(d.dc(), arial_);
  SetBkMode(d.dc(), TRANSPARENT);
  SetTextAlign(d.dc(), TA_RIGHT | TA_BASELINE);
  TextOutA(d.dc(), 90, 30, "x", 1);
  ink = Ink(d);
  EXPECT_LE(ink.right, 90);
  EXPECT_EQ(ink.bottom, 30);  // 'x' sits on the baseline
  SetTextAlign(d.dc(), TA_UPDATECP);
  MoveToEx(d.dc(), 5, 0, nullptr);
  SIZE ext;
  GetTextExtentPoint32A(d.dc(), "ab", 2, &ext);
  TextOutA(d.dc(), 0, 0, "ab", 2);
  POINT cur;
  GetCurrentPositionEx(d.dc(), &cur);
  EXPECT_EQ(cur.x, 5 + ext.cx);
}

TEST_F(Text, DrawTextFormats) {
  Canvas c(200, 40);
  SelectObject(c.dc(), arial_);
  SetBkMode(c.dc(), TRANSPARENT);
  RECT rc{20, 5, 180, 35};
  int h =
      DrawTextA(c.dc(), "Centred", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_GT(h, 0);
  RECT ink = Ink(c);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, 3);

  // Measuring: "&&" shows one "&", "&x" underlines x, DT_NOPREFIX shows both.
  SIZE amp, plain, raw;
  GetTextExtentPoint32A(c.dc(), "A&B", 3, &amp);
  GetTextExtentPoint32A(c.dc(), "Save", 4, &plain);
  GetTextExtentPoint32A(c.dc(), "&Save", 5, &raw);
  RECT m{0, 0, 0, 0};
  DrawTextA(c.dc(), "A&&B", -1, &m, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(m.right, amp.cx);
  m = {0, 0, 0, 0};
  DrawTextA(c.dc(), "&Save", -1, &m, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(m.right, plain.cx);
  m = {0, 0, 0, 0};
  DrawTextA(c.dc(), "&Save", -1, &m, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(m.right, raw.cx);

  // A caption too long for its band ends in an ellipsis and stays inside.
  Canvas e(200, 20);
  SelectObject(e.dc(), arial_);
  SetBkMode(e.dc(), TRANSPARENT);
  RECT band{2, 0, 60, 20};
  DrawTextA(e.dc(), "A very long caption text", -1, &band,
            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  ink = Ink(e);
  EXPECT_LE(ink.right, 60);
  EXPECT_GT(ink.right, 45);
  // Word breaks wrap onto further lines.
  RECT wrap{0, 0, 60, 0};
  TEXTMETRICA tm;
  GetTextMetricsA(e.dc(), &tm);
  int height = DrawTextA(e.dc(), "one two three four", -1, &wrap, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(height, 2 * tm.tmHeight);
  EXPECT_LE(wrap.right, 60);
}

TEST_F(Text, FacesAndSizes) {
  Canvas c(4, 4);
  auto extent = [&](HFONT f, const char* s) {
    HGDIOBJ old = SelectObject(c.dc(), f);
    SIZE size;
    GetTextExtentPoint32A(c.dc(), s, static_cast<int>(std::strlen(s)), &size);
    SelectObject(c.dc(), old);
    return size;
  };
  const char* sample = "FR:25.00 fps DR:3906 kbps";
  // "Arial" is drawn with a face of the same metrics; the classic faces differ.
  HFONT liberation =
      CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
  HFONT times = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
  HFONT courier = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
  EXPECT_EQ(CSize(extent(arial_, sample)), extent(liberation, sample));
  EXPECT_NE(extent(arial_, sample).cx, extent(times, sample).cx);
  EXPECT_EQ(extent(courier, "iiii").cx, extent(courier, "MMMM").cx);  // fixed pitch
  // Points at 96 dots per inch: 9 points are a 12-pixel em.
  CFont points;
  ASSERT_TRUE(points.CreatePointFont(90, "Arial"));
  EXPECT_EQ(CSize(extent(points, sample)), extent(arial_, sample));
  // Absurd sizes are held to a size that can still be drawn.
  HFONT huge = CreateFontA(INT_MIN, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(c.dc(), huge);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(c.dc(), &tm));
  EXPECT_GT(tm.tmHeight, 1000);
  EXPECT_LT(tm.tmHeight, 4000);
  EXPECT_TRUE(TextOutA(c.dc(), 0, 0, "W", 1));
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  for (HFONT f : {liberation, times, courier, huge}) DeleteObject(f);
}

TEST_F(Text, ExtTextOutRectangles) {
  Canvas c(40, 20);
  SelectObject(c.dc(), arial_);
  SetBkColor(c.dc(), RGB(0, 0, 255));
  // An opaque rectangle given corner to corner in either order fills the same pixels.
  RECT inverted{30, 15, 10, 5};
  ASSERT_TRUE(ExtTextOutA(c.dc(), 0, 0, ETO_OPAQUE, &inverted, nullptr, 0, nullptr));
  EXPECT_EQ(CRect(Ink(c)), CRect(10, 5, 30, 15));
  // The framework's 3-D frame passes negative extents.
  Canvas f(8, 6);
  CDC* dc = CDC::FromHandle(f.dc());
  dc->Draw3dRect(1, 1, 6, 4, RGB(255, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(f.Mask(RGB(255, 0, 0)), (std::vector<std::string>{"........", ".#####..", ".#......",
                                                              ".#......", "........", "........"}));
  EXPECT_EQ(f.Mask(RGB(0, 255, 0)), (std::vector<std::string>{"........", "......#.", "......#.",
                                                              "......#.", ".######.", "........"}));
  // Clipped text stays inside its rectangle; unclipped text runs past it.
  Canvas t(80, 20);
  SelectObject(t.dc(), arial_);
  SetBkMode(t.dc(), TRANSPARENT);
  RECT box{5, 2, 25, 18};
  ExtTextOutA(t.dc(), 5, 2, ETO_CLIPPED, &box, "WWWWWW", 6, nullptr);
  EXPECT_LE(Ink(t).right, 25);
  t.Clear(kWhite);
  ExtTextOutA(t.dc(), 5, 2, 0, &box, "WWWWWW", 6, nullptr);
  EXPECT_GT(Ink(t).right, 25);
  // Given advances place each character.
  t.Clear(kWhite);
  const INT dx[] = {30, 30};
  ExtTextOutA(t.dc(), 0, 2, 0, nullptr, "ll", 2, dx);
  RECT ink = Ink(t);
  EXPECT_GE(ink.right - ink.left, 30);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  SelectObject(t.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(Text, ClippedAndUnderlined) {
  Canvas c(60, 30);
  HFONT u = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 1, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(c.dc(), u);
  SetBkMode(c.dc(), TRANSPARENT);
  IntersectClipRect(c.dc(), 0, 0, 20, 30);
  TextOutA(c.dc(), 2, 2, "underlined", 10);
  RECT ink = Ink(c);
  EXPECT_LE(ink.right, 20);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc(), &tm);
  // The underline is a solid run below the baseline.
  int y = 2 + tm.tmAscent;
  bool found = false;
  for (int row = y; row < 2 + tm.tmHeight && !found; ++row) {
    int run = 0;
    for (int x = 2; x < 20; ++x) run = c.At(x, row) == RGB(0, 0, 0) ? run + 1 : 0;
    found = run >= 10;
  }
  EXPECT_TRUE(found);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(u);
}

}  // namespace
