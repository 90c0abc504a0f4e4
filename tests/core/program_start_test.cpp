// The built client program as a user starts it: a process of its own on a
// private Xvfb server, read back from the screen and driven by XTEST key
// presses, against the emulator on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../shown_skin.h"
#include "core/copy_program.h"
#include "emu/device.h"
#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/gdi.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_user.h"
#include "x_probe.h"
#include "xvfb_server.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreenW = 1024, kScreenH = 768;
// Key symbols of XTEST presses (X11/keysymdef.h; letters are their ASCII codes).
constexpr unsigned long kXkEscape = 0xff1b, kXkTab = 0xff09, kXkReturn = 0xff0d;

// The program folder the build made: the executable with its files beside it.
stdfs::path ProgramFolder() { return stdfs::path(NVR_CLIENT_PROGRAM).parent_path(); }

stdfs::path MakeTempFolder(const char* stem) {
  std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
  return ::mkdtemp(tmpl.data());
}

// A skin bitmap's pixels as 0x00RRGGBB, rows top-down (the screen's order).
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

Picture LoadBitmapFile(const stdfs::path& file) {
  const testsupport::SkinPicture skin =
      testsupport::LoadSkinPicture(w32::fs::ToWindowsPath(file.string()));
  Picture out;
  out.width = skin.width;
  out.height = skin.height;
  for (const w32::COLORREF c : skin.pixels)
    out.pixels.push_back(w32::GetRValue(c) << 16 | w32::GetGValue(c) << 8 | w32::GetBValue(c));
  return out;
}

// The client program started as a process with a given current folder on a
// given display; killed when the object goes, unless it has ended.
class ClientProcess {
 public:
  ClientProcess(const stdfs::path& program, const stdfs::path& workingFolder,
                const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("NVR_HEADLESS=", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    // Leaks are the business of the client's own tests; this one watches the screen.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    log_ = MakeTempFolder("nvr-client-log") / "client.log";
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ClientProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(20));
    }
    stdfs::remove_all(log_.parent_path());
  }
  bool Started() const { return pid_ > 0; }
  // Waits for the process to end; false when it still runs after `limit`.
  bool Wait(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_ || (r < 0 && errno != EINTR)) {
        pid_ = -1;
        break;
      }
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  pid_t pid_ = -1;
  stdfs::path log_;
};

// The login dialog stands centred on the screen.
constexpr int kDialogW = 304, kDialogH = 341;
constexpr int kDialogX = (kScreenW - kDialogW) / 2, kDialogY = (kScreenH - kDialogH) / 2;

// True when the screen shows the skinned login dialog of `folder`: its frame
// corner and Connect button as their bitmaps, and the four edits in their
// places beside the field icons (white fields, panel between them).
bool ShowsSkinnedLoginDialog(XProbe& x, const stdfs::path& folder, std::string* why) {
  const Picture corner = LoadBitmapFile(folder / "BMP/LOGIN/left_top.bmp");
  const Picture enter = LoadBitmapFile(folder / "BMP/LOGIN/enter.bmp");
  const Picture spacer = LoadBitmapFile(folder / "BMP/LOGIN/spacer.bmp");
  if (corner.width != 21 || enter.width != 32 || spacer.width == 0) {
    *why = "the program folder has no login skin";
    return false;
  }
  const std::vector<std::uint32_t> screen = x.ScreenPixels(kDialogX, kDialogY, kDialogW, kDialogH);
  if (screen.size() != std::size_t(kDialogW) * kDialogH) {
    *why = "no screen";
    return false;
  }
  auto at = [&](int px, int py) { return screen[std::size_t(py) * kDialogW + px] & 0xFFFFFF; };
  // The corner piece, away from the rounded corner itself.
  for (int py = 10; py < 34; ++py)
    for (int px = 10; px < 21; ++px)
      if (at(px, py) != corner.At(px, py)) {
        *why = "the frame corner is not its bitmap";
        return false;
      }
  // The Connect button, unless the pointer hovers it.
  for (int py = 0; py < 32; ++py)
    for (int px = 0; px < 32; ++px)
      if (at(50 + px, 275 + py) != enter.At(px, py)) {
        *why = "the Connect button is not its bitmap";
        return false;
      }
  // Each edit: white inside its rectangle, the panel just right of it.
  const struct { int y, width; } edits[] = {{100, 180}, {136, 180}, {172, 180}, {208, 100}};
  for (const auto& e : edits) {
    if (at(93 + e.width - 6, e.y + 14) != 0xFFFFFF || at(93 + 4, e.y + 24) != 0xFFFFFF) {
      *why = "an edit is not in its place at y " + std::to_string(e.y);
      return false;
    }
    if (at(93 + e.width + 3, e.y + 14) != spacer.At(93 + e.width + 3, e.y + 14)) {
      *why = "an edit is wider than its place at y " + std::to_string(e.y);
      return false;
    }
  }
  return true;
}

