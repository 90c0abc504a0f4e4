// The "Mail" page against the emulated device: recipients in stored and
// displayed form, the sender's length by model and firmware, the edit
// dialog's refusal of addresses the device cannot store.
#include "config/mail_page.h"

#include <cstring>

#include "sheet_fixture.h"

namespace {

using namespace w32;

class MailPageTest : public config_test::SheetFixture {
 protected:
  // Runs ADD or EDIT: the dialog, the typed address, OK.
  void RunEditDialog(HWND button, const std::string& address, bool expectClosed = true) {
    desk_.Click(button);
    HWND dlg = desk_.WaitFor("#32770", "Mail Account Edit");
    ASSERT_NE(dlg, 0u);
    desk_.WaitIdle();
    TypeInto(GetDlgItem(dlg, 1040), address);
    desk_.Click(GetDlgItem(dlg, IDOK));
    desk_.WaitIdle();
    EXPECT_EQ(IsWindow(dlg) == FALSE, expectClosed);
    if (!expectClosed) {
      desk_.Click(GetDlgItem(dlg, IDCANCEL));
      desk_.WaitIdle();
    }
  }
};

TEST(MailAddressForms, StoredAndDisplayed) {
  struct Case {
    const char* text;
    int mode;
    const char* result;
  };
  for (const Case& c :
       {Case{"operator@example.com", 0, "operator <operator@example.com>"}, Case{"abc", 0, "<abc>"},
        Case{"@abc", 0, "<@abc>"},
        Case{"operator <operator@example.com>", 1, "operator@example.com"},
        Case{"plain@example.com", 1, "plain@example.com"}, Case{"a>b<", 1, "a>b<"}}) {
    EXPECT_EQ(std::string(MailPropertyPage::FormatMailAddress(c.text, c.mode)), c.result) << c.text;
  }
  // The name part is copied within its bound.
  const std::string longName(60, 'n');
  EXPECT_EQ(MailPropertyPage::FormatMailAddress((longName + "@x").c_str(), 0).GetLength(),
            49 + 2 + 62 + 1);
}

TEST_F(MailPageTest, RecipientsAddEditAndLimits) {
  Connect("626M", "1027");
  Patch("SMTP", [](auto& s) {
    std::memset(s.data() + 136, 0, 192);
    std::strcpy(reinterpret_cast<char*>(s.data() + 136), "operator <operator@example.com>");
    std::strcpy(reinterpret_cast<char*>(s.data() + 184), "plain@example.com");
  });
  Open();
  HWND page = ShowPage(MailPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  HWND list = Item(page, 1267);
  EXPECT_EQ(Rows(list, 1), (std::vector<std::vector<std::string>>{{"operator@example.com"},
                                                                  {"plain@example.com"}}));
  testkit::MessageBoxRecorder boxes;
  RunEditDialog(Item(page, 1118), "abc");
  RunEditDialog(Item(page, 1118), "d@e.org");
  EXPECT_EQ(Rows(list, 1).size(), 4u);
  EXPECT_EQ(Sheet()->m_MailPage.m_bRecipientCount, 4);
  EXPECT_EQ(Sheet()->m_MailPage.m_fRecipientsChanged, 1);
  desk_.Click(Item(page, 1118));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Max email account number is 4"});
  EXPECT_EQ(desk_.Find("#32770", "Mail Account Edit"), 0u);
  // An address whose stored form passes 47 characters is refused at OK.
  SelectRow(list, 2);
  RunEditDialog(Item(page, 1119), std::string(20, 'x') + "@" + std::string(20, 'y') + ".com",
                false);
  EXPECT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(Rows(list, 1)[2][0], "abc");
  RunEditDialog(Item(page, 1119), "new@example.com");
  EXPECT_EQ(Rows(list, 1)[2][0], "new@example.com");
  desk_.Click(Item(page, 1117));
  EXPECT_EQ(Rows(list, 1).size(), 3u);
  EXPECT_EQ(Sheet()->m_MailPage.m_bRecipientCount, 3);
  // Without a selection DELETE and EDIT only tell.
  SelectRow(list, -1);
  desk_.Click(Item(page, 1117));
  desk_.Click(Item(page, 1119));
  EXPECT_EQ(boxes.At(boxes.Count() - 1).text,
            "You should select a email address before press edit button");
  EXPECT_EQ(Rows(list, 1).size(), 3u);
  // Verify: "No" turns the user fields off.
  desk_.Click(Item(page, 1269));
  EXPECT_FALSE(desk_.Enabled(Item(page, 1042)));
  EXPECT_EQ(Sheet()->m_MailPage.m_bVerifyPassword, 0);
  desk_.Click(Item(page, 1268));
  EXPECT_TRUE(desk_.Enabled(Item(page, 1043)));
  EXPECT_EQ(Sheet()->m_MailPage.m_bVerifyPassword, 2);
}

TEST_F(MailPageTest, SenderLengthByModelAndFirmware) {
  struct Case {
    const char* model;
    const char* firmware;
    size_t kept;
  };
  const std::string sender = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";  // 46
  for (const Case& c :
       {Case{"626M", "1026", 15}, Case{"626M", "1027", 42}, Case{"652M", "1002", 15},
        Case{"652M", "1003", 30}, Case{"830T", "1003", 42}}) {
    Connect(c.model, c.firmware);
    Open();
    HWND page = ShowPage(MailPropertyPage::IDD);
    ASSERT_NE(page, 0u);
    TypeInto(Item(page, 1045), sender);
    EXPECT_EQ(Text(page, 1045), sender.substr(0, c.kept)) << c.model << " " << c.firmware;
    Close();
  }
}

TEST_F(MailPageTest, SenderJoinsItsContinuationOnlyAfterFifteen) {
  struct Case {
    const char* model;
    const char* smtpPart;
    const char* shown;
  };
  for (const Case& c : {Case{"626M", "sender@example.", "sender@example.com.invalid"},
                        Case{"626M", "sender@example", "sender@example"},
                        Case{"652M", "sender@example.", "sender@example.com.invalid"}}) {
    Connect(c.model, "1030");
    Patch("SMTP", [&](auto& s) {
      std::memset(s.data() + 72, 0, 16);
      std::strcpy(reinterpret_cast<char*>(s.data() + 72), c.smtpPart);
    });
    const char* more = "com.invalid";
    if (std::strcmp(c.model, "626M") == 0)
      Patch("SNTP", [&](auto& s) {
        std::memset(s.data() + 8, 0, 28);
        std::strcpy(reinterpret_cast<char*>(s.data() + 8), more);
      });
    else
      Patch("SYSTEM", [&](auto& s) {
        std::memset(s.data() + 4, 0, 16);
        std::strcpy(reinterpret_cast<char*>(s.data() + 4), more);
      });
    Open();
    HWND page = ShowPage(MailPropertyPage::IDD);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Text(page, 1045), c.shown) << c.smtpPart;
    Close();
  }
}

TEST_F(MailPageTest, AddedRecipientsReachTheDeviceInStoredForm) {
  Connect("652M");
  Patch("SMTP", [](auto& s) { std::memset(s.data() + 136, 0, 192); });
  Open();
  HWND page = ShowPage(MailPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  RunEditDialog(Item(page, 1118), "abc");
  RunEditDialog(Item(page, 1118), "operator@example.com");
  device_->ClearRequestLog();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"SMTP"});
  const auto smtp = device_->Block("SMTP");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(smtp.data() + 136)), "<abc>");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(smtp.data() + 184)),
            "operator <operator@example.com>");
  EXPECT_EQ(smtp[232], 0);
}

}  // namespace
