// The "Account" page against the emulated device: rows from the SECURE
// slots, the maximum-users rules, adding, editing and deleting, the blank
// removal of the account fields.
#include "config/account_page.h"

#include <cstring>

#include "sheet_fixture.h"

namespace {

using namespace w32;

class AccountPageTest : public config_test::SheetFixture {
 protected:
  static void PutName(std::vector<uint8_t>& s, int slot, const char* name, const char* password,
                      uint8_t level, uint32_t life) {
    std::memset(s.data() + 8 + 16 * slot, 0, 16);
    std::memset(s.data() + 88 + 16 * slot, 0, 16);
    std::memcpy(s.data() + 8 + 16 * slot, name, std::strlen(name));
    std::memcpy(s.data() + 88 + 16 * slot, password, std::strlen(password));
    s[168 + slot] = level;
    std::memcpy(s.data() + 176 + 4 * slot, &life, 4);
  }
  static void ClearSlots(std::vector<uint8_t>& s) { std::memset(s.data() + 8, 0, 160); }
  int ComboSel(HWND page, int id) {
    return static_cast<int>(SendMessage(Item(page, id), CB_GETCURSEL, 0, 0));
  }
};

TEST_F(AccountPageTest, RowsFromSlotsAndMaximumUsers) {
  struct Case {
    uint8_t maxByte;
    const char* message;
    const char* shown;
  };
  for (const Case& c : {Case{0, "Max user should be 1 ~ 5", "3"},
                        Case{9, "Max user should be 1 ~ 5", "5"}, Case{3, nullptr, "3"}}) {
    Connect("652M");
    Patch("SECURE", [&](auto& s) {
      ClearSlots(s);
      PutName(s, 0, "admin", "admin", 30, 0xFFFFFFFF);
      PutName(s, 2, "guest", "g", 0, 30);
      PutName(s, 4, "night", "n", 20, 1440);
      s[2] = c.maxByte;
    });
    Open();
    testkit::MessageBoxRecorder boxes;
    HWND page = ShowPage(AccountPropertyPage::IDD);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Rows(Item(page, 1284), 3),
              (std::vector<std::vector<std::string>>{{"admin", "SUPERVISOR", "INFINITY"},
                                                     {"guest", "GUEST", "30 MIN"},
                                                     {"night", "HIGH USER", "1 DAY"}}));
    EXPECT_EQ(std::string(app_.UserAccount[2].strUserName), "night");
    EXPECT_FALSE(app_.UserAccount[3].dwUsed);
    EXPECT_EQ(Text(page, 1040), c.shown);
    EXPECT_EQ(boxes.Texts(),
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_FALSE(desk_.Visible(Item(page, 1041)));
    if (c.maxByte == 3) {
      // Three of three: no room for another account.
      desk_.Click(Item(page, 1285));
      EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Add the account is failed"});
      EXPECT_FALSE(desk_.Visible(Item(page, 1041)));
    }
    Close();
  }
}

TEST_F(AccountPageTest, AddEditDeleteAndBlankRemoval) {
  Connect("626M");
  Patch("SECURE", [&](auto& s) {
    ClearSlots(s);
    PutName(s, 0, "ADMIN", "admin", 30, 0xFFFFFFFF);
    PutName(s, 1, "guest", "g", 0, 30);
    s[2] = 5;
  });
  Open();
  HWND page = ShowPage(AccountPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  HWND list = Item(page, 1284);
  testkit::MessageBoxRecorder boxes;
  // The logged-in account ("admin") cannot be deleted, whatever its case.
  SelectRow(list, 0);
  desk_.Click(Item(page, 1286));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                               "This account is that you login right now.It couldn't be delete"});
  // Editing preselects the nearest choices: 30 minutes is no choice.
  SelectRow(list, 1);
  desk_.Click(Item(page, 1287));
  EXPECT_TRUE(desk_.Visible(Item(page, 1041)));
  EXPECT_FALSE(desk_.Enabled(GetDlgItem(sheet_, MySystemDialog::kApplyId)));
  EXPECT_EQ(ComboSel(page, 1291), 5);
  EXPECT_EQ(ComboSel(page, 1294), 3);
  EXPECT_EQ(Text(page, 1041), "guest");
  // Blanks are taken out as they are typed; the fields hold 15 characters.
  TypeInto(Item(page, 1041), "a b");
  EXPECT_EQ(Text(page, 1041), "ab");
  DWORD start = 0, end = 0;
  SendMessage(Item(page, 1041), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
              reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);
  TypeInto(Item(page, 1042), "0123456789abcdefghij");
  EXPECT_EQ(Text(page, 1042), "0123456789abcde");
  desk_.Click(Item(page, 1288));
  EXPECT_TRUE(desk_.Enabled(GetDlgItem(sheet_, MySystemDialog::kApplyId)));
  EXPECT_EQ(Rows(list, 3)[1], (std::vector<std::string>{"ab", "GUEST", "INFINITY"}));
  EXPECT_EQ(std::string(app_.UserAccount[1].strPassword), "0123456789abcde");
  EXPECT_EQ(app_.UserAccount[1].lLifeTime, -1);
  EXPECT_EQ(Sheet()->m_AccountPage.m_fAccountsChanged, 1);

