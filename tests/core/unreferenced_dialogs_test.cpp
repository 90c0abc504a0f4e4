// The dialogs nothing opens, each run on its own through the test kit.

#include "core/unreferenced_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "emu/device.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

class UnreferencedDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
    app_.h_DetectServerEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  }
  void TearDown() override {
    clock::UseReal();
    fs::OverrideModuleFileName("");
    CloseHandle(app_.h_DetectServerEvent);
    g_lpApp = nullptr;
  }
  testkit::Desktop desk_;
  CAppState app_;
};

// Each tick waits 10 ms for the detect event on the dialog's thread; with
// the event already set, the first tick ends the dialog.
TEST_F(UnreferencedDialogsTest, DetectServerEndsOnTheEventAndCountsDots) {
  for (const auto& [start, next] : {std::pair{1, 2}, std::pair{10, 11}, std::pair{11, 1}}) {
    g_nDetectDots = start;
    SetEvent(app_.h_DetectServerEvent);
    CDetectServerDlg dlg;
    testkit::UiThread ui([&] { return dlg.DoModal(); });
    EXPECT_EQ(ui.Join(), 0);
    EXPECT_TRUE(dlg.m_bDetected);
    EXPECT_EQ(g_nDetectDots, next);
  }
}

// Steps the manual clock in 10 ms steps, each once the dialog's thread
// waits (a tick waits 10 ms for the detect event on that thread), so the
// ticks come at whole multiples of 100 ms.
void StepClock(DWORD uiThread, int ms) {
  for (int done = 0; done < ms; done += 10) {
    ASSERT_TRUE(kernel::WaitUntilBlocked(uiThread));
    clock::Advance(10);
  }
}

TEST_F(UnreferencedDialogsTest, DetectServerTextRunsOneToElevenDots) {
  clock::UseManual();
  g_nDetectDots = 1;
  CDetectServerDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  const HWND h = desk_.WaitFor("#32770");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();
  StepClock(ui.Id(), 50);
  for (int tick = 1; tick <= 13; ++tick) {
    StepClock(ui.Id(), 100);  // halfway between two ticks
    desk_.WaitIdle();
    const int dots = tick <= 11 ? tick : tick - 11;
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1092)), "Connecting" + std::string(dots, '.')) << tick;
  }
  // The detect event ends the dialog on the next tick.
  SetEvent(app_.h_DetectServerEvent);
  for (int step = 0; step < 10 && kernel::WaitUntilBlocked(ui.Id()); ++step) clock::Advance(10);
  EXPECT_EQ(ui.Join(), 0);
}

// The child side of the death test below: a write left in a stream's buffer
// and an exit handler show what runs when the dialog ends the process, by
// its Cancel button or after 20 s without a server.
std::string g_exitMarker;

[[noreturn]] void EndProcessByDetectServer(testkit::Desktop& desk, bool cancel) {
  std::FILE* out = std::fopen((g_exitMarker + ".out").c_str(), "w");
  std::fputs("written before the end", out);
  std::atexit([] { std::ofstream(g_exitMarker + ".atexit") << "ran"; });
  testkit::MessageBoxRecorder boxes;
  if (!cancel) clock::UseManual();
  CDetectServerDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  const HWND h = desk.WaitFor("#32770");
  if (!h) std::_Exit(4);
  if (cancel) {
    desk.Click(GetDlgItem(h, 1197));
  } else {
    // The give-up timer's box, then the end; the time runs on until then.
    for (int ms = 0; ms < 25000; ms += 10) {
      if (boxes.Count() > 0 && boxes.At(0).text != "Cann't detect server!!") std::_Exit(5);
      if (!kernel::WaitUntilBlocked(ui.Id())) break;
      clock::Advance(10);
    }
  }
  ui.Join(20000);
  std::_Exit(3);  // the process did not end
}

