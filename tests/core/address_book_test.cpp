// The address book: its file and its dialog, driven through the test kit.

#include "core/address_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "resources/strings.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

std::string Record(const std::string& user, const std::string& address, int port,
                   const std::string& comment) {
  AddressBookEntry e;
  e.user = user.c_str();
  e.address = address.c_str();
  e.comment = comment.c_str();
  e.port = static_cast<WORD>(port);
  BYTE r[kAddressRecordSize];
  BuildAddressRecord(e, r);
  return std::string(reinterpret_cast<char*>(r), sizeof(r));
}

std::string Book(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += Record("u" + std::to_string(i), "10.0.0." + std::to_string(i), 80 + i, "c");
  return s;
}

class AddressBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
    app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
    drive_.Write("prog/.keep", "");
  }
  void TearDown() override { g_lpApp = nullptr; }

  // Opens the book on a UI thread and waits for its window.
  HWND Open() {
    dlg_ = std::make_unique<CAddressBookDialog>();
    ui_ = std::make_unique<testkit::UiThread>([this] {
      const INT_PTR r = dlg_->DoModal();
      dlg_.reset();  // the destructor saves the book, on the dialog's thread
      return r;
    });
    return desk_.WaitFor("#32770", "IP Address Book");
  }
  int Count(HWND h, int list) {
    return static_cast<int>(SendDlgItemMessage(h, list, LB_GETCOUNT, 0, 0));
  }
  int Sel(HWND h, int list) {
    return static_cast<int>(SendDlgItemMessage(h, list, LB_GETCURSEL, 0, 0));
  }
  void ClickRow(HWND h, int list, int row) {
    RECT item;
    SendDlgItemMessage(h, list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
    desk_.Click(GetDlgItem(h, list), POINT{item.left + 3, (item.top + item.bottom) / 2});
  }
  void Set(HWND h, int id, const std::string& text) {
    SetWindowText(GetDlgItem(h, id), text.c_str());
  }
  // Adds an entry through ADD and OK.
  void Add(HWND h, const std::string& user, const std::string& address, const std::string& port,
           const std::string& comment) {
    desk_.Click(GetDlgItem(h, 1118));
    Set(h, 1238, user);
    Set(h, 1042, address);
    Set(h, 1240, port);
    Set(h, 1239, comment);
    desk_.Click(GetDlgItem(h, 1244));
  }
  INT_PTR Close(HWND h) {
    desk_.Click(GetDlgItem(h, IDOK));  // "CANCEL"
    return ui_->Join();
  }

  testkit::TempDrive drive_;
  testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<CAddressBookDialog> dlg_;
  std::unique_ptr<testkit::UiThread> ui_;
};

TEST_F(AddressBookTest, RecordLayoutByteForByte) {
  const std::string r = Record("admin", "192.168.1.10", 65535, std::string(130, 'x'));
  ASSERT_EQ(r.size(), 400u);
  EXPECT_EQ(r.substr(0, 4), "\x12\x12\x12\x12");
  EXPECT_EQ(r.substr(4, 6), std::string("admin\0", 6));
  EXPECT_EQ(r.substr(132, 4), "\x4C\x4C\x4C\x4C");
  EXPECT_EQ(r.substr(136, 13), std::string("192.168.1.10\0", 13));
  EXPECT_EQ(r.substr(264, 4), "\x8A\x8A\x8A\x8A");
  EXPECT_EQ(r.substr(268, 128), std::string(127, 'x') + '\0');  // always terminated
  EXPECT_EQ(r.substr(396, 4), std::string("\xFF\xFF\0\0", 4));
}

TEST_F(AddressBookTest, MissingFileOpensEmptyAndSavesEmpty) {
  HWND h = Open();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(Count(h, 1232), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 1234)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 1238)));
  testkit::MessageBoxRecorder boxes;
  desk_.Click(GetDlgItem(h, 1029));  // SELECT with nothing selected
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.At(0).text, "Please select an item");
  EXPECT_EQ(Close(h), 1);
  EXPECT_TRUE(drive_.Exists("prog/IPRecord.dat"));
  EXPECT_EQ(drive_.Read("prog/IPRecord.dat"), "");
}