// Polls the screen until the skinned login dialog shows, for at most `limit`
// (a guard against a hang: a loaded machine never reaches it).
bool WaitForSkinnedLoginDialog(XProbe& x, const stdfs::path& folder, std::string* why,
                               std::chrono::seconds limit = std::chrono::seconds(180)) {
  const auto end = Clock::now() + limit;
  while (!ShowsSkinnedLoginDialog(x, folder, why)) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

class ClientProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<XvfbServer>(std::vector<std::string>{}, kScreenW, kScreenH);
    if (!xvfb_->Running()) GTEST_SKIP() << "no Xvfb here: " << xvfb_->Error();
    probe_ = std::make_unique<XProbe>(xvfb_->Display());
    ASSERT_TRUE(probe_->Open());
  }
  // Escape on the login dialog ends the program (the pointer over the
  // dialog gives it the keys).
  void CancelLogin(ClientProcess& client) {
    probe_->MovePointer(kDialogX + 150, kDialogY + 20);
    probe_->Key(kXkEscape);
    EXPECT_TRUE(client.Wait(std::chrono::seconds(180))) << "Escape did not end the program";
  }
  std::unique_ptr<XvfbServer> xvfb_;
  std::unique_ptr<XProbe> probe_;
};

TEST_F(ClientProgramTest, StartedFromAnotherFolderShowsTheSkinnedLoginDialog) {
  const stdfs::path elsewhere = MakeTempFolder("nvr-elsewhere");
  {
    ClientProcess client(NVR_CLIENT_PROGRAM, elsewhere, xvfb_->Display());
    ASSERT_TRUE(client.Started());
    std::string why;
    EXPECT_TRUE(WaitForSkinnedLoginDialog(*probe_, ProgramFolder(), &why)) << why << "\n"
                                                                           << client.Log();
    CancelLogin(client);
  }
  // Nothing of the program lands in the folder it was started from.
  EXPECT_TRUE(stdfs::is_empty(elsewhere));
  stdfs::remove_all(elsewhere);
}

// ---- a copy made by the copy program ----

// Copies `from` into `to` through the copy program's dialog, as the login
// dialog's copy button runs it.
void CopyThroughTheDialog(const stdfs::path& from, const stdfs::path& to) {
  w32::testkit::Desktop desk;
  w32::clock::UseManual();
  {
    CCopyProgramDlg dlg(nullptr, w32::fs::ToWindowsPath(from.string()).c_str(),
                        w32::fs::ToWindowsPath(to.string()).c_str());
    w32::testkit::UiThread ui([&] { return dlg.DoModal(); });
    const w32::HWND h = desk.WaitFor("#32770", "Copy Program");
    ASSERT_NE(h, 0u);
    desk.Advance(500);  // the copy runs once, half a second after the dialog opens
    // The copy keeps the dialog's thread busy; on a loaded machine it can
    // outlast one wait for idleness.
    const w32::HWND ok = w32::GetDlgItem(h, w32::IDOK);
    for (int wait = 0; wait < 12 && !w32::IsWindowEnabled(ok); ++wait) desk.WaitIdle();
    EXPECT_TRUE(w32::IsWindowEnabled(ok)) << "the copy did not end";
    if (w32::IsWindowEnabled(ok)) {
      desk.Click(ok);
      EXPECT_EQ(ui.Join(), w32::IDOK);
    } else {
      w32::PostMessage(h, w32::WM_COMMAND, w32::IDCANCEL, 0);  // the test ends either way
      ui.Join();
    }
  }
  w32::clock::UseReal();
}

using Screen = std::vector<std::uint32_t>;

// The part of a screenshot of the whole screen that the login dialog covers.
Screen LoginDialogPart(const Screen& screen) {
  Screen out;
  if (screen.size() != std::size_t(kScreenW) * kScreenH) return out;
  for (int y = kDialogY; y < kDialogY + kDialogH; ++y)
    out.insert(out.end(), screen.begin() + std::ptrdiff_t(y) * kScreenW + kDialogX,
               screen.begin() + std::ptrdiff_t(y) * kScreenW + kDialogX + kDialogW);
  return out;
}

std::unique_ptr<emu::Device> StartDeviceBelow10000(emu::DeviceConfig cfg) {
  cfg.max_users = 50;
  for (int attempt = 0; attempt < 50; ++attempt) {
    cfg.web_port = static_cast<uint16_t>(2000 + (::getpid() * 131 + attempt * 977) % 8000);
    auto device = std::make_unique<emu::Device>(cfg);
    try {
      device->Start();
      return device;
    } catch (const std::exception&) {
    }
  }
  return nullptr;
}

