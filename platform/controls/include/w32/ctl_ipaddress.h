// IP address control: four fields of 0 to 255 between dots. An address is
// one 32-bit number with the first field in the high byte. Typing moves on
// after three digits or a dot; a field left blank counts as 0 and
// IPM_GETADDRESS answers the number of fields that are not blank. Each
// change of a field's text sends EN_CHANGE (also a program's), and leaving
// a changed field sends IPN_FIELDCHANGED.
#pragma once

#include "w32/base.h"
#include "w32/messages.h"

namespace w32 {

inline constexpr const char* WC_IPADDRESS = "SysIPAddress32";

constexpr UINT IPM_CLEARADDRESS = WM_USER + 100;
constexpr UINT IPM_SETADDRESS = WM_USER + 101;
constexpr UINT IPM_GETADDRESS = WM_USER + 102;
constexpr UINT IPM_SETRANGE = WM_USER + 103;
constexpr UINT IPM_SETFOCUS = WM_USER + 104;
constexpr UINT IPM_ISBLANK = WM_USER + 105;

constexpr UINT IPN_FIRST = 0u - 860u;
constexpr UINT IPN_FIELDCHANGED = IPN_FIRST - 0;

struct NMIPADDRESS {
  NMHDR hdr;
  int iField = 0;
  int iValue = 0;
};

constexpr LPARAM MAKEIPRANGE(int low, int high) {
  return static_cast<LPARAM>(((high & 0xFF) << 8) | (low & 0xFF));
}
constexpr LPARAM MAKEIPADDRESS(int b1, int b2, int b3, int b4) {
  return static_cast<LPARAM>((static_cast<DWORD>(b1 & 0xFF) << 24) | ((b2 & 0xFF) << 16) |
                             ((b3 & 0xFF) << 8) | (b4 & 0xFF));
}
constexpr int FIRST_IPADDRESS(LPARAM x) { return static_cast<int>((x >> 24) & 0xFF); }
constexpr int SECOND_IPADDRESS(LPARAM x) { return static_cast<int>((x >> 16) & 0xFF); }
constexpr int THIRD_IPADDRESS(LPARAM x) { return static_cast<int>((x >> 8) & 0xFF); }
constexpr int FOURTH_IPADDRESS(LPARAM x) { return static_cast<int>(x & 0xFF); }

}  // namespace w32