TEST_F(AddressBookTest, FileCases) {
  {
    SCOPED_TRACE("a bad check word ends the dialog and keeps the file");
    std::string book = Book(4);
    book[400 * 3 + 133] = 0;
    drive_.Write("prog/IPRecord.dat", book);
    dlg_ = std::make_unique<CAddressBookDialog>();
    testkit::UiThread ui([this] { return dlg_->DoModal(); });
    EXPECT_EQ(ui.Join(), -1);
    dlg_.reset();
    EXPECT_EQ(drive_.Read("prog/IPRecord.dat"), book);
  }
  {
    SCOPED_TRACE("1000 bytes give two entries; the save drops the rest");
    drive_.Write("prog/IPRecord.dat", Book(2) + std::string(200, 'z'));
    HWND h = Open();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Count(h, 1232), 2);
    EXPECT_EQ(Close(h), 1);
    EXPECT_EQ(drive_.Read("prog/IPRecord.dat"), Book(2));
  }
  for (int n : {10, 11}) {
    SCOPED_TRACE(n);
    drive_.Write("prog/IPRecord.dat", Book(n));
    HWND h = Open();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(h, 1234)) != FALSE, n == 11);
    for (int list : {1232, 1233, 1242, 1235}) EXPECT_EQ(Sel(h, list), n - 1);
    EXPECT_EQ(GetScrollPos(GetDlgItem(h, 1234), SB_CTL), n - 1);
    EXPECT_EQ(Close(h), 1);
  }
}

TEST_F(AddressBookTest, RefusedEntriesKeepWhatWasTypedAndTheSavedRecords) {
  drive_.Write("prog/IPRecord.dat", Book(1));
  HWND h = Open();
  ASSERT_NE(h, 0u);
  testkit::MessageBoxRecorder boxes;
  desk_.Click(GetDlgItem(h, 1118));  // ADD
  struct Refused {
    const char *user, *address, *port, *text;
  };
  for (const Refused& c :
       {Refused{"bob", "", "80", "User name & ip address cant be empty,try again"},
        Refused{"", "1.2.3.4", "80", "User name & ip address cant be empty,try again"},
        Refused{"bob", "1.2.3.4", "0", "Port number can't be out of range 1 ~ 9999,try again"},
        Refused{"bob", "1.2.3.4", "10000",
                "Port number can't be out of range 1 ~ 9999,try again"}}) {
    SCOPED_TRACE(c.text);
    const std::size_t before = boxes.Count();
    Set(h, 1238, c.user);
    Set(h, 1042, c.address);
    Set(h, 1240, c.port);
    Set(h, 1239, "x");
    desk_.Click(GetDlgItem(h, 1244));
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.At(before).text, c.text);
    EXPECT_EQ(Count(h, 1232), 1);
    // Still adding, with everything typed there to correct.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, 1244)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 1118)));
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1238)), c.user);
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1042)), c.address);
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1240)), c.port);
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1239)), "x");
  }
  // Corrected, it is stored and the book is browsed again.
  Set(h, 1238, "bob");
  Set(h, 1042, "cam.example");
  Set(h, 1240, "9999");
  Set(h, 1239, std::string(127, 'a'));
  desk_.Click(GetDlgItem(h, 1244));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, 1118)));
  Add(h, "eve", "10.1.1.1", "1", std::string(128, 'b'));
  EXPECT_EQ(boxes.Count(), 4u);
  EXPECT_EQ(Count(h, 1235), 3);
  EXPECT_EQ(Sel(h, 1232), 2);
  EXPECT_EQ(Close(h), 1);
  EXPECT_EQ(drive_.Read("prog/IPRecord.dat"),
            Book(1) + Record("bob", "cam.example", 9999, std::string(127, 'a')) +
                Record("eve", "10.1.1.1", 1, std::string(127, 'b')));
}

TEST_F(AddressBookTest, AddStartsBlankAfterAnEdit) {
  drive_.Write("prog/IPRecord.dat", Book(2));
  HWND h = Open();
  ASSERT_NE(h, 0u);
  ClickRow(h, 1232, 0);
  desk_.Click(GetDlgItem(h, 1119));  // EDIT shows the entry
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1238)), "u0");
  desk_.Click(GetDlgItem(h, 1244));
  desk_.Click(GetDlgItem(h, 1118));  // ADD
  for (const auto& [id, text] : {std::pair{1238, ""}, {1042, ""}, {1240, "0"}, {1239, ""}})
    EXPECT_EQ(desk_.Text(GetDlgItem(h, id)), text) << id;
  Set(h, 1238, "new");
  Set(h, 1042, "10.2.2.2");
  Set(h, 1240, "8080");
  desk_.Click(GetDlgItem(h, 1244));
  EXPECT_EQ(Close(h), 1);
  EXPECT_EQ(drive_.Read("prog/IPRecord.dat"), Book(2) + Record("new", "10.2.2.2", 8080, ""));
}