TEST_F(UnreferencedDialogsTest, DetectServerEndsTheProcessAtOnceWithItsStreamsFlushed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again from the start: it finds the markers'
  // name that the parent chose in its environment.
  const char* inherited = std::getenv("NVR_DETECT_MARKER");
  const std::string base =
      inherited ? inherited : ::testing::TempDir() + "nvr-detect-" + std::to_string(::getpid());
  setenv("NVR_DETECT_MARKER", base.c_str(), 1);
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "20 s without a server");
    g_exitMarker = base + (cancel ? "-cancel" : "-timeout");
    EXPECT_EXIT(EndProcessByDetectServer(desk_, cancel), ::testing::ExitedWithCode(0), "");
    std::ifstream written(g_exitMarker + ".out");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "written before the end");
    // No exit handler and no static destructor ran while other threads did.
    EXPECT_FALSE(std::ifstream(g_exitMarker + ".atexit").good());
    std::remove((g_exitMarker + ".out").c_str());
    std::remove((g_exitMarker + ".atexit").c_str());
  }
  unsetenv("NVR_DETECT_MARKER");
}

TEST_F(UnreferencedDialogsTest, BuzzerRequests) {
  emu::DeviceConfig cfg;
  cfg.check_cookies = false;
  emu::Device device(cfg);
  device.Start();
  app_.C_SettingINI.m_strServerName = "127.0.0.1";
  app_.C_SettingINI.m_wWebPort = device.WebPort();
  SetSessionCookie("abc", 3);
  CBuzzerTestDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770");
  ASSERT_NE(h, 0u);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 1468)));
  SendMessage(h, WM_USER + 3331, 0, 0);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, 1468)));
  desk_.Click(GetDlgItem(h, 1468));
  EXPECT_EQ(IsDlgButtonChecked(h, 1468), BST_CHECKED);
  desk_.Click(GetDlgItem(h, 1068));
  desk_.Click(GetDlgItem(h, 1068));
  desk_.Click(GetDlgItem(h, 1069));
  ClearSessionCookie();
  desk_.Click(GetDlgItem(h, 1068));
  std::vector<std::string> queries;
  for (const emu::Request& r : device.RequestLog()) {
    ASSERT_EQ(r.path, "/SetBuzzer.cgi");
    std::string q;
    for (const auto& [name, value] : r.params) q += name + "=" + value + ";";
    queries.push_back(q);
  }
  EXPECT_EQ(queries,
            (std::vector<std::string>{"time=long;Cookie=abc;", "time=stop;Cookie=abc;",
                                      "time=long;Cookie=abc;", "Cookie=abc;time=stop;",
                                      "time=short;Cookie=abc;", "time=stop;", "time=long;"}));
  EXPECT_EQ(dlg.m_byBuzzerState, 1);
  PostMessage(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(ui.Join(), IDCANCEL);
  device.Stop();
}

TEST_F(UnreferencedDialogsTest, Mpeg4FormRanges) {
  testkit::MessageBoxRecorder boxes;
  CMpeg4StreamDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "MPEG4 Stream Setting");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1041)), "0");
  struct Case {
    const char *rate, *gop, *width, *height, *box;
  };
  for (const Case& c :
       {Case{"0", "0", "0", "0", "Please enter an integer between 50 and 2000."},
        Case{"49", "1", "1", "1", "Please enter an integer between 50 and 2000."},
        Case{"2001", "1", "1", "1", "Please enter an integer between 50 and 2000."},
        Case{"50", "65536", "1", "1", "Please enter an integer between 1 and 65535."},
        Case{"2000", "1", "721", "1", "Please enter an integer between 1 and 720."},
        Case{"2000", "1", "720", "577", "Please enter an integer between 1 and 576."}}) {
    const std::size_t before = boxes.Count();
    for (const auto& [id, value] :
         {std::pair{1041, c.rate}, {1266, c.gop}, {1267, c.width}, {1268, c.height}})
      SetWindowText(GetDlgItem(h, id), value);
    desk_.Click(GetDlgItem(h, IDOK));
    ASSERT_EQ(boxes.Count(), before + 1) << c.rate;
    EXPECT_EQ(boxes.At(before).text, c.box);
    EXPECT_FALSE(ui.Done());
  }
  SetWindowText(GetDlgItem(h, 1268), "576");
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui.Join(), IDOK);
  EXPECT_EQ(dlg.m_dwTargetBitRate, 2000u);
  EXPECT_EQ(dlg.m_dwImageHeight, 576u);
}

// The program folder: the test program's own, where the build drew the skin.
std::string ProgramFolder() {
  char exe[512] = {};
  GetModuleFileName(0, exe, sizeof(exe));
  std::string path = exe;
  return path.substr(0, path.rfind('\\') + 1);
}