  // Adding: a name that differs only in case is another account.
  desk_.Click(Item(page, 1285));
  TypeInto(Item(page, 1041), "Ab");
  TypeInto(Item(page, 1042), "pw");
  SendMessage(Item(page, 1291), CB_SETCURSEL, 1, 0);
  SendMessage(Item(page, 1294), CB_SETCURSEL, 2, 0);
  desk_.Click(Item(page, 1288));
  EXPECT_EQ(Rows(list, 3).back(), (std::vector<std::string>{"Ab", "NORMAL USER", "5  MIN"}));
  EXPECT_EQ(app_.UserAccount[2].bLevel, 10);
  // The same name again is refused; a missing field fails the add.
  desk_.Click(Item(page, 1285));
  TypeInto(Item(page, 1041), "Ab");
  TypeInto(Item(page, 1042), "x");
  SendMessage(Item(page, 1291), CB_SETCURSEL, 0, 0);
  SendMessage(Item(page, 1294), CB_SETCURSEL, 0, 0);
  desk_.Click(Item(page, 1288));
  desk_.Click(Item(page, 1285));
  desk_.Click(Item(page, 1288));
  EXPECT_EQ(boxes.Texts().back(), "Add the account is failed");
  EXPECT_EQ(boxes.Texts()[boxes.Count() - 2], "Username is existed.");
  EXPECT_EQ(list != 0 ? Rows(list, 1).size() : 0u, 3u);

  // Deleting row 0 of three after making it another account moves the rest up.
  SelectRow(list, 1);
  desk_.Click(Item(page, 1286));
  EXPECT_EQ(Rows(list, 1), (std::vector<std::vector<std::string>>{{"ADMIN"}, {"Ab"}}));
  EXPECT_EQ(std::string(app_.UserAccount[1].strUserName), "Ab");
  EXPECT_FALSE(app_.UserAccount[2].dwUsed);
  // Leaving the page while adding discards the account and the sheet's buttons return.
  desk_.Click(Item(page, 1285));
  EXPECT_FALSE(desk_.Enabled(GetDlgItem(sheet_, MySystemDialog::kExitId)));
  ShowPage(MailPropertyPage::IDD);
  EXPECT_TRUE(desk_.Enabled(GetDlgItem(sheet_, MySystemDialog::kExitId)));
}

TEST_F(AccountPageTest, OwnLoginChangesOnlyWhenTheDeviceHasIt) {
  Connect("652M");
  // Edits the logged-in account's password to "secret" and confirms it.
  auto editOwnPassword = [&] {
    Open();
    HWND page = ShowPage(AccountPropertyPage::IDD);
    ASSERT_NE(page, 0u);
    SelectRow(Item(page, 1284), 0);
    desk_.Click(Item(page, 1287));
    EXPECT_EQ(Text(page, 1041), "admin");
    TypeInto(Item(page, 1042), "secret");
    desk_.Click(Item(page, 1288));
  };
  editOwnPassword();
  // EXIT: the device keeps the old password, and so does the client.
  desk_.Click(GetDlgItem(sheet_, MySystemDialog::kExitId));
  EXPECT_EQ(ui_->Join(), 0);
  Close();
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strPassword), "admin");
  device_->RetireSessions();
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  // APPLY: the SECURE send answered, the client logs in with the new one.
  editOwnPassword();
  device_->ClearRequestLog();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"SECURE"});
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strPassword), "secret");
  device_->RetireSessions();
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
}

// The logged-in "admin" renamed to "boss": the row stays the own account
// (no delete, no demotion), a second edit's password is the one the client
// logs in with, and the device's long 200 answer to SECURE is a success.
TEST_F(AccountPageTest, RenamedOwnAccountStaysOwnUntilTheDeviceHasIt) {
  Connect("652M");
  Open();
  HWND page = ShowPage(AccountPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  HWND list = Item(page, 1284);
  testkit::MessageBoxRecorder boxes;
  SelectRow(list, 0);
  desk_.Click(Item(page, 1287));
  ASSERT_EQ(Text(page, 1041), "admin");
  TypeInto(Item(page, 1041), "boss");
  desk_.Click(Item(page, 1288));
  EXPECT_EQ(Rows(list, 1)[0], std::vector<std::string>{"boss"});
  SelectRow(list, 0);
  desk_.Click(Item(page, 1286));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                               "This account is that you login right now.It couldn't be delete"});
  EXPECT_EQ(Rows(list, 1)[0], std::vector<std::string>{"boss"});
  // A second edit: GUEST is not taken for the own account; the new password is.
  SelectRow(list, 0);
  desk_.Click(Item(page, 1287));
  SendMessage(Item(page, 1294), CB_SETCURSEL, 3, 0);
  TypeInto(Item(page, 1042), "second");
  desk_.Click(Item(page, 1288));
  EXPECT_EQ(Rows(list, 2)[0], (std::vector<std::string>{"boss", "SUPERVISOR"}));
  device_->AddFault("reply path=/SetSysCfg.cgi mode=oversize bytes=300");
  device_->ClearRequestLog();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"SECURE"});
  EXPECT_EQ(boxes.Count(), 1u);
  const auto secure = device_->Block("SECURE");
  EXPECT_STREQ(reinterpret_cast<const char*>(secure.data() + 8), "boss");
  EXPECT_STREQ(reinterpret_cast<const char*>(secure.data() + 88), "second");
  EXPECT_EQ(secure[168], 30);
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strUsername), "boss");
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strPassword), "second");
  device_->RetireSessions();
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
}

}  // namespace
