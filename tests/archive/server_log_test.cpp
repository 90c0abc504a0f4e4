// The device's event log: the fetch against the emulated device and the two
// viewers driven headless.
#include "archive/server_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive_test_util.h"
#include "core/app_state.h"
#include "emu/device.h"
#include "w32/controls.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"
#include "w32/user.h"

using namespace w32;

namespace {

WPARAM g_result = 0;
LRESULT ResultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SERVERLOGRESULT) g_result = wParam;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

emu::LogRecord Rec(uint32_t id, uint8_t channel = 0, const std::string& user = "") {
  emu::LogRecord r;
  r.id = id;
  r.year = 2026;
  r.month = 3;
  r.day = 4;
  r.hour = 5;
  r.minute = 6;
  r.second = 7;
  r.channel = channel;
  r.user = user;
  return r;
}

class ServerLogTest : public ::testing::Test {
 protected:
  void Start(emu::DeviceConfig config) {
    config.check_cookies = false;
    device_ = std::make_unique<emu::Device>(config);
    device_->Start();
    CAppState& a = env_.App();
    a.C_SettingINI.m_strServerName = "127.0.0.1";
    a.C_SettingINI.m_wWebPort = device_->WebPort();
    SetSessionCookie("c0ffee", 6);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ResultProc;
    wc.lpszClassName = "ServerLogResult";
    RegisterClass(&wc);
    window_ = CreateWindowEx(0, "ServerLogResult", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    store_.m_hResultWindow = window_;
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    ClearSessionCookie();
  }
  // Runs the fetch to its end; the posted result, 0 for none.
  WPARAM Fetch() {
    g_result = 0;
    HANDLE t = CreateThread(nullptr, 0, &GetLogThread, &store_, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    return g_result;
  }
  std::vector<std::string> States() {
    std::vector<std::string> s;
    for (const auto& r : device_->RequestLog())
      if (r.path == "/Getlog.cgi") s.push_back(r.Param("STATE"));
    return s;
  }
  const DvrLogRecord& At(int i) {
    return *reinterpret_cast<const DvrLogRecord*>(store_.m_pLogBuffer + i * 32);
  }

  archive_test::AppOnTempDrive env_;
  std::unique_ptr<emu::Device> device_;
  ServerLogStore store_;
  HWND window_ = 0;
};

}  // namespace

TEST_F(ServerLogTest, FetchesPagesUpToTheCountAndTheStore) {
  struct Case {
    int records, page, limit;
    std::vector<std::string> states;
    DWORD stored;
    WPARAM result;
  };
  const std::vector<std::string> none;
  const Case cases[] = {
      {0, 30, 300, {"COUNT"}, 0, 2},
      {100, 30, 300, {"COUNT", "LAST", "PRE", "PRE", "PRE"}, 100, 1},
      {100, 30, 40, {"COUNT", "LAST", "PRE"}, 40, 1},
      {2100, 100, 2048, {}, 2048, 1},  // 21 pages; the last one only partly fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    emu::DeviceConfig config;
    config.model = "652M";
    config.log_records = 0;
    for (int i = 0; i < c.records; ++i) {
      config.log_entries.push_back(Rec(0x1 + (i % 2), uint8_t(i)));
    }
    config.log_page = c.page;
    Start(config);
    store_.m_iMaxLogList = c.limit;
    store_.m_dwLogRecordCount = 0;
    EXPECT_EQ(Fetch(), c.result);
    if (!c.states.empty()) {
      EXPECT_EQ(States(), c.states);
    }
    EXPECT_EQ(store_.m_dwLogRecordCount, c.stored);
    if (c.stored) {
      EXPECT_EQ(At(c.stored - 1).channel, uint8_t(c.stored - 1));
      EXPECT_EQ(At(0).month, 3);
    }
    device_->Stop();
    TearDown();
  }
}

TEST_F(ServerLogTest, FailedOrMalformedCountAndCancel) {
  const char* faults[] = {"reply path=/Getlog.cgi mode=body body=TOTAL=5;",
                          "reply path=/Getlog.cgi mode=body body=COUNT=5",
                          "reply path=/Getlog.cgi mode=status status=500"};
  for (const char* f : faults) {
    SCOPED_TRACE(f);
    emu::DeviceConfig config;
    config.faults.push_back(emu::ParseFault(f));
    Start(config);
    EXPECT_EQ(Fetch(), 4u);
    EXPECT_EQ(States(), std::vector<std::string>{"COUNT"});
    device_->Stop();
    TearDown();
  }
  // A fetch stopped by the cancel event ends without a result.
  emu::DeviceConfig config;
  Start(config);
  SetEvent(store_.m_hLogCancelEvent);
  EXPECT_EQ(Fetch(), 0u);
  EXPECT_EQ(States(), std::vector<std::string>{"COUNT"});
}

namespace {

std::string Cell(HWND lv, int row, int col) {
  char buf[64] = {};
  LVITEMA get;
  get.iSubItem = col;
  get.pszText = buf;
  get.cchTextMax = sizeof(buf);
  SendMessage(lv, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&get));
  return buf;
}
int Rows(HWND lv) { return int(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0)); }

