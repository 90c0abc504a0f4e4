// IP address control: addresses in and out, typing, blanks and notifications.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

DWORD Address(HWND ip, LRESULT* filled = nullptr) {
  DWORD a = 0;
  LRESULT n = SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a));
  if (filled != nullptr) *filled = n;
  return a;
}

TEST(IpAddress, AddressTypingBlanksAndNotifications) {
  testkit::Desktop desk;
  Host host(desk, {Item(WC_IPADDRESS, 80, "", 8, 8, 100, 12, WS_TABSTOP | WS_BORDER)});
  HWND ip = host.Item(80);
  LRESULT filled = -1;
  EXPECT_TRUE(SendMessage(ip, IPM_ISBLANK, 0, 0));
  EXPECT_EQ(Address(ip, &filled), 0u);
  EXPECT_EQ(filled, 0);
  host.events().Take();
  // First octet in the high byte, both ways; a program's change is told.
  SendMessage(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 10));
  EXPECT_EQ(desk.Text(ip), "192.168.1.10");
  EXPECT_EQ(Address(ip, &filled), 0xC0A8010Au);
  EXPECT_EQ(filled, 4);
  EXPECT_FALSE(SendMessage(ip, IPM_ISBLANK, 0, 0));
  const std::string change = "cmd 80 " + std::to_string(EN_CHANGE);
  EXPECT_EQ(host.events().Take(), (V{change}));
  // Typing: a dot or a third digit moves on; a value over 255 becomes 255.
  SendMessage(ip, IPM_CLEARADDRESS, 0, 0);
  host.events().Take();
  desk.Type("10.999");
  desk.Type("2.");
  EXPECT_EQ(desk.Text(ip), "10.255.2.0");
  EXPECT_EQ(Address(ip, &filled), 0x0AFF0200u);
  EXPECT_EQ(filled, 3);  // the fourth field is blank
  V ev = host.events().Take();
  const std::string fieldChanged =
      "notify 80 " + std::to_string(static_cast<int>(IPN_FIELDCHANGED));
  EXPECT_EQ(std::count(ev.begin(), ev.end(), change), 6);  // one per digit typed
  EXPECT_EQ(std::count(ev.begin(), ev.end(), fieldChanged), 3);
  // Backspace in an empty field goes back to the previous one.
  desk.Type("\b\b");
  EXPECT_EQ(desk.Text(ip), "10.255.0.0");
  // A field's range applies when the field is left.
  SendMessage(ip, IPM_SETRANGE, 0, MAKEIPRANGE(1, 223));
  SendMessage(ip, IPM_SETFOCUS, 0, 0);
  desk.Type("250");
  EXPECT_EQ(desk.Text(ip), "223.255.0.0");
}

}  // namespace
}  // namespace w32::test