// Waits until the screen has not changed for `quiet` and `ready` holds for
// it; that screenshot, or an empty one after three minutes (a hang guard).
template <typename Ready>
Screen StableScreen(XProbe& x, Ready ready,
                    std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
  const auto end = Clock::now() + std::chrono::seconds(180);
  Screen last;
  auto since = Clock::now();
  while (Clock::now() < end) {
    Screen now = x.ScreenPixels(0, 0, kScreenW, kScreenH);
    if (now.empty() || now != last) {
      since = Clock::now();
      last = std::move(now);
    } else if (Clock::now() - since >= quiet && ready(now)) {
      return now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// A point of the screen off the login dialog and the main window.
constexpr int kAwayX = 700, kAwayY = 700;

struct Shots {
  Screen login, main, panel;
};

// Starts the program of `folder` on a server of its own against the device,
// logs in by key presses and takes the login dialog, the main window and
// the main window with its panel open.
Shots RunAndShoot(const stdfs::path& folder, std::uint16_t port) {
  Shots shots;
  XvfbServer xvfb({}, kScreenW, kScreenH);
  XProbe x(xvfb.Display());
  if (!xvfb.Running() || !x.Open()) {
    ADD_FAILURE() << "no Xvfb: " << xvfb.Error();
    return shots;
  }
  std::ofstream(folder / "Setting.ini", std::ios::binary)
      << "[Tolvane]\r\nServer Name=127.0.0.1\r\nServerPort=" << port << "\r\nUsername=admin\r\n";
  ClientProcess client(folder / "nvr-client", folder, xvfb.Display());
  std::string why;
  if (!WaitForSkinnedLoginDialog(x, folder, &why)) {
    ADD_FAILURE() << folder << ": " << why << "\n" << client.Log();
    return shots;
  }
  // Each shot is taken with the pointer off the program's windows, so that
  // no tool tip shows in one run and not in the other (Xvfb starts with the
  // pointer at the centre of the screen, over the dialog), and once the
  // screen stands still (the dialog's skin shows before the rest is drawn).
  x.MovePointer(kAwayX, kAwayY);
  shots.login = LoginDialogPart(
      StableScreen(x, [&](const Screen&) { return ShowsSkinnedLoginDialog(x, folder, &why); }));
  x.MovePointer(kDialogX + 150, kDialogY + 20);
  x.Key(kXkTab);
  for (const char c : std::string("admin")) x.Key(static_cast<unsigned long>(c));
  x.Key(kXkReturn);
  // The main window stands at the top-left corner once the dialog has gone.
  // It has settled once the rate of the stalled stream shows, two seconds
  // after the start, with the online users' icon after it, and the
  // information box names the device in yellow (it showed the address).
  auto mainShown = [](const Screen& s) {
    auto at = [&](int px, int py) { return s[std::size_t(py) * kScreenW + px] & 0xFFFFFF; };
    if (at(kDialogX + 150, kDialogY + 300) != 0 || at(4, 200) == 0) return false;
    if (at(333, 65) != 0x28A03C) return false;  // the icon's fill
    for (int py = 0; py < 40; ++py)
      for (int px = 100; px < 330; ++px)
        if (at(px, py) == 0xFFFF00) return true;
    return false;
  };
  if (StableScreen(x, mainShown).empty()) return shots;
  x.MovePointer(kAwayX, kAwayY);
  shots.main = StableScreen(x, mainShown);

  // The panel opens below the picture with the button under it.
  x.Click(181, 344);
  // Off the button within the window, so it takes its plain look, then off
  // the window; a tool tip that the pause within the window started has
  // gone again when the screen has stood still for six seconds.
  x.MovePointer(100, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x.MovePointer(kAwayX, kAwayY);
  shots.panel = StableScreen(
      x, [](const Screen&) { return true; }, std::chrono::seconds(6));
  return shots;
}

// The number of pixels in which two screenshots differ (all when their sizes do).
std::size_t Differences(const Screen& a, const Screen& b) {
  if (a.size() != b.size() || a.empty()) return std::max(a.size(), b.size()) + 1;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return n;
}

TEST_F(ClientProgramTest, ACopyShowsTheSameWindowsAsItsOriginal) {
  // The original: the program folder the build made, as a folder of its own.
  const stdfs::path root = MakeTempFolder("nvr-copy");
  const stdfs::path original = root / "original", copy = root / "copy";
  stdfs::copy(ProgramFolder(), original, stdfs::copy_options::recursive);
  stdfs::create_directories(copy);
  CopyThroughTheDialog(original, copy);
  // The device sends no picture, so nothing but the skin differs between runs.
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  auto device = StartDeviceBelow10000(cfg);
  ASSERT_TRUE(device);
  device->AddFault("stream mode=stall at=0");
  const Shots expected = RunAndShoot(original, device->WebPort());
  device->AddFault("stream mode=stall at=0");  // each fault serves one stream
  const Shots shown = RunAndShoot(copy, device->WebPort());
  EXPECT_EQ(Differences(shown.login, expected.login), 0u) << "the login dialog";
  EXPECT_EQ(Differences(shown.main, expected.main), 0u) << "the main window";
  EXPECT_EQ(Differences(shown.panel, expected.panel), 0u) << "the main window with its panel";
  device->Stop();
  stdfs::remove_all(root);
}

}  // namespace
