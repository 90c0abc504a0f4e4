// Device discovery: the packets, and the search dialog against emulated
// devices over real UDP broadcast inside a network namespace of the test's own.

#include "core/device_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_state.h"
#include "emu/device.h"
#include "network_namespace.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

std::string Bytes(const DiscoveryPacket& p) {
  return std::string(reinterpret_cast<const char*>(&p), sizeof(p));
}

TEST(DiscoveryPacketTest, RequestsByteForByte) {
  std::string search(76, '\0');
  search.replace(0, 9, "QK_SEARCH");
  search[16] = 1;
  search.replace(56, 4, "\x0A\x4D\x00\x01", 4);
  search.replace(72, 2, "\x05\x0D", 2);  // 3333
  EXPECT_EQ(Bytes(BuildSearchRequest("10.77.0.1")), search);

  DiscoveryFields f;
  f.mac = "00:11:22:33:44:ab";
  f.userName = "admin";
  f.password = "secret";
  f.address = "10.77.0.300.9.9";  // 300 keeps its low 8 bits; numbers past four are dropped
  f.mask = "255.255.255";         // a missing number is 0
  f.gateway = "10.77.0.254";
  f.dns = "8.8.8.8";
  f.port = 8080;
  std::string set(76, '\0');
  set.replace(0, 9, "QK_SET_IP");
  set[16] = 2;
  set.replace(18, 6, "\x00\x11\x22\x33\x44\xAB", 6);
  set.replace(24, 5, "admin");
  set.replace(40, 6, "secret");
  set.replace(56, 16, "\x0A\x4D\x00\x2C\xFF\xFF\xFF\x00\x0A\x4D\x00\xFE\x08\x08\x08\x08", 16);
  set.replace(72, 2, "\x90\x1F", 2);
  EXPECT_EQ(Bytes(BuildDeviceRequest(kDiscoverySetAddress, f)), set);
  std::string reset = set;
  reset.replace(0, 16, std::string("QK_RESET") + std::string(8, '\0'));
  reset[16] = 3;
  EXPECT_EQ(Bytes(BuildDeviceRequest(kDiscoveryReset, f)), reset);
}

TEST(DiscoveryPacketTest, AnswersAndTypeCodes) {
  DiscoveryPacket a;
  std::memset(&a, 0, sizeof(a));
  const BYTE mac[6] = {0x0A, 0xBC, 0, 1, 2, 0xFF};
  std::memcpy(a.bMac, mac, 6);
  const BYTE fields[16] = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1, 8, 8, 4, 4};
  std::memcpy(a.bAddress, fields, 16);
  a.bPort[0] = 0x50;
  a.bTypeOrStatus = 118;
  const SearchDeviceRecord r = ReadDiscoveryAnswer(a);
  EXPECT_EQ(r.mac, "0a:bc:00:01:02:ff");
  EXPECT_EQ(r.address, "192.168.1.10");
  EXPECT_EQ(r.mask, "255.255.255.0");
  EXPECT_EQ(r.gateway, "192.168.1.1");
  EXPECT_EQ(r.dns, "8.8.4.4");
  EXPECT_EQ(r.port, 80u);
  EXPECT_EQ(r.type, 118);
  struct Case {
    int code;
    const char* text;
    int recorded;
    bool changeable;
  };
  for (const Case& c :
       {Case{50, "Video Server", 50, true}, Case{83, "4CH MPEG4 DVR", 83, true},
        Case{87, "16CH MPEG4 DVR", 87, true}, Case{114, "4CH NETWORK DVR", 114, false},
        Case{119, "16CH NETWORK DMR", 119, false}, Case{138, "4CH NETWORK MPEG2 DVR", 138, false},
        Case{7, "Video Server", 50, true}}) {
    BYTE recorded = 0;
    EXPECT_STREQ(DeviceTypeText(static_cast<BYTE>(c.code), &recorded), c.text) << c.code;
    EXPECT_EQ(recorded, c.recorded);
    EXPECT_EQ(CanChangeNetwork(recorded), c.changeable) << c.code;
  }
}

