// The "Peripheral" page against the emulated 652M: baud and model choices
// from the PERI block, IDs refused outside 0..255 when the page is left.
#include "config/peripheral_page.h"

#include <cstring>

#include "sheet_fixture.h"

namespace {

using namespace w32;

class PeripheralPageTest : public config_test::SheetFixture {
 protected:
  std::string ComboText(HWND page, int id) { return Text(page, id); }
};

TEST_F(PeripheralPageTest, ChoicesFromTheBlockAndIdRange) {
  Connect("652M");
  Patch("PERI", [](auto& p) {
    p[2] = 25;
    p[3] = 12;  // not in the code table
    const uint32_t odd = 14400, fast = 57600;
    std::memcpy(p.data() + 4, &odd, 4);
    std::memcpy(p.data() + 8, &fast, 4);
    p[12] = 7;
    p[13] = 255;
  });
  Open();
  HWND page = ShowPage(CPeripheralPage::IDD);
  ASSERT_NE(page, 0u);
  EXPECT_EQ(ComboText(page, 1301), "2400");
  EXPECT_EQ(ComboText(page, 1304), "57600");
  EXPECT_EQ(ComboText(page, 1302), "PTZ(P-D)");
  EXPECT_EQ(ComboText(page, 1303), "CAMERA");
  EXPECT_EQ(Text(page, 1040), "7");
  EXPECT_EQ(Text(page, 1041), "255");
  // An ID of 300 is refused when the page is left: the page stays.
  testkit::MessageBoxRecorder boxes;
  TypeInto(Item(page, 1040), "300");
  EXPECT_EQ(ShowPage(AccountPropertyPage::IDD), page);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.At(0).text.find("255"), std::string::npos) << boxes.At(0).text;
  TypeInto(Item(page, 1040), "30");
  EXPECT_NE(ShowPage(AccountPropertyPage::IDD), page);
  EXPECT_EQ(Sheet()->m_PeripheralPage.m_iDeviceId1, 30);
  EXPECT_EQ(Sheet()->m_PeripheralPage.m_iBaudRate1, 0);
  EXPECT_EQ(Sheet()->m_PeripheralPage.m_iModel1, 10);
}

TEST_F(PeripheralPageTest, UntouchedOddBaudRateStays) {
  Connect("652M");
  Patch("PERI", [](auto& p) {
    const uint32_t odd = 14400;
    std::memcpy(p.data() + 4, &odd, 4);
  });
  Open();
  ASSERT_NE(ShowPage(CPeripheralPage::IDD), 0u);
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  const auto peri = device_->Block("PERI");
  uint32_t rate;
  std::memcpy(&rate, peri.data() + 4, 4);
  EXPECT_EQ(rate, 14400u);
}

// Every label shows whole beside its control: none reaches into a list or
// an edit (one over the rate list hid the rate's first digit).
TEST_F(PeripheralPageTest, LabelsStayClearOfTheirControls) {
  Connect("652M");
  Open();
  HWND page = ShowPage(CPeripheralPage::IDD);
  ASSERT_NE(page, 0u);
  for (int label : {1327, 1329, 1332, 1328, 1330, 1331}) {
    const RECT l = desk_.WindowRect(Item(page, label));
    for (int control : {1301, 1302, 1303, 1304, 1040, 1041}) {
      const RECT c = desk_.WindowRect(Item(page, control));
      RECT both{};
      EXPECT_FALSE(IntersectRect(&both, &l, &c)) << label << " over " << control;
    }
    HWND h = Item(page, label);
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(h, WM_GETFONT, 0, 0)));
    const std::string text = desk_.Text(h);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    EXPECT_LE(size.cx, l.right - l.left) << text;
  }
}

}  // namespace
