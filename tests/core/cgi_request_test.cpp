#include "core/cgi_request.h"

#include <gtest/gtest.h>

#include <string>

TEST(CgiTable, FortyRowsNumberedByRow) {
  const char* expected[kCgiCommandCount] = {"/Login.cgi",
                                            "/Getvideo.cgi",
                                            "/SetChannel.cgi",
                                            "/Setresolution.cgi",
                                            "/Setquality.cgi",
                                            "/Setbrcssa.cgi",
                                            "/GetSysCfg.cgi",
                                            "/Periodcommand.cgi",
                                            "/SetSysCfg.cgi",
                                            "/UpgradeFW.cgi",
                                            "/GetOnlineUser.cgi",
                                            "/RS485Cmd.cgi",
                                            "/SetIxtal.cgi",
                                            "/Reboot.cgi",
                                            "/Getdeviceinfo.cgi",
                                            "/Getlog.cgi",
                                            "/SetRetr.cgi",
                                            "/GetDvrHDD.cgi",
                                            "/NetworkBk.cgi",
                                            "/PTZReset.cgi",
                                            "/GetColor.cgi",
                                            "/SetColor.cgi",
                                            "/SyncTime.cgi",
                                            "/GetSearchList.cgi",
                                            "/GetVersion.cgi",
                                            "/CancelNB.cgi",
                                            "/GetVersion.cgi",
                                            "/GetDvrName.cgi",
                                            "/getDefaultLang.cgi",
                                            "/getIndexLang.cgi",
                                            "/OV9653Zoom.cgi",
                                            "/OV9653Rotate.cgi",
                                            "/ClearLog.cgi",
                                            "/GetDvrDate.cgi",
                                            "/SetDvrDate.cgi",
                                            "/GetRecordSetting.cgi",
                                            "/SetRecordSetting.cgi",
                                            "/CancelUPFW.cgi",
                                            "/SetBuzzer.cgi",
                                            "/SearchPlayBack.cgi"};
  for (int i = 0; i < kCgiCommandCount; ++i) {
    EXPECT_EQ(g_CgiTable[i].dwCommand, static_cast<w32::DWORD>(i));
    EXPECT_STREQ(g_CgiTable[i].szPath, expected[i]) << "row " << i;
  }
}

TEST(CgiRequest, BuildsPathAndQuery) {
  struct Case {
    const char* name;
    std::string built;
    std::string expected;
  };
  auto build = [](unsigned cmd, auto&& add) {
    CCgiRequest r(cmd);
    add(r);
    return std::string(r.GetBuffer(), static_cast<size_t>(r.GetLength()));
  };
  Case cases[] = {
      {"bare path", build(13, [](CCgiRequest&) {}), "/Reboot.cgi"},
      {"first ? then &",
       build(14,
             [](CCgiRequest& r) {
               r.AddParam("Cookie", "ABC123");
               r.AddIntParam("RES", 1);
               r.AddIntParam("QUA", 0);
               r.AddIntParam("CH", 4);
             }),
       "/Getdeviceinfo.cgi?Cookie=ABC123&RES=1&QUA=0&CH=4"},
      {"empty value", build(0, [](CCgiRequest& r) { r.AddParam("Username", ""); }),
       "/Login.cgi?Username="},
      {"negative integer", build(2, [](CCgiRequest& r) { r.AddIntParam("CH", -5); }),
       "/SetChannel.cgi?CH=-5"},
      {"unescaped value", build(11, [](CCgiRequest& r) { r.AddParam("K", "a&b=c?d e"); }),
       "/RS485Cmd.cgi?K=a&b=c?d e"},
      {"rows 24 and 26 alike", build(26, [](CCgiRequest&) {}), "/GetVersion.cgi"},
      {"low 8 bits of the number", build(256 + 6, [](CCgiRequest&) {}), "/GetSysCfg.cgi"},
      {"row past the table", build(40, [](CCgiRequest& r) { r.AddIntParam("A", 1); }), "?A=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

TEST(CgiRequest, ResetStartsAgainFromThePath) {
  CCgiRequest r(6);
  r.AddParam("Option", "IP");
  r.AddIntParam("Size", 24);
  EXPECT_STREQ(r.GetBuffer(), "/GetSysCfg.cgi?Option=IP&Size=24");
  EXPECT_EQ(r.GetLength(), 32);
  EXPECT_TRUE(r.Reset());
  EXPECT_STREQ(r.GetBuffer(), "/GetSysCfg.cgi");
  r.AddParam("Option", "ALL");
  EXPECT_STREQ(r.GetBuffer(), "/GetSysCfg.cgi?Option=ALL");
}
