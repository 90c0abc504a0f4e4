#include <gtest/gtest.h>

#include "w32/base.h"

namespace {

TEST(Cp1252Test, RoundTripsThroughUtf8) {
  struct Case {
    const char* cp;
    const char* utf8;
  } cases[] = {
      {"abc", "abc"},
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // é
      {"\x80", "\xE2\x82\xAC"},            // euro sign
      {"\x9F", "\xC5\xB8"},                // Y with diaeresis
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w32::Cp1252ToUtf8(c.cp), c.utf8);
    EXPECT_EQ(w32::Utf8ToCp1252(c.utf8), c.cp);
  }
}

TEST(Cp1252Test, UnrepresentableAndBrokenInputBecomeQuestionMarks) {
  EXPECT_EQ(w32::Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // a CJK character
  EXPECT_EQ(w32::Utf8ToCp1252("a\xC3"), "a?");        // sequence cut short
  EXPECT_EQ(w32::Utf8ToCp1252("\x80z"), "?z");        // stray continuation byte
  // Overlong forms never become the characters (or the 0 byte) they spell.
  EXPECT_EQ(w32::Utf8ToCp1252("a\xC0\x80z"), "a??z");
  EXPECT_EQ(w32::Utf8ToCp1252("\xE0\x80\xAF"), "???");
  EXPECT_EQ(w32::Utf8ToCp1252("\xF0\x80\x80\x80"), "????");
  EXPECT_EQ(w32::Utf8ToCp1252("\xF4\x90\x80\x80"), "????");  // past U+10FFFF
  EXPECT_EQ(w32::Utf8ToCp1252("\xC3\xA9"), "\xE9");          // still read: e acute
  EXPECT_EQ(w32::Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");      // unused byte
}

TEST(LstrTest, CopyAlwaysTerminates) {
  char buf[4] = {'x', 'x', 'x', 'x'};
  w32::lstrcpynA(buf, "abcdef", 4);
  EXPECT_STREQ(buf, "abc");
  w32::lstrcpynA(buf, nullptr, 4);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(w32::lstrlenA(nullptr), 0);
}

}  // namespace