TEST_F(AddressBookTest, CommentsRunToTheEdgeOfTheirColumn) {
  drive_.Write("prog/IPRecord.dat", Record("u0", "10.0.0.1", 80, "office camera north") +
                                        Record("u1", "10.0.0.2", 80, "c"));
  HWND h = Open();
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();
  // Row 0 is not selected: dark text on the list's white.
  const HWND list = GetDlgItem(h, 1235);
  RECT item{}, client{};
  SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  GetClientRect(list, &client);
  ASSERT_GT(client.right, 80);
  int dark = 0;
  for (int y = item.top; y < item.bottom; ++y)
    for (int x = 66; x < client.right - 1; ++x) {
      const COLORREF c = desk_.Pixel(list, x, y);
      dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
    }
  EXPECT_GT(dark, 10) << "the comment is cut before the edge of its box";
  EXPECT_EQ(Close(h), 1);
}

TEST_F(AddressBookTest, SelectEditDeleteAndRowSync) {
  drive_.Write("prog/IPRecord.dat", Book(3) + Record("max", "10.9.9.9", 65535, "far"));
  HWND h = Open();
  ASSERT_NE(h, 0u);
  // A row picked in the port list moves the other three with it.
  ClickRow(h, 1242, 1);
  for (int list : {1232, 1233, 1235}) EXPECT_EQ(Sel(h, list), 1);
  EXPECT_EQ(GetScrollPos(GetDlgItem(h, 1234), SB_CTL), 1);
  // EDIT stores what was typed without the add checks.
  desk_.Click(GetDlgItem(h, 1119));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 1232)));
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1238)), "u1");
  Set(h, 1238, "");
  Set(h, 1240, "0");
  desk_.Click(GetDlgItem(h, 1244));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 1232)));
  EXPECT_EQ(Sel(h, 1233), 1);
  // DELETE selects the last row, not the neighbour.
  ClickRow(h, 1232, 0);
  desk_.Click(GetDlgItem(h, 1117));
  EXPECT_EQ(Count(h, 1232), 3);
  EXPECT_EQ(Sel(h, 1242), 2);
  // SELECT hands the entry over, with a port the file held beyond 9999.
  desk_.Click(GetDlgItem(h, 1029));
  EXPECT_EQ(ui_->Join(), CAddressBookDialog::kSelected);
  EXPECT_EQ(drive_.Read("prog/IPRecord.dat"), Record("", "10.0.0.1", 0, "c") +
                                                  Record("u2", "10.0.0.2", 82, "c") +
                                                  Record("max", "10.9.9.9", 65535, "far"));
}

TEST_F(AddressBookTest, ScrollBarMovesTheCommonRow) {
  drive_.Write("prog/IPRecord.dat", Book(3));
  HWND h = Open();
  ASSERT_NE(h, 0u);
  HWND bar = GetDlgItem(h, 1234);
  auto scroll = [&](int code) {
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(code, 0), static_cast<LPARAM>(bar));
  };
  scroll(SB_TOP);  // leaves the row
  EXPECT_EQ(Sel(h, 1232), 2);
  scroll(SB_PAGEUP);
  EXPECT_EQ(Sel(h, 1235), 0);
  scroll(SB_LINEUP);
  EXPECT_EQ(Sel(h, 1233), 0);
  scroll(SB_PAGEDOWN);
  EXPECT_EQ(Sel(h, 1242), 2);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 2);
  EXPECT_EQ(Close(h), 1);
}

TEST_F(AddressBookTest, AWriteErrorKeepsTheOldBook) {
  drive_.Write("prog/IPRecord.dat", Book(3));
  HWND h = Open();
  ASSERT_NE(h, 0u);
  Add(h, "new", "1.1.1.1", "80", "");
  {
    testkit::DiskFull full(1000);  // room for two of the four records
    EXPECT_EQ(Close(h), 1);
  }
  EXPECT_EQ(drive_.Read("prog/IPRecord.dat"), Book(3));
  EXPECT_FALSE(drive_.Exists("prog/IPRecord.dat.new"));
}

}  // namespace