// ---- the dialog, in a network namespace ----

class DeviceSearchDlgTest : public ::testing::Test {
 protected:
  int Rows(HWND h) { return static_cast<int>(SendDlgItemMessage(h, 1093, LVM_GETITEMCOUNT, 0, 0)); }
  std::string Cell(HWND h, int row, int col) {
    char buf[64] = {};
    LVITEMA item{};
    item.iSubItem = col;
    item.pszText = buf;
    item.cchTextMax = sizeof(buf);
    SendDlgItemMessage(h, 1093, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buf;
  }
  void ClickRow(HWND h, int row) {
    RECT rc{};
    rc.left = LVIR_BOUNDS;
    SendDlgItemMessage(h, 1093, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rc));
    desk_.Click(GetDlgItem(h, 1093), POINT{rc.left + 5, (rc.top + rc.bottom) / 2});
  }
  // Answers the authority dialog that APPLY or RESET DEFAULT opens. The
  // OK is posted, so the exchange that follows on the dialog's thread
  // does not hold up the test.
  void Authorise(const char* user, const char* password) {
    HWND a = desk_.WaitFor("#32770", "Confirm Authority");
    ASSERT_NE(a, 0u);
    SetWindowText(GetDlgItem(a, 1040), user);
    SetWindowText(GetDlgItem(a, 1043), password);
    PostMessage(a, WM_COMMAND, IDOK, 0);
  }
  // Waits for the next box while the manual clock runs on in steps.
  bool BoxWhileTimePasses(testkit::MessageBoxRecorder& boxes, std::size_t n) {
    for (int i = 0; i < 200; ++i) {
      if (boxes.WaitForCount(n, 20)) return true;
      clock::Advance(100);
    }
    return false;
  }
  testkit::Desktop desk_;
  CAppState app_;
};