// A bitmap file's pixels as the windows draw them (COLORREF, rows top-down).
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

Picture LoadPicture(const char* path) {
  Picture out;
  const HBITMAP bitmap =
      static_cast<HBITMAP>(LoadImageA(0, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return out;
  BITMAP info = {};
  GetObject(bitmap, sizeof info, &info);
  out.width = info.bmWidth;
  out.height = info.bmHeight;
  const HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return out;
}

// Whether the window shows the picture, at its own size, at (x, y).
bool Shows(testkit::Desktop& desk, HWND h, const Picture& p, int x, int y) {
  if (p.width == 0) return false;
  for (int py = 0; py < p.height; ++py)
    for (int px = 0; px < p.width; ++px)
      if (desk.Pixel(h, x + px, y + py) != p.At(px, py)) return false;
  return true;
}

TEST_F(UnreferencedDialogsTest, ApplicationInfoShowsItsSkinAndItsSkinnedOkButton) {
  SetCurrentDirectory(ProgramFolder().c_str());
  const Picture background = LoadPicture("BMP\\login_background.bmp");
  const Picture logo = LoadPicture("BMP\\KORVEX_LOGO.bmp");
  const Picture ok = LoadPicture("BMP\\login_ok.bmp");
  const Picture okOver = LoadPicture("BMP\\login_ok_over.bmp");
  // The generated pictures have the sizes of their places.
  ASSERT_EQ(background.width, 304);
  ASSERT_EQ(background.height, 238);
  ASSERT_EQ(logo.width, 71);
  ASSERT_EQ(logo.height, 74);
  ASSERT_EQ(ok.width, 49);
  ASSERT_EQ(ok.height, 25);
  ASSERT_NE(ok.pixels, okOver.pixels);

  CApplicationInfoDialog dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  const HWND h = desk_.WaitFor("#32770");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();
  const RECT rc = desk_.WindowRect(h);
  EXPECT_EQ(rc.right - rc.left, 304);
  EXPECT_EQ(rc.bottom - rc.top, 238);
  EXPECT_EQ(rc.left, (1920 - 304) / 2);
  // The background, away from the version text, and the logo at its place.
  for (const POINT at : {POINT{20, 10}, POINT{200, 150}, POINT{100, 220}})
    EXPECT_EQ(desk_.Pixel(h, at.x, at.y), background.At(at.x, at.y)) << at.x << "," << at.y;
  EXPECT_TRUE(Shows(desk_, h, logo, 12, 38));
  EXPECT_EQ(dlg.m_strVersion, "Version : 0.0.1.8");
  // OK: its own picture, the second one while held down, and it ends the window.
  const HWND button = GetDlgItem(h, IDOK);
  const RECT br = desk_.WindowRect(button);
  EXPECT_EQ(br.left - rc.left, 250);
  EXPECT_EQ(br.top - rc.top, 200);
  EXPECT_EQ(br.right - br.left, 49);
  EXPECT_EQ(br.bottom - br.top, 25);
  EXPECT_TRUE(Shows(desk_, h, ok, 250, 200));
  const POINT middle{br.left + 24, br.top + 12};
  desk_.MouseDown(middle);
  EXPECT_TRUE(Shows(desk_, h, okOver, 250, 200));
  desk_.MouseUp(middle);
  EXPECT_EQ(ui.Join(), IDOK);
}

TEST_F(UnreferencedDialogsTest, ApplicationInfoWithoutItsPicturesStaysAsFarAsItGot) {
  testkit::TempDrive drive;
  fs::OverrideModuleFileName("C:\\prog\\nvr-client");  // a program folder without "BMP"
  CApplicationInfoDialog dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  const HWND h = desk_.WaitFor("#32770");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();
  const RECT rc = desk_.WindowRect(h);
  EXPECT_EQ(rc.right - rc.left, 304);
  EXPECT_EQ(rc.bottom - rc.top, 238);
  EXPECT_EQ(dlg.m_strVersion, "");
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), IDCANCEL);
}

TEST_F(UnreferencedDialogsTest, AddressListStaysEmpty) {
  CAddressListDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Address Book");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(SendDlgItemMessage(h, 1470, LVM_GETITEMCOUNT, 0, 0), 0);
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), IDCANCEL);
}

}  // namespace
