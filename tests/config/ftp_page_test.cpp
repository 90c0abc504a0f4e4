// The "FTP" page against the emulated device: texts that do not fit their
// fields, the port rules as typed and as loaded, leaving the page.
#include "config/ftp_page.h"

#include <cstring>

#include "sheet_fixture.h"

namespace {

using namespace w32;

class FtpPageTest : public config_test::SheetFixture {};

TEST_F(FtpPageTest, FieldsPortRulesAndLeaving) {
  Connect("652M");
  Patch("FTP", [](auto& f) {
    std::memset(f.data() + 4, 'S', 32);  // 32 characters: no room for its end
    std::memset(f.data() + 36, 0, 16);
    std::strcpy(reinterpret_cast<char*>(f.data() + 36), "uploader");
    std::memset(f.data() + 68, 0, 32);
    std::strcpy(reinterpret_cast<char*>(f.data() + 68), "/pictures");
    f[100] = 0x15;
    f[101] = 0;  // 21
  });
  Open();
  HWND page = ShowPage(FTPPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  EXPECT_EQ(Text(page, 1283), "");
  EXPECT_EQ(Text(page, 1040), "uploader");
  EXPECT_EQ(Text(page, 1285), "/pictures");
  EXPECT_EQ(Text(page, 1042), "21");
  EXPECT_FALSE(desk_.Visible(Item(page, 1275)));
  testkit::MessageBoxRecorder boxes;
  struct Case {
    const char* typed;
    const char* shown;
    bool wrong;
  };
  for (const Case& c :
       {Case{"0", "21", true}, Case{"65536", "21", true}, Case{"4294967376", "21", true},
        Case{"65535", "65535", false}, Case{"2a1", "21", false}}) {
    const size_t before = boxes.Count();
    // Pasted: typed digit by digit a long number is refused on its way.
    PasteInto(Item(page, 1042), c.typed);
    EXPECT_EQ(Text(page, 1042), c.shown) << c.typed;
    EXPECT_EQ(boxes.Count() > before, c.wrong) << c.typed;
  }
  EXPECT_EQ(boxes.At(0).text, "Port number is wrong");
  // The edits take no more than their fields hold.
  TypeInto(Item(page, 1040), std::string(20, 'u'));
  EXPECT_EQ(Text(page, 1040), std::string(15, 'u'));
  TypeInto(Item(page, 1283), std::string(40, 's'));
  EXPECT_EQ(Text(page, 1283), std::string(31, 's'));
  // An emptied port keeps the operator on the page.
  TypeInto(Item(page, 1042), "");
  EXPECT_EQ(ShowPage(AccountPropertyPage::IDD), page);
  EXPECT_EQ(boxes.Texts().back(), "You should type the port number");
}

TEST_F(FtpPageTest, DevicePortZeroIsWrongOnOpening) {
  Connect("626M");
  Patch("FTP", [](auto& f) { f[100] = f[101] = 0; });
  Open();
  testkit::MessageBoxRecorder boxes;
  HWND page = ShowPage(FTPPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Port number is wrong"});
  EXPECT_EQ(Text(page, 1042), "21");
}

}  // namespace
