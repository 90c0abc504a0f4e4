// The client program run as a user runs it: a copy of its program folder,
// a private Xvfb server, the emulator on loopback, the password typed by
// XTEST key presses (xdotool). What is checked here is the process's own
// fate: how it ends when its display goes away, when a signal asks it to
// end (also while its start waits for the device, or several signals come
// at once, or a backup download runs), when its start fails or
// when it has no display, and what it says about damaged files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../eventually.h"
#include "archive/record_file.h"
#include "emu/device.h"
#include "emu/faults.h"
#include "xvfb_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

using testsupport::Eventually;

// A clip as the player reads it: the header's frame count, the index
// trailer's count behind the frames, and an index entry per frame that
// points at a frame inside the file.
struct Clip {
  bool readable = false;
  std::uint32_t frames = 0;
  std::string why;
};

Clip ReadClip(const fs::path& p) {
  Clip c;
  const std::string bytes = ReadFile(p);
  if (bytes.size() < CRecordFile::kFileHeaderBytes + 4) {
    c.why = "shorter than its header";
    return c;
  }
  RecordFileHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  std::uint32_t trailer = 0;
  std::memcpy(&trailer, bytes.data() + bytes.size() - 4, 4);
  c.frames = h.dwFrameCount;
  if (h.wMagic != CRecordFile::kMagic) {
    c.why = "no magic";
  } else if (h.dwFrameCount == 0) {
    c.why = "frame count 0 (never finished)";
  } else if (trailer != h.dwFrameCount) {
    c.why = "index trailer count " + std::to_string(trailer) + " differs";
  } else if (bytes.size() < CRecordFile::kFileHeaderBytes + 8ull * trailer + 4) {
    c.why = "index cut";
  } else {
    const size_t index = bytes.size() - 4 - 8ull * trailer;
    for (std::uint32_t k = 0; k < trailer; ++k) {
      std::uint32_t offset = 0;
      std::memcpy(&offset, bytes.data() + index + 8ull * k, 4);
      if (offset < CRecordFile::kFileHeaderBytes || offset >= index) {
        c.why = "index entry " + std::to_string(k) + " outside the frames";
        return c;
      }
    }
    c.readable = true;
  }
  return c;
}

class ClientProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(fs::path(NVR_CLIENT_FOLDER) / "nvr-client")) << NVR_CLIENT_FOLDER;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    root_ = fs::temp_directory_path() / ("nvr_program_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(root_);
    fs::create_directories(root_ / "rec");
    // The folder's files are copied (tests damage them); the program itself,
    // large in a sanitizer build, is linked where the file system allows.
    fs::create_directories(root_ / "prog");
    for (const auto& e : fs::directory_iterator(NVR_CLIENT_FOLDER)) {
      const fs::path to = root_ / "prog" / e.path().filename();
      if (e.path().filename() == "Setting.ini") continue;
      std::error_code linked;
      if (e.path().filename() == "nvr-client") fs::create_hard_link(e.path(), to, linked);
      if (e.path().filename() != "nvr-client" || linked)
        fs::copy(e.path(), to, fs::copy_options::recursive);
    }
    xvfb_ = std::make_unique<XvfbServer>();
    ASSERT_TRUE(xvfb_->Running()) << xvfb_->Error();
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (root_.empty()) return;
    chmod((root_ / "prog").c_str(), 0755);
    if (device_) device_->Stop();
    xvfb_.reset();
    if (!HasFailure()) fs::remove_all(root_);
  }

  // The device on a port the login dialog's four-digit field can hold.
  void StartDevice(emu::DeviceConfig cfg) {
    cfg.accounts = {{"admin", "admin", 30}};
    std::mt19937 random(static_cast<unsigned>(getpid()));
    for (int attempt = 0; attempt < 40 && !device_; ++attempt) {
      cfg.web_port = static_cast<uint16_t>(2000 + random() % 8000);
      auto d = std::make_unique<emu::Device>(cfg);
      try {
        d->Start();
      } catch (...) {
        continue;
      }
      if (d->Running()) device_ = std::move(d);
    }
    ASSERT_TRUE(device_) << "no free port for the device";
  }

  std::string SettingText() const {
    std::ostringstream s;
    s << "[Tolvane]\r\nServer Name=127.0.0.1\r\nServerPort=" << device_->WebPort()
      << "\r\nUsername=admin\r\nImage Resolution=0\r\nRecord Path=Z:" << (root_ / "rec").string()
      << "\r\n";
    return s.str();
  }
  void WriteSettings() {
    std::ofstream(root_ / "prog" / "Setting.ini", std::ios::binary) << SettingText();
  }

  // Starts the client from its folder on the test's display (or on
  // `display`; an empty one leaves DISPLAY unset); with `readOnlyFolder`
  // inside a mount namespace of its own in which the program folder is a
  // read-only mount (write permissions do not hold for root).
  void StartClient(bool readOnlyFolder = false, std::optional<std::string> display = {}) {
    const std::string prog = (root_ / "prog").string();
    std::ofstream script(root_ / "start.sh", std::ios::binary);
    if (readOnlyFolder)
      script << "mount --bind '" << prog << "' '" << prog << "' && mount -o remount,ro,bind '"
             << prog << "' '" << prog << "' || exit 97\n";
    script << "cd '" << prog << "' && exec ./nvr-client >'" << (root_ / "stdout.log").string()
           << "' 2>'" << (root_ / "stderr.log").string() << "'\n";
    script.close();
    const std::string path = (root_ / "start.sh").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "NVR_HEADLESS=", 13) != 0)
        env.emplace_back(*e);
    if (!display) display = xvfb_->Display();
    if (!display->empty()) env.push_back("DISPLAY=" + *display);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (readOnlyFolder) {
      const char* argv[] = {"unshare", "-m", "/bin/sh", path.c_str(), nullptr};
      ASSERT_EQ(
          posix_spawnp(&pid_, "unshare", nullptr, nullptr, const_cast<char**>(argv), envp.data()),
          0);
    } else {
      const char* argv[] = {"/bin/sh", path.c_str(), nullptr};
      ASSERT_EQ(
          posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), envp.data()),
          0);
    }
  }
  std::string Stderr() const { return ReadFile(root_ / "stderr.log"); }

  int Xdotool(const std::string& args) {
    return std::system(
        ("DISPLAY=" + xvfb_->Display() + " xdotool " + args + " >/dev/null 2>&1").c_str());
  }
  std::string XdotoolOutput(const std::string& args) {
    std::string out;
    FILE* p =
        popen(("DISPLAY=" + xvfb_->Display() + " xdotool " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
  }
  // The first line of xdotool's answer, without its line end.
  std::string XdotoolLine(const std::string& args) {
    std::string line;
    std::istringstream lines(XdotoolOutput(args));
    std::getline(lines, line);
    return line;
  }
  // The X window of the client's window with this name.
  std::string WindowNamed(const std::string& name) {
    std::string id;
    Eventually([&] {
      std::istringstream lines(XdotoolOutput("search --onlyvisible --name '^" + name + "'"));
      return static_cast<bool>(std::getline(lines, id)) && !id.empty();
    });
    return id;
  }

  // The shown window of the client that has the keyboard; empty while none
  // has it (without a window manager the client gives it to its active
  // window once that is mapped).
  std::string FocusedWindow() {
    const std::string focus = XdotoolLine("getwindowfocus");
    std::istringstream lines(XdotoolOutput("search --onlyvisible --class NvrClient"));
    for (std::string l; std::getline(lines, l);)
      if (!focus.empty() && l == focus) return l;
    return {};
  }

  // True once another window of the client than `main` (a box over it) has
  // the keyboard; else false, with the windows described.
  ::testing::AssertionResult ABoxHasTheKeyboardOver(const std::string& main) {
    if (Eventually([&] {
          const std::string focus = FocusedWindow();
          return !focus.empty() && focus != main;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "main " << main << "\n"
                                         << DescribeWindows() << Stderr();
  }

  // The client's shown windows and the one with the keyboard, for a failure's message.
  std::string DescribeWindows() {
    std::ostringstream out;
    out << "focus " << XdotoolLine("getwindowfocus") << "\n";
    std::istringstream lines(XdotoolOutput("search --onlyvisible --class NvrClient"));
    for (std::string l; std::getline(lines, l);)
      out << "shown " << l << " \"" << XdotoolLine("getwindowname " + l) << "\"\n";
    return out.str();
  }

  // The login dialog takes the password; the main window follows.
  void LogIn() {
    ASSERT_TRUE(Eventually([&] { return !FocusedWindow().empty(); })) << Stderr();
    Xdotool("mousemove 512 384");
    Xdotool("key Tab");
    Xdotool("type --delay 30 admin");
    Xdotool("key Return");
  }
  void WaitForPicture() {
    ASSERT_TRUE(device_->WaitUntil([&] { return !device_->Streams().empty(); }, 60s)) << Stderr();
    ASSERT_TRUE(device_->WaitForFrames(device_->FramesSent() + 5, 60s));
  }

  // The record button ("R") of the multi-channel 626M, then frames into the clip.
  void StartClip() {
    Xdotool("mousemove 674 46 click 1");
    ASSERT_TRUE(Eventually([&] { return !Clips().empty() && fs::file_size(Clips()[0]) > 4096; }))
        << "no clip grows in " << (root_ / "rec");
    ASSERT_TRUE(device_->WaitForFrames(device_->FramesSent() + 10, 60s));
  }
  std::vector<fs::path> Clips() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(root_ / "rec"))
      if (e.path().extension() == ".qmk") out.push_back(e.path());
    return out;
  }

  // Waits for the client's end; the wait status, or -1 when it runs on.
  int WaitForEnd(int seconds = 60) {
    int status = -1;
    const bool ended = Eventually(
        [&] {
          const pid_t r = waitpid(pid_, &status, WNOHANG);
          return r == pid_;
        },
        seconds);
    if (!ended) return -1;
    pid_ = -1;
    return status;
  }

  void ExpectEndedLikeTheWindowManagersClose(int status) {
    ASSERT_NE(status, -1) << "the client runs on\n" << Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Stderr();
    const std::vector<fs::path> clips = Clips();
    ASSERT_EQ(clips.size(), 1u);
    const Clip clip = ReadClip(clips[0]);
    EXPECT_TRUE(clip.readable) << clip.why;
    EXPECT_GT(clip.frames, 5u);
    // The settings are not saved on this road.
    EXPECT_EQ(ReadFile(root_ / "prog" / "Setting.ini"), SettingText());
    // A complete program folder: nothing to say about its skin.
    EXPECT_EQ(Stderr().find("bitmaps:"), std::string::npos) << Stderr();
  }

  // A multi-channel 626M recording a manual clip.
  void RunToAClip() {
    emu::DeviceConfig cfg;
    cfg.multich = true;
    cfg.fps = 15;
    StartDevice(cfg);
    WriteSettings();
    StartClient();
    LogIn();
    WaitForPicture();
    StartClip();
  }

  fs::path root_;
  std::unique_ptr<XvfbServer> xvfb_;
  std::unique_ptr<emu::Device> device_;
  pid_t pid_ = -1;
};

// ---- the end of the session: the display gone, a signal ----

TEST_F(ClientProgramTest, TheDisplayGoingAwayEndsItWithTheClipFinished) {
  RunToAClip();
  if (HasFatalFailure()) return;
  xvfb_->Kill();
  ExpectEndedLikeTheWindowManagersClose(WaitForEnd());
  EXPECT_NE(Stderr().find("the X server went away"), std::string::npos) << Stderr();
}

TEST_F(ClientProgramTest, ItsDisplayConnectionKilledEndsItWithTheClipFinished) {
  RunToAClip();
  if (HasFatalFailure()) return;
  const std::string window = WindowNamed("Tolvane");
  ASSERT_FALSE(window.empty());
  Xdotool("windowkill " + window);  // closes the client's connection to the server
  ExpectEndedLikeTheWindowManagersClose(WaitForEnd());
}

TEST_F(ClientProgramTest, ItsMainWindowDestroyedFromOutsideEndsItWithTheClipFinished) {
  RunToAClip();
  if (HasFatalFailure()) return;
  const std::string window = WindowNamed("Tolvane");
  ASSERT_FALSE(window.empty());
  Xdotool("windowclose " + window);  // XDestroyWindow by another client
  ExpectEndedLikeTheWindowManagersClose(WaitForEnd());
}

// ---- the end of the session during a start that waits for the device ----

// The device stalls one request of the main window's start (its reply never
// comes); a signal or the display going away meanwhile ends the program at
// once, with status 0 and the settings not saved, as it does once the
// window has started.
struct StalledStart {
  const char* path;
  bool displayLost;  // else SIGTERM
};

void PrintTo(const StalledStart& s, std::ostream* out) {
  *out << s.path << (s.displayLost ? " stalled, display lost" : " stalled, SIGTERM");
}

class ClientStalledStartTest : public ClientProgramTest,
                               public ::testing::WithParamInterface<StalledStart> {};

TEST_P(ClientStalledStartTest, EndsAtOnce) {
  StartDevice(emu::DeviceConfig{});
  if (HasFatalFailure()) return;
  WriteSettings();
  device_->AddFault(std::string("reply path=") + GetParam().path + " mode=stall");
  const size_t before = device_->RequestCount();
  StartClient();
  LogIn();
  ASSERT_TRUE(device_->WaitForPath(GetParam().path, 60s, before)) << Stderr();
  if (GetParam().displayLost) {
    xvfb_->Kill();
  } else {
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
  }
  // The end takes under 2 s; the request's own time-out is 15 s or more,
  // so an end that waits for it takes far longer than this bound.
  const int status = WaitForEnd(3);
  ASSERT_NE(status, -1) << "the client still waits for the device\n" << Stderr();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Stderr();
  EXPECT_EQ(ReadFile(root_ / "prog" / "Setting.ini"), SettingText());
}

INSTANTIATE_TEST_SUITE_P(SettingsOrInformationStalled, ClientStalledStartTest,
                         ::testing::Values(StalledStart{"/GetSysCfg.cgi", false},
                                           StalledStart{"/Getdeviceinfo.cgi", false},
                                           StalledStart{"/GetSysCfg.cgi", true},
                                           StalledStart{"/Getdeviceinfo.cgi", true}),
                         [](const ::testing::TestParamInfo<StalledStart>& info) {
                           std::string name = info.param.path + 1;
                           name.resize(name.find('.'));
                           return name + (info.param.displayLost ? "_DisplayLost" : "_Sigterm");
                         });

// ---- no display ----

// A display number that no X server serves while the object lives: the lock
// file that a server takes for its number is taken by this process.
class UnservedDisplay {
 public:
  UnservedDisplay() {
    std::mt19937 random(static_cast<unsigned>(getpid()));
    for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
      const int n = 500 + static_cast<int>(random() % 400);
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
      if (fd < 0) continue;
      char pid[16];
      std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
      const bool written = ::write(fd, pid, 11) == 11;
      ::close(fd);
      if (written && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        lock_ = lock;
        name_ = ":" + std::to_string(n);
      } else {
        fs::remove(lock);
      }
    }
  }
  ~UnservedDisplay() {
    if (!lock_.empty()) fs::remove(lock_);
  }
  const std::string& Name() const { return name_; }

 private:
  std::string lock_, name_;
};

// As X programs do, the program says that it cannot open the display and
// ends with a status that says it failed.
TEST_F(ClientProgramTest, WithoutADisplayItSaysSoAndEnds) {
  const UnservedDisplay unserved;
  ASSERT_FALSE(unserved.Name().empty());
  const struct {
    std::string display, said;
  } cases[] = {
      {"", "display: cannot open display: DISPLAY is not set"},
      {unserved.Name(), "display: cannot open display \"" + unserved.Name() + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("DISPLAY=" + c.display);
    StartClient(false, c.display);
    const int status = WaitForEnd(10);
    ASSERT_NE(status, -1) << "the client runs on unseen\n" << Stderr();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_NE(Stderr().find(c.said), std::string::npos) << Stderr();
  }
}

// ---- a start that fails ----

// The device information refused (and the same with its reply dropped): the
// box says so, and its OK closes the window in order and ends the program.
TEST_F(ClientProgramTest, AFailedDeviceInformationStepEndsTheProgramAfterItsBox) {
  emu::DeviceConfig cfg;
  cfg.multich = true;
  StartDevice(cfg);
  WriteSettings();
  for (const char* fault : {"deviceinfo-fail", "reply path=/Getdeviceinfo.cgi mode=drop"}) {
    SCOPED_TRACE(fault);
    device_->AddFault(fault);
    const size_t before = device_->RequestCount();
    StartClient();
    LogIn();
    ASSERT_TRUE(device_->WaitForPath("/Getdeviceinfo.cgi", 60s, before));
    // The main window, and the box over it with the keyboard.
    const std::string main = WindowNamed("Tolvane : ");
    ASSERT_FALSE(main.empty()) << Stderr();
    ASSERT_TRUE(ABoxHasTheKeyboardOver(main));
    Xdotool("key Return");
    const int status = WaitForEnd(30);
    ASSERT_NE(status, -1) << "the program runs on\n" << Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Stderr();
  }
}

// "CtrlFile.ini" missing, or a folder of that name (which cannot be read):
// the box says so before any login dialog, and its OK ends the program with
// a status that says its start failed.
TEST_F(ClientProgramTest, AMissingOrUnreadableKeyFileEndsTheStartAsFailedAfterItsBox) {
  const fs::path keys = root_ / "prog" / "CtrlFile.ini";
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder of that name" : "missing");
    fs::remove_all(keys);
    if (folder) fs::create_directory(keys);
    StartClient();
    ASSERT_TRUE(Eventually([&] { return !FocusedWindow().empty(); })) << Stderr();
    // The box alone: the login dialog does not come.
    EXPECT_EQ(XdotoolOutput("search --onlyvisible --class NvrClient"), FocusedWindow() + "\n")
        << DescribeWindows();
    Xdotool("key Return");
    const int status = WaitForEnd(30);
    ASSERT_NE(status, -1) << "the program runs on\n" << DescribeWindows() << Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(WEXITSTATUS(status), 0) << Stderr();
  }
}

// ---- damaged program files ----

// The skin folder missing, or one of its bitmaps cut short: one line on
// standard error names it, however many windows then lack their skin.
TEST_F(ClientProgramTest, AMissingOrDamagedSkinIsNamedOnceOnStandardError) {
  emu::DeviceConfig cfg;
  cfg.multich = true;
  StartDevice(cfg);
  WriteSettings();
  const fs::path bmp = root_ / "prog" / "BMP";
  const fs::path kept = root_ / "BMP.kept";
  fs::rename(bmp, kept);
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string named;
  } cases[] = {
      {"folder removed", [] {}, "cannot read the folder \"" + bmp.string() + "\""},
      {"bitmaps cut",
       [&] {
         fs::copy(kept, bmp, fs::copy_options::recursive);
         for (const auto& e : fs::recursive_directory_iterator(bmp))
           if (e.is_regular_file()) fs::resize_file(e.path(), 30);
       },
       "not a bitmap file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    StartClient();
    LogIn();
    WaitForPicture();
    kill(pid_, SIGTERM);
    ASSERT_NE(WaitForEnd(), -1);
    const std::string err = Stderr();
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
    size_t lines = 0;
    for (size_t at = err.find("bitmaps:"); at != std::string::npos;
         at = err.find("bitmaps:", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << err;
  }
}

// A program folder the client cannot write: the close button's orderly end
// cannot save "Setting.ini", and says so on standard error and in a box over
// the main window, which stays until the box is answered.
TEST_F(ClientProgramTest, ARefusedSettingsFileIsSaidAtTheClose) {
  emu::DeviceConfig cfg;
  cfg.multich = true;
  StartDevice(cfg);
  WriteSettings();
  const std::string prog = (root_ / "prog").string();
  if (getuid() == 0) {
    if (std::system(("unshare -m sh -c \"mount --bind '" + prog + "' '" + prog +
                     "' && mount -o remount,ro,bind '" + prog + "' '" + prog + "'\" 2>/dev/null")
                        .c_str()) != 0)
      GTEST_SKIP() << "no read-only mount can be made here";
    StartClient(true);
  } else {
    chmod(prog.c_str(), 0555);
    StartClient();
  }
  LogIn();
  WaitForPicture();
  const std::string main = WindowNamed("Tolvane : ");
  ASSERT_FALSE(main.empty()) << Stderr();
  Xdotool("mousemove 703 14 click 1");  // the title bar's close button
  ASSERT_TRUE(ABoxHasTheKeyboardOver(main));
  EXPECT_EQ(WindowNamed("Tolvane : "), main);
  EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended under its box";
  Xdotool("key Return");
  const int status = WaitForEnd();
  ASSERT_NE(status, -1) << Stderr();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Stderr();
  EXPECT_NE(Stderr().find("settings: \"" + prog + "/Setting.ini\" could not be saved"),
            std::string::npos)
      << Stderr();
  EXPECT_EQ(ReadFile(root_ / "prog" / "Setting.ini"), SettingText());
}

// The signals sent to the client at once, in this order.
using Signals = std::vector<int>;

class ClientSignalTest : public ClientProgramTest, public ::testing::WithParamInterface<Signals> {};

// One signal, or several sent together (a logout or a process manager may
// send all three): none of them is the user's impatient second Ctrl+C, so
// the clip is finished first.
TEST_P(ClientSignalTest, EndsItInOrderWithTheClipFinished) {
  RunToAClip();
  if (HasFatalFailure()) return;
  for (int sig : GetParam()) ASSERT_EQ(kill(pid_, sig), 0);
  ExpectEndedLikeTheWindowManagersClose(WaitForEnd());
}

// Before the main window (the login dialog up) nothing is open that needs
// finishing: the signal ends the program at once, with status 0.
TEST_F(ClientProgramTest, ASignalAtTheLoginDialogEndsItAtOnce) {
  emu::DeviceConfig cfg;
  StartDevice(cfg);
  WriteSettings();
  StartClient();
  ASSERT_TRUE(Eventually([&] { return Xdotool("search --onlyvisible --class NvrClient") == 0; }))
      << Stderr();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const int status = WaitForEnd();
  ASSERT_NE(status, -1) << "the client runs on\n" << Stderr();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Stderr();
  EXPECT_EQ(ReadFile(root_ / "prog" / "Setting.ini"), SettingText());
}

// A backup download under way when a signal ends the program: it is
// stopped as Cancel stops it, and its partial ".dvr" goes; the program ends
// with status 0. The device holds after the third block of a 100 MB
// request; or a player follows the download and stops while it holds its
// lock on the file (the stub player of the hand-off tests as the program
// folder's, which takes the lock at its first notice of new data and keeps
// it).
class ClientBackupSignalTest : public ClientProgramTest,
                               public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    ClientProgramTest::TearDown();
    unsetenv("NVR_STUB_LOG");
    unsetenv("NVR_STUB_SCRIPT");
  }
};

TEST_P(ClientBackupSignalTest, ASignalDuringABackupDownloadLeavesNoPartialFile) {
  const bool player = GetParam();
  emu::DeviceConfig cfg;
  cfg.multich = true;
  cfg.backup_bytes = 16 << 20;
  cfg.faults.push_back(emu::ParseFault(player ? "backup mode=gate at=0" : "backup mode=hold at=2"));
  StartDevice(cfg);
  const fs::path folder = root_ / "backup";
  fs::create_directories(folder);
  std::ofstream settings(root_ / "prog" / "Setting.ini", std::ios::binary);
  settings << SettingText() << "Network File Directory=Z:" << folder.string() << "\r\n";
  const fs::path log = root_ / "player.log";
  if (player) {
    settings << "Dynamic Download Option=1\r\n";
    fs::create_symlink(STUB_PLAYER, root_ / "prog" / "VideoPlayer");
    std::ofstream(root_ / "player.script") << "buffer=0 hold\n";
    setenv("NVR_STUB_LOG", log.c_str(), 1);
    setenv("NVR_STUB_SCRIPT", (root_ / "player.script").c_str(), 1);
  }
  settings.close();
  StartClient();
  LogIn();
  WaitForPicture();
  const std::string main = WindowNamed("Tolvane : ");
  ASSERT_FALSE(main.empty()) << Stderr();
  // SYSTEM CONFIG; in the sheet's tree DVR's expand button, then its
  // "Network Backup".
  Xdotool("mousemove --window " + main + " 700 47 click 1");
  const std::string sheet = WindowNamed("System setting");
  ASSERT_FALSE(sheet.empty()) << Stderr();
  const auto click = [&](int x, int y) {
    Xdotool("mousemove --window " + sheet + " " + std::to_string(x) + " " + std::to_string(y) +
            " click 1");
  };
  click(31, 60);
  click(100, 104);
  // The first disk, 100 MB, Start.
  click(370, 171);
  Xdotool("key Down Return");
  click(330, 245);
  Xdotool("key End BackSpace BackSpace BackSpace");
  Xdotool("type 100");
  click(400, 339);
  const fs::path partial = folder / "CH01_0001.dvr";
  if (player) {
    // The data flows once the player has its download; it takes the lock
    // at its first notice.
    ASSERT_TRUE(Eventually([&] {
      return ReadFile(log).find("notice attach") != std::string::npos;
    })) << "no player follows the download\n"
        << ReadFile(log) << DescribeWindows() << Stderr();
    device_->OpenBackupGate();
    ASSERT_TRUE(Eventually([&] { return ReadFile(log).find("\nhold\n") != std::string::npos; }))
        << ReadFile(log) << Stderr();
  } else {
    ASSERT_TRUE(Eventually([&] {
      std::error_code e;
      return fs::file_size(partial, e) == 3 * 2048;
    })) << "no download held at 6144 bytes in "
        << folder << "\n"
        << DescribeWindows() << Stderr();
  }
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const int status = WaitForEnd();
  ASSERT_NE(status, -1) << "the client runs on\n" << Stderr();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Stderr();
  std::error_code left;
  EXPECT_FALSE(fs::exists(partial)) << fs::file_size(partial, left) << " bytes left";
  EXPECT_TRUE(fs::is_empty(folder));
}

INSTANTIATE_TEST_SUITE_P(HeldByTheDeviceOrByAStoppedPlayer, ClientBackupSignalTest,
                         ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "PlayerHoldsItsLock" : "DeviceHolds");
                         });

INSTANTIATE_TEST_SUITE_P(ShutDownLogoutAndCtrlC, ClientSignalTest,
                         ::testing::Values(Signals{SIGTERM}, Signals{SIGHUP}, Signals{SIGINT},
                                           Signals{SIGTERM, SIGINT, SIGHUP}),
                         [](const ::testing::TestParamInfo<Signals>& info) {
                           std::string name;
                           for (int sig : info.param)
                             name += (name.empty() ? "" : "_") + std::string(sigabbrev_np(sig));
                           return name;
                         });

}  // namespace