std::vector<BYTE> Records(const std::vector<DvrLogRecord>& rs) {
  std::vector<BYTE> b(rs.size() * 32);
  std::memcpy(b.data(), rs.data(), b.size());
  return b;
}
DvrLogRecord Raw(uint32_t id, uint8_t channel = 0, const char* text = "", uint8_t status = 0) {
  DvrLogRecord r{};
  r.event_id = id;
  r.year = 26;
  r.month = 1;
  r.day = 2;
  r.hour = 3;
  r.minute = 4;
  r.second = 5;
  r.channel = channel;
  std::memcpy(r.text, text, std::min<size_t>(16, std::strlen(text)));
  r.status = status;
  return r;
}

}  // namespace

TEST(ServerLogViewer, FirstFamilyListsFiltersAndRenumbers) {
  archive_test::AppOnTempDrive env;
  testkit::Desktop desk;
  // The text fills its 16 bytes without a terminator: shown, and no more.
  auto recs = Records({Raw(0x100, 0, "0123456789abcdefXX"), Raw(0xFFFF), Raw(0x1000), Raw(0x2, 3),
                       Raw(0x100, 0, "admin"), Raw(0x4000, 0, "", 1), Raw(0x8)});
  testkit::UiThread ui([&] {
    CDvrServerLogDlg dlg;
    dlg.m_pRecords = recs.data();
    dlg.m_dwRecordCount = 7;
    return dlg.DoModal();
  });
  HWND d = desk.WaitFor("#32770", "Server Log");
  ASSERT_NE(d, 0u);
  HWND lv = desk.Child(d, 1435);
  ASSERT_EQ(Rows(lv), 5);
  EXPECT_EQ(Cell(lv, 0, 0), " 1");
  EXPECT_EQ(Cell(lv, 0, 1), "REMOTE LOGIN ( 0123456789abcdef )");
  EXPECT_EQ(Cell(lv, 0, 2), "26-01-02 03:04:05");
  EXPECT_EQ(Cell(lv, 0, 3), "NO");
  EXPECT_EQ(Cell(lv, 1, 1), "VIDEO LOSS");
  EXPECT_EQ(Cell(lv, 1, 3), "3");
  EXPECT_EQ(Cell(lv, 3, 1), "DDNS UPDATE SUCCESS");
  desk.Click(desk.Child(d, 1444));  // "REMOTE LOGIN" off
  ASSERT_EQ(Rows(lv), 3);
  EXPECT_EQ(Cell(lv, 0, 0), " 1");
  EXPECT_EQ(Cell(lv, 0, 1), "VIDEO LOSS");
  EXPECT_EQ(Cell(lv, 2, 1), "EMAIL FAILED");
  desk.Click(desk.Child(d, 1444));  // and on again
  EXPECT_EQ(Rows(lv), 5);
  ASSERT_TRUE(testkit::ClickButton(desk, d, "OK"));
  EXPECT_EQ(ui.Join(), IDOK);
}

TEST_F(ServerLogTest, OtherModelsViewerNamesAlarmsAndClearsTheLog) {
  emu::DeviceConfig config;
  config.model = "652M";
  config.faults.push_back(emu::ParseFault("reply path=/ClearLog.cgi mode=status status=500"));
  Start(config);
  testkit::Desktop desk;
  testkit::MessageBoxRecorder boxes;
  boxes.Answer({IDYES, IDYES});
  auto recs =
      Records({Raw(0x4, 0x06), Raw(0x4, 0), Raw(0x1), Raw(0xFFFF), Raw(0x20, 0, "10.0.0.9")});
  testkit::UiThread ui([&] {
    CServerLogDialog dlg;
    dlg.m_pRecords = recs.data();
    dlg.m_dwRecordCount = 5;
    return dlg.DoModal();
  });
  HWND d = desk.WaitFor("#32770", "Server Log");
  ASSERT_NE(d, 0u);
  HWND lv = desk.Child(d, 1435);
  ASSERT_EQ(Rows(lv), 4);
  EXPECT_EQ(Cell(lv, 0, 1), "ALARM (2)");
  EXPECT_EQ(Cell(lv, 1, 1), "ALARM");
  EXPECT_EQ(Cell(lv, 2, 1), "POWER ON");
  EXPECT_EQ(Cell(lv, 2, 2), "");  // power on shows no time
  EXPECT_EQ(Cell(lv, 3, 1), "REMOTE LOGOUT ( 10.0.0.9 )");
  EXPECT_FALSE(desk.Visible(desk.Child(d, 1446)));
  EXPECT_FALSE(desk.Visible(desk.Child(d, 1447)));
  // The first clear fails with status 500: the viewer stays open.
  desk.Click(desk.Child(d, 1068));
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Clear server log ?");
  ASSERT_TRUE(device_->WaitForRequests(1, std::chrono::seconds(5)));
  desk.WaitIdle();
  EXPECT_FALSE(ui.Done());
  desk.Click(desk.Child(d, 1068));
  EXPECT_EQ(ui.Join(), 0);
  auto log = device_->RequestLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].path, "/ClearLog.cgi");
  EXPECT_EQ(log[1].raw.substr(0, 30), "GET /ClearLog.cgi?Cookie=c0ffe");
  EXPECT_EQ(log[1].Param("Cookie"), "c0ffee");
}
