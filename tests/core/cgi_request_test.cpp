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

// Each command the client sends is named once; the name and the row's path
// must stay the same command.
TEST(CgiTable, EachNamedCommandIsTheRowOfItsPath) {
  const struct {
    w32::BYTE command;
    const char* path;
  } named[] = {
      {CGI_LOGIN, "/Login.cgi"},
      {CGI_SET_CHANNEL, "/SetChannel.cgi"},
      {CGI_SET_RESOLUTION, "/Setresolution.cgi"},
      {CGI_SET_QUALITY, "/Setquality.cgi"},
      {CGI_GET_SYS_CFG, "/GetSysCfg.cgi"},
      {CGI_SET_SYS_CFG, "/SetSysCfg.cgi"},
      {CGI_UPGRADE_FW, "/UpgradeFW.cgi"},
      {CGI_RS485_COMMAND, "/RS485Cmd.cgi"},
      {CGI_REBOOT, "/Reboot.cgi"},
      {CGI_GET_DEVICE_INFO, "/Getdeviceinfo.cgi"},
      {CGI_GET_LOG, "/Getlog.cgi"},
      {CGI_SET_RETR, "/SetRetr.cgi"},
      {CGI_GET_DVR_HDD, "/GetDvrHDD.cgi"},
      {CGI_PTZ_RESET, "/PTZReset.cgi"},
      {CGI_GET_COLOR, "/GetColor.cgi"},
      {CGI_SET_COLOR, "/SetColor.cgi"},
      {CGI_SYNC_TIME, "/SyncTime.cgi"},
      {CGI_GET_SEARCH_LIST, "/GetSearchList.cgi"},
      {CGI_GET_VERSION, "/GetVersion.cgi"},
      {CGI_CANCEL_NB, "/CancelNB.cgi"},
      {CGI_OV9653_ZOOM, "/OV9653Zoom.cgi"},
      {CGI_OV9653_ROTATE, "/OV9653Rotate.cgi"},
      {CGI_CLEAR_LOG, "/ClearLog.cgi"},
      {CGI_GET_DVR_DATE, "/GetDvrDate.cgi"},
      {CGI_SET_DVR_DATE, "/SetDvrDate.cgi"},
      {CGI_GET_RECORD_SETTING, "/GetRecordSetting.cgi"},
      {CGI_SET_RECORD_SETTING, "/SetRecordSetting.cgi"},
      {CGI_CANCEL_UPFW, "/CancelUPFW.cgi"},
      {CGI_SET_BUZZER, "/SetBuzzer.cgi"},
      {CGI_SEARCH_PLAYBACK, "/SearchPlayBack.cgi"},
  };
  for (const auto& n : named) {
    ASSERT_LT(n.command, kCgiCommandCount) << n.path;
    EXPECT_STREQ(g_CgiTable[n.command].szPath, n.path);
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
