// Text helpers, common utilities and the string table.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "afx/cstring.h"
#include "core/app_state.h"
#include "core/text_helpers.h"
#include "core/utilities.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/cpu.h"

using w32::BYTE;

namespace {

std::vector<int> Bytes(const BYTE* b, int n) { return std::vector<int>(b, b + n); }

TEST(TextHelpers, AddressTextsAndMacTexts) {
  struct AddressCase {
    const char* text;
    w32::DWORD kind;
  };
  const AddressCase addresses[] = {
      {"192.168.1.10", 2}, {"1..2", 2}, {"", 2}, {"dvr.local", 1}, {"192.168.1.10 ", 1},
  };
  for (const auto& c : addresses) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsIPAddressString(c.text), c.kind);
  }

  struct MacCase {
    const char* text;
    int result;
    std::vector<int> mac;
  };
  const MacCase macs[] = {
      {"0a1B2c3D4e5F", 1, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},
      {"FFFFFFFFFFFF", 1, {255, 255, 255, 255, 255, 255}},
      {"0A1B2C3D4E5G", 0, {0, 0, 0, 0, 0, 0}},  // zeroed
      {"0A1B2C3D4E5", 0, {9, 9, 9, 9, 9, 9}},   // 11 characters: untouched
      {"0A:1B:2C:3D:4E:5F", 0, {9, 9, 9, 9, 9, 9}},
  };
  for (const auto& c : macs) {
    SCOPED_TRACE(c.text);
    BYTE mac[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(ParseMacAddress(c.text, mac), c.result);
    EXPECT_EQ(Bytes(mac, 6), c.mac);
  }
  EXPECT_EQ(ParseMacAddress("0A1B2C3D4E5F", nullptr), 0);
}

