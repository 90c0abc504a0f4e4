#include "afx/cstring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CStringTest, SubstringsClampLikeTheFramework) {
  const CString s("Session-ID=abc;");
  struct Case {
    CString got;
    const char* want;
  } cases[] = {
      {s.Mid(11), "abc;"},
      {s.Mid(11, 3), "abc"},
      {s.Mid(20), ""},
      {s.Mid(-3, 2), "Se"},
      {s.Mid(3, 100), "sion-ID=abc;"},
      {s.Left(7), "Session"},
      {s.Left(100), "Session-ID=abc;"},
      {s.Left(-1), ""},
      {s.Right(4), "abc;"},
      {s.Right(100), "Session-ID=abc;"},
      {s.Right(0), ""},
      {s.SpanExcluding(";="), "Session-ID"},
      {CString("123abc").SpanIncluding("0123456789"), "123"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, CString(c.want));
}

TEST(CStringTest, Searches) {
  const CString s("a=b&c=d&e");
  EXPECT_EQ(s.Find('='), 1);
  EXPECT_EQ(s.Find('=', 2), 5);
  EXPECT_EQ(s.Find('x'), -1);
  EXPECT_EQ(s.Find('a', 100), -1);
  EXPECT_EQ(s.Find("c=d"), 4);
  EXPECT_EQ(s.Find("&", 4), 7);
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(s.ReverseFind('&'), 7);
  EXPECT_EQ(s.FindOneOf("&="), 1);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

TEST(CStringTest, TrimCaseAndEdits) {
  CString s(" \t Setting.ini \r\n");
  s.Trim();
  EXPECT_EQ(s, "Setting.ini");
  CString t("xxabcxx");
  t.TrimLeft('x');
  EXPECT_EQ(t, "abcxx");
  t.TrimRight("x");
  EXPECT_EQ(t, "abc");
  t.MakeUpper();
  EXPECT_EQ(t, "ABC");
  CString u("\xC4pfel");  // Windows-1252 letters are left alone by the "C" case rules
  u.MakeLower();
  EXPECT_EQ(u, "\xC4pfel");
  CString p("c:\\a\\b\\");
  EXPECT_EQ(p.Replace('\\', '/'), 3);
  EXPECT_EQ(p, "c:/a/b/");
  EXPECT_EQ(p.Replace("/", "//"), 3);
  EXPECT_EQ(p, "c://a//b//");
  EXPECT_EQ(p.Remove('/'), 6);
  EXPECT_EQ(p.Insert(2, "\\"), 5);
  EXPECT_EQ(p, "c:\\ab");
  EXPECT_EQ(p.Delete(2, 10), 2);
  EXPECT_EQ(p.Delete(5), 2);
  EXPECT_EQ(p.CompareNoCase("C:"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
}

TEST(CStringTest, FormatAndBuffers) {
  CString s;
  s.Format("FR:%.2f fps ", 29.97);
  EXPECT_EQ(s, "FR:29.97 fps ");
  s.AppendFormat("DR:%lu kbps ", 1234ul);
  EXPECT_EQ(s, "FR:29.97 fps DR:1234 kbps ");
  CString big;
  big.Format("%0300d", 7);  // longer than any fixed scratch buffer
  EXPECT_EQ(big.GetLength(), 300);

  CString b;
  char* p = b.GetBuffer(16);
  std::strcpy(p, "hello");
  b.ReleaseBuffer();
  EXPECT_EQ(b, "hello");
  EXPECT_EQ(b.GetLength(), 5);
  p = b.GetBuffer(0);
  p[2] = 'L';
  b.ReleaseBuffer(3);
  EXPECT_EQ(b, "heL");
  std::memcpy(b.GetBufferSetLength(4), "abcd", 4);
  EXPECT_EQ(b, "abcd");
}

TEST(CStringTest, StringTable) {
  w32::RegisterString(4056, "Read DeskTop Path Error!!");
  CString s;
  EXPECT_TRUE(s.LoadString(4056));
  EXPECT_EQ(s, "Read DeskTop Path Error!!");
  EXPECT_FALSE(s.LoadString(1));
  EXPECT_TRUE(s.IsEmpty());
  char buf[8];
  EXPECT_EQ(w32::LoadStringA(0, 4056, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Read De");
}

}  // namespace