TEST_F(DeviceSearchDlgTest, SearchApplyAndResetInANamespace) {
  NVR_RUN_IN_NETWORK_NAMESPACE();

  RegisterSystemStrings();
  g_lpApp = &app_;
  app_.C_SettingINI.m_wLastConnectionMAC1 = 0x44;
  app_.C_SettingINI.m_wLastConnectionMAC2 = 0xCD;
  // Device A answers at once (the answer socket must already be bound);
  // device B later, twice, with a type whose network cannot be changed here.
  emu::DeviceConfig a;
  a.model = "614M";
  a.discovery = true;
  a.discovery_delay_ms = 0;
  a.web_port = 80;  // the field takes 0 to 9999; the namespace is ours, so 80 is free
  emu::DeviceConfig b = a;
  b.web_port = 81;
  b.mac = "0011223344CD";
  b.discovery_delay_ms = 150;
  b.discovery_type = 113;
  emu::Device devA(a), devB(b);
  devA.Start();
  devB.Start();
  devB.AddFault("discovery mode=duplicate");

  clock::UseManual();
  testkit::MessageBoxRecorder boxes;
  CDeviceSearchDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "SEARCH");
  ASSERT_NE(h, 0u);
  desk_.Advance(300);
  EXPECT_EQ(desk_.Text(h), " Search .");
  desk_.Advance(300);
  EXPECT_EQ(desk_.Text(h), " Search ..");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
  // The answers come in real time; then five quiet seconds end the search.
  for (int i = 0; i < 200 && Rows(h) < 3; ++i) desk_.WaitIdle(20);
  ASSERT_EQ(Rows(h), 3);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
  for (int i = 0; i < 100 && !IsWindowEnabled(GetDlgItem(h, IDOK)); ++i) {
    clock::Advance(100);
    desk_.WaitIdle(20);
  }
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
  EXPECT_EQ(desk_.Text(h), "Stop_Search");
  EXPECT_EQ(boxes.Count(), 0u);
  // The later device on top, listed once per answer.
  EXPECT_EQ(Cell(h, 0, 1), "00:11:22:33:44:cd");
  EXPECT_EQ(Cell(h, 1, 1), "00:11:22:33:44:cd");
  EXPECT_EQ(Cell(h, 2, 1), "00:11:22:33:44:ab");
  EXPECT_EQ(Cell(h, 0, 3), "4CH NETWORK DVR");
  EXPECT_EQ(Cell(h, 2, 3), "4CH MPEG4 DVR");
  EXPECT_EQ(Cell(h, 0, 4), "PREVIOUS");
  EXPECT_EQ(Cell(h, 2, 4), "");
  EXPECT_EQ(Cell(h, 2, 0), "127.0.0.1");
  EXPECT_EQ(Cell(h, 2, 2), std::to_string(devA.WebPort()));

  std::size_t n = 0;
  desk_.Click(GetDlgItem(h, 1095));  // APPLY without a row
  ASSERT_TRUE(boxes.WaitForCount(++n));
  EXPECT_EQ(boxes.At(n - 1).text, "Need select a item form list");

  ClickRow(h, 0);  // device B cannot be changed
  desk_.Click(GetDlgItem(h, 1095));
  ASSERT_TRUE(boxes.WaitForCount(++n));
  EXPECT_EQ(boxes.At(n - 1).text, "It couldn't modify the Network setting");

  ClickRow(h, 2);
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1041)), "00:11:22:33:44:ab");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1098)), "255.0.0.0");
  desk_.Click(GetDlgItem(h, 1095));  // nothing changed
  Authorise("admin", "admin");
  ASSERT_TRUE(boxes.WaitForCount(++n));
  EXPECT_EQ(boxes.At(n - 1).text, "The apply network setting is not changed");

  SetWindowText(GetDlgItem(h, 1097), "10000");
  desk_.Click(GetDlgItem(h, 1095));
  ASSERT_TRUE(boxes.WaitForCount(++n));
  EXPECT_EQ(boxes.At(n - 1).text, "Please enter an integer between 0 and 9999.");
  SetWindowText(GetDlgItem(h, 1097), std::to_string(devA.WebPort()).c_str());

  SetWindowText(GetDlgItem(h, 1096), "10.77.0.9");
  desk_.Click(GetDlgItem(h, 1095));
  Authorise("admin", "wrong");
  ASSERT_TRUE(boxes.WaitForCount(++n));
  EXPECT_EQ(boxes.At(n - 1).text, "Username or password is not correct");

  desk_.Click(GetDlgItem(h, 1095));
  Authorise("admin", "admin");
  ASSERT_TRUE(boxes.WaitForCount(++n));
  EXPECT_EQ(boxes.At(n - 1).text, "Apply setting is successfully");
  const std::vector<uint8_t> ip = devA.Block("IP");
  EXPECT_EQ(std::vector<uint8_t>(ip.begin() + 4, ip.begin() + 8),
            (std::vector<uint8_t>{10, 77, 0, 9}));

  // A device that does not answer: the set-address wait gives up after 12 s.
  devA.AddFault("discovery mode=silent");
  SetWindowText(GetDlgItem(h, 1099), "10.77.0.254");
  desk_.Click(GetDlgItem(h, 1095));
  Authorise("admin", "admin");
  ASSERT_TRUE(BoxWhileTimePasses(boxes, ++n));
  EXPECT_EQ(boxes.At(n - 1).text, "Send command timeout");

  desk_.Click(GetDlgItem(h, 1101));  // RESET DEFAULT
  Authorise("admin", "admin");
  ASSERT_TRUE(boxes.WaitForCount(++n));
  EXPECT_EQ(boxes.At(n - 1).text,
            "Reset to default is successfully.It will take several seconds to finish reset "
            "process");

  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui.Join(), IDOK);
  EXPECT_TRUE(dlg.m_fResult);
  EXPECT_EQ(dlg.m_strResultAddress, "10.77.0.9");
  devA.Stop();
  devB.Stop();
  clock::UseReal();
  g_lpApp = nullptr;
}

}  // namespace