TEST(TextHelpers, HexBytesAndNumberListsStayInsideTheirOutput) {
  struct HexCase {
    const char* text;
    char sep;
    int size;
    std::vector<int> out;  // 8 bytes, pre-filled with 0xEE
  };
  const HexCase hexes[] = {
      {"0A:1b", ':', 8, {0x0A, 0x1B, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"00:11:22:aa:bb:cc", ':', 6, {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC, 0xEE, 0xEE}},
      {"00:11:22:aa:bb:cc:dd:ee", ':', 6, {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC, 0xEE, 0xEE}},
      {"ABC", '-', 8, {0xAB, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},  // odd digit dropped
  };
  for (const auto& c : hexes) {
    SCOPED_TRACE(c.text);
    BYTE out[8];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(HexStringToBytes(c.text, out, c.size, c.sep), 1);
    EXPECT_EQ(Bytes(out, 8), c.out);
  }

  struct SplitCase {
    const char* text;
    int result;
    std::vector<int> out;  // 4 bytes, pre-filled with 0xEE, plus the guard byte
  };
  const SplitCase splits[] = {
      {"192.168.1.10", 1, {192, 168, 1, 10, 0xEE}},
      {"1..2", 1, {1, 2, 0, 0, 0xEE}},
      {"300", 1, {44, 0, 0, 0, 0xEE}},
      {"a.12b.", 1, {0, 12, 0, 0, 0xEE}},
      {"1.2.3.4.5.6", 1, {1, 2, 3, 4, 0xEE}},  // pieces beyond the output are dropped
      {"...", 0, {0, 0, 0, 0, 0xEE}},
      {"", 0, {0, 0, 0, 0, 0xEE}},
  };
  for (const auto& c : splits) {
    SCOPED_TRACE(c.text);
    BYTE buf[5];
    std::memset(buf, 0xEE, sizeof buf);
    BYTE(&four)[4] = *reinterpret_cast<BYTE(*)[4]>(buf);
    EXPECT_EQ(SplitToInts(c.text, four, 4, "."), c.result);
    EXPECT_EQ(Bytes(buf, 5), c.out);
  }
  BYTE two[2] = {7, 7};
  EXPECT_EQ(SplitToInts("10.20", two, 2, 8, "."), 1);  // a clear count above the size
  EXPECT_EQ(Bytes(two, 2), (std::vector<int>{10, 20}));
}

TEST(TextHelpers, TwoDigitsAndScanners) {
  const std::pair<int, const char*> two[] = {{7, "07"},  {2005, "05"}, {123, "23"}, {0, "00"},
                                             {59, "59"}, {100, "00"},  {-5, "0-5"}};
  for (const auto& [value, text] : two) EXPECT_STREQ(FormatTwoDigits(value), text) << value;

  char dir[8];
  EXPECT_EQ(GetPathDirectory("C:\\Rec\\a.qmk", dir), 1);
  EXPECT_STREQ(dir, "C:\\Rec");
  GetPathDirectory("\\a.qmk", dir);
  EXPECT_STREQ(dir, "");
  GetPathDirectory("C:\\Recordings\\a.qmk", dir);  // cut to the buffer
  EXPECT_STREQ(dir, "C:\\Reco");

  char value[8];
  const char reply[] = "Session-ID=abc;Product-ID=626M;";
  EXPECT_EQ(ExtractKeyValue(reply, value, "Product-ID=", ';'), 30);
  EXPECT_STREQ(value, "626M");
  EXPECT_EQ(ExtractKeyValue(reply, value, "None=", ';'), -1);
  EXPECT_EQ(ExtractKeyValue("Key=;", value, "Key=", ';'), 5);  // the first character is taken
  EXPECT_STREQ(value, ";");
  EXPECT_EQ(ExtractKeyValue("Key=", value, "Key=", ';'), 4);  // no reading past the end
  EXPECT_EQ(ExtractKeyValue("K=0123456789;", value, "K=", ';'), 12);
  EXPECT_STREQ(value, "0123456");

  const BYTE data[] = {1, 2, 0xFF, 0xD9, 0xFF, 0xFF, 7};
  const BYTE pat[] = {0xD9, 0xFF};
  EXPECT_EQ(FindStringInBuffer(data, pat, 7, 2), 3);
  EXPECT_EQ(FindStringInBuffer(data, pat, 1, 2), 0);
  EXPECT_EQ(FindStringInBuffer(data, pat, 7, -1), 0);  // no pattern: no huge compare
  EXPECT_EQ(FindFFByte(data, 7), 2);
  EXPECT_EQ(FindFFByte(data, 2), 2);
  EXPECT_EQ(FindJpegEndMarker(data, 7), 3);
  EXPECT_EQ(FindJpegEndMarker(data, 5), 0);  // the marker must lie inside the count

  char masked[20] = "onXline";
  MaskOnlineUserText(masked, 20);
  EXPECT_EQ(std::string(masked, 20), "on0line" + std::string(13, '0'));  // stops at the length
  char full[24] = "online-user-num:3";
  MaskOnlineUserText(full, 24);  // a text as long as the key is left alone
  EXPECT_STREQ(full, "online-user-num:3");
}

TEST(TextHelpers, IntervalCheckFollowsTheTickCount) {
  w32::clock::UseManual();
  EXPECT_EQ(MarkIntervalStart(), 1);
  w32::clock::Advance(1999);
  EXPECT_EQ(HasIntervalElapsed(2), 0);
  EXPECT_EQ(MarkIntervalStart(), 1);  // not re-armed: the start stays
  w32::clock::Advance(1);
  EXPECT_EQ(HasIntervalElapsed(2), 1);
  EXPECT_EQ(MarkIntervalStart(), 1);  // re-armed: a new start
  EXPECT_EQ(HasIntervalElapsed(1), 0);
  w32::clock::UseReal();
}

TEST(Utilities, ModelTestsAreExactAndCaseSensitive) {
  struct Case {
    const char* id;
    int f626, f652, f830, f351;
  };
  const Case cases[] = {
      {"626M", 1, 0, 0, 0}, {"618M", 1, 0, 0, 0},  {"614M", 1, 0, 0, 0},  {"652M", 0, 1, 0, 0},
      {"830T", 0, 0, 1, 0}, {"351H", 0, 0, 0, 1},  {"353H", 0, 0, 0, 1},  {"355H", 0, 0, 0, 1},
      {"626m", 0, 0, 0, 0}, {" 626M", 0, 0, 0, 0}, {"626MX", 0, 0, 0, 0}, {"", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(IsModel626MFamily(c.id), c.f626);
    EXPECT_EQ(IsModel652M(c.id), c.f652);
    EXPECT_EQ(IsModel830T(c.id), c.f830);
    EXPECT_EQ(IsModel351HFamily(c.id), c.f351);
  }
  EXPECT_EQ(HasCapability(0xFFFFFFFF, 0), 0);
  EXPECT_EQ(HasCapability(0x81, 128), 1);
  EXPECT_EQ(HasCapability(0x81, 2), 0);
}

TEST(Utilities, SharedStateFormsReadTheLoginFacts) {
  ASSERT_EQ(g_lpApp, nullptr);
  EXPECT_EQ(IsModel626MFamily(), 0);  // no shared state yet
  EXPECT_EQ(IsMultiChannel(), 0);
  EXPECT_EQ(HasCapability(0xFFFFFFFF), 0);

  auto app = std::make_unique<CAppState>();
  g_lpApp = app.get();
  // Before any login the model code is empty: every model test answers 0.
  EXPECT_EQ(IsModel626MFamily() + IsModel652M() + IsModel830T() + IsModel351HFamily(), 0);
  app->str_ProductID = "618M";
  EXPECT_EQ(IsModel626MFamily(), 1);
  EXPECT_EQ(IsModel351HFamily(), 0);
  app->str_ProductID = "355H";
  EXPECT_EQ(IsModel351HFamily(), 1);
  app->str_ProductID = "652M";
  EXPECT_EQ(IsModel652M(), 1);
  app->str_ProductID = "830t";
  EXPECT_EQ(IsModel830T(), 0);
  app->b_MultiChannel = 5;
  EXPECT_EQ(IsMultiChannel(), 5);  // as received, not reduced to 0 or 1
  app->dw_CapabilityBits = 0x82;
  EXPECT_EQ(HasCapability(128), 1);
  EXPECT_EQ(HasCapability(1), 0);
  EXPECT_EQ(HasCapability(0), 0);
  g_lpApp = nullptr;
}

TEST(Utilities, FirmwareCompareAndPeripheralCodes) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  };
  const Case cases[] = {
      {"1046", "1046", 0},
      {"1035", "1046", 1},
      {"1046", "1035", 2},
      {"1035", "1031", 2},
      {"104", "1046", -1},
      {"1046", "10460", -1},
      {"10A0", "1099", 2},
      {"", "", -1},
      {"\x80"
       "000",
       "0000", 1},  // signed characters: 0x80 is below every digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareFWVersion(c.a, c.b), c.result);
  }
  EXPECT_EQ(CodeToIndex(25), 10);
  EXPECT_EQ(CodeToIndex(13), 0);
  EXPECT_EQ(CodeToIndex(4), 4);
  EXPECT_EQ(IndexToCode(10), 25);
  EXPECT_EQ(IndexToCode(11), 0);
  {
    // Bit 23 of EDX of identification function 1, asked of the layer's processor.
    w32::FakeCpu cpu;
    w32::ScopedProcessor use(&cpu);
    EXPECT_EQ(IsMMXSupported(), 0);  // no leaf 1 (or no identification instruction)
    cpu.leaves[1].edx = ~(1u << 23);
    EXPECT_EQ(IsMMXSupported(), 0);
    cpu.leaves[1].edx = 1u << 23;
    EXPECT_EQ(IsMMXSupported(), 1);
  }
#if defined(__x86_64__)
  EXPECT_EQ(IsMMXSupported(), 1);  // every 64-bit x86 processor has it
#endif

  std::string header = "KORVEX;1050;QK652S;rest of the image";
  int length = 0;
  auto check = [&](const std::string& h, const char* dev) {
    return CheckFirmwareFileHeader(reinterpret_cast<const BYTE*>(h.data()), w32::DWORD(h.size()),
                                   dev, &length);
  };
  EXPECT_EQ(check(header, "1046"), 0);
  EXPECT_EQ(length, 19);
  EXPECT_EQ(check(header, "1.0.4.6"), 0);
  EXPECT_EQ(check(header, "1050"), -2);
  EXPECT_EQ(check("OTHER;1050;QK652S;", "1046"), -1);
  EXPECT_EQ(check("KORVEX;1050;QK626M;", "1046"), -1);
  EXPECT_EQ(check("KORVEX;1050", "1046"), -1);
}

TEST(Utilities, FilterNumberStringModes) {
  struct Case {
    const char* in;
    BYTE mode;
    const char* out;
  };
  const Case cases[] = {
      {"12 34", 1, "1234"}, {"abc", 1, ""},   {"-12", 1, "12"}, {"ab-12", 0, "-12"},
      {"1-2", 0, "12"},     {"--5", 0, "-5"}, {"-x5", 0, "-5"}, {"123", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    char buf[300];
    std::strcpy(buf, c.in);
    EXPECT_EQ(FilterNumberString(buf, c.mode), 1);
    EXPECT_STREQ(buf, c.out);
  }
  std::string s255(255, '7'), s256(256, '7');
  s255[0] = 'x';
  s256[0] = 'x';
  std::vector<char> a(s255.begin(), s255.end()), b(s256.begin(), s256.end());
  a.push_back('\0');
  b.push_back('\0');
  EXPECT_EQ(FilterNumberString(a.data(), 1), 1);
  EXPECT_EQ(std::string(a.data()), std::string(254, '7'));
  EXPECT_EQ(FilterNumberString(b.data(), 1), 0);
  EXPECT_EQ(std::string(b.data()), s256);
}

TEST(Utilities, ToggleCaptionsFromTheStringTable) {
  RegisterSystemStrings();
  RegisterSystemStrings();  // harmless again
  CString text;
  ASSERT_TRUE(text.LoadString(4056));
  EXPECT_EQ(text, "Read DeskTop Path Error!!");
  ASSERT_TRUE(text.LoadString(4094));
  EXPECT_EQ(text, "Open device control file is failed");
  ASSERT_TRUE(text.LoadString(3028));
  EXPECT_EQ(text, "Search\nStop_Search");
  ASSERT_TRUE(text.LoadString(3204));
  EXPECT_EQ(text, "Back to control center ");  // trailing blank kept
  EXPECT_GT(SystemStringCount(), 90u);

  struct Case {
    w32::UINT id;
    const char* first;
    const char* second;
  };
  w32::RegisterString(60001, "NO_DOLLAR");
  w32::RegisterString(60002, std::string(60, 'a') + "$" + std::string(70, 'b'));
  const std::string a49(49, 'a'), b49(49, 'b');
  const Case cases[] = {
      {8356, "ACTION", "PRESET"},
      {8312, "PTZ_CONTROL_ON", "PTZ_CONTROL_OFF"},
      {1005, "RECORD", "RECORDING"},
      {8331, "R.E.T.R.(Enable)", "R.E.T.R.(Disable)"},
      {8310, "TURBO_ON", "TURBO_OFF"},
      {8352, "Hot_Point_ON", "Hot_Point_OFF"},
      {1068, "Server Log", "Cancel"},
      {60001, "NO_DOLLAR", ""},
      {60002, a49.c_str(), b49.c_str()},  // cut to the 50-byte buffers
      {60999, "", ""},                    // no such entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    char first[kToggleCaptionSize + 1], second[kToggleCaptionSize + 1];
    first[kToggleCaptionSize] = second[kToggleCaptionSize] = 'G';  // guard bytes
    EXPECT_EQ(LoadToggleCaptions(c.id, first, second), 1);
    EXPECT_STREQ(first, c.first);
    EXPECT_STREQ(second, c.second);
    EXPECT_EQ(first[kToggleCaptionSize], 'G');
    EXPECT_EQ(second[kToggleCaptionSize], 'G');
  }
}

}  // namespace
