// The window channel's frames and the named mutex shared between processes.
// The channel itself is driven end to end by the player hand-off tests.
#include "w32/ipc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "w32/ipc_frames.h"
#include "w32/kernel.h"
#include "w32/proc.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

using namespace w32;
using namespace w32::ipc;

namespace {

std::vector<std::uint8_t> Raw(std::uint32_t kind, std::uint32_t body, std::size_t extra = 0) {
  std::vector<std::uint8_t> v(8 + extra, 0);
  std::memcpy(&v[0], &kind, 4);
  std::memcpy(&v[4], &body, 4);
  return v;
}

class PrivateRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nvr-ipc-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
    ::chmod(path_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(path_);
  }
  std::string path_;
};

}  // namespace

TEST(IpcFrames, RoundTripAndSplitInput) {
  Frame send;
  send.kind = kSendFrame;
  send.message = 0x4A;
  send.flags = kWParamSenderWindow | kCopyData;
  send.id = 7;
  send.target = 0x10012;
  send.wParam = 0x10020;
  send.lParam = 2;
  send.data = std::string(1024, 'x');
  const auto bytes = EncodeFrame(send);
  Frame out;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    ASSERT_EQ(ParseFrame(bytes.data(), cut, &out), 0) << cut;
  ASSERT_EQ(ParseFrame(bytes.data(), bytes.size(), &out), long(bytes.size()));
  EXPECT_EQ(EncodeFrame(out), bytes);
  EXPECT_EQ(out.data.size(), 1024u);
}

TEST(IpcFrames, MalformedFramesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto withFlags = [](std::uint32_t kind, std::uint32_t flags, std::uint32_t body) {
    auto v = Raw(kind, body, body);
    std::memcpy(&v[12], &flags, 4);
    return v;
  };
  const Case cases[] = {
      {"unknown kind", Raw(9, 0)},
      {"post too short", Raw(kPostFrame, 31)},
      {"post with data", Raw(kPostFrame, 33)},
      {"copied data over 1024 bytes", Raw(kSendFrame, 40 + 1025)},
      {"class name over 260 bytes", Raw(kWindowFrame, 16 + 261)},
      {"idle with a body", Raw(kIdleFrame, 1)},
      {"unknown flag", withFlags(kPostFrame, 32, 32)},
      {"both window kinds", withFlags(kPostFrame, 3, 32)},
      {"copied data on a post", withFlags(kPostFrame, kCopyData, 32)},
  };
  for (const Case& c : cases) {
    Frame f;
    EXPECT_EQ(ParseFrame(c.bytes.data(), c.bytes.size(), &f), -1) << c.what;
  }
}

TEST_F(PrivateRuntime, NamedMutexFollowsItsLockFile) {
  HANDLE m = CreateMutex(nullptr, FALSE, "NETWORKBK_42");
  ASSERT_NE(m, 0u);
  const std::string lock = kernel::RuntimeFolder() + "/mutex-NETWORKBK_42.lock";
  // Another process holding the lock file holds the mutex.
  int other = ::open(lock.c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
  ::flock(other, LOCK_UN);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);      // ours now
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursion
  ReleaseMutex(m);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ReleaseMutex(m);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  // Names that are no file names are escaped.
  HANDLE odd = CreateMutex(nullptr, FALSE, "a/b c");
  ASSERT_NE(odd, 0u);
  EXPECT_TRUE(std::filesystem::exists(kernel::RuntimeFolder() + "/mutex-a%2Fb%20c.lock"));
  CloseHandle(odd);
  CloseHandle(m);
}

TEST_F(PrivateRuntime, AFolderOthersMayEnterIsRefused) {
  ASSERT_FALSE(kernel::RuntimeFolder().empty());
  ::chmod((path_ + "/nvrclient").c_str(), 0755);
  EXPECT_EQ(kernel::RuntimeFolder(), "");
  EXPECT_EQ(CreateMutex(nullptr, FALSE, "x"), 0u);
  EXPECT_NE(CreateMutex(nullptr, FALSE, nullptr), 0u);  // unnamed ones need no folder
}

namespace {

std::vector<MSG> g_probed;

LRESULT ProbeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_USER) {
    MSG m{};
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    g_probed.push_back(m);
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// A peer on plain sockets: only the accepted message to a window of this
// process arrives, its window parameter as the peer's window here; a frame
// over the size limit or of an unknown kind closes the channel.
TEST_F(PrivateRuntime, APeerGetsOnlyWhatThisProcessAccepts) {
  testkit::Desktop desk;
  WNDCLASSEXA wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.lpszClassName = "IpcProbe";
  RegisterClassEx(&wc);
  HWND probe = CreateWindowEx(0, "IpcProbe", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  constexpr UINT kReady = WM_USER + 3585;
  AcceptFromPeers({kReady});
  SetWindowParams(kReady, false, true);
  ASSERT_FALSE(kernel::RuntimeFolder().empty());
  for (const char* mode : {"posts", "garbage"}) {
    SCOPED_TRACE(mode);
    g_probed.clear();
    PROCESS_INFORMATION info;
    ASSERT_TRUE(proc::CreateProcessArgs(RAW_PEER, {std::to_string(probe), mode}, 0, &info));
    ASSERT_EQ(WaitForInputIdle(info.hProcess, 10000), WAIT_OBJECT_0);
    // The peer ends once this process has closed the channel.
    DWORD code = 0;
    ASSERT_TRUE(proc::WaitForProcessExit(info.hProcess, 20000, &code));
    EXPECT_EQ(code, 0u);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    if (std::string(mode) == "posts") {
      ASSERT_EQ(g_probed.size(), 1u);
      EXPECT_EQ(g_probed[0].message, kReady);
      const HWND peerWindow = HWND(g_probed[0].lParam);
      char cls[32] = {};
      GetClassName(peerWindow, cls, sizeof cls);
      EXPECT_STREQ(cls, "RawPeer");
      DWORD pid = 1;
      GetWindowThreadProcessId(peerWindow, &pid);
      EXPECT_EQ(pid, 0u);  // the channel is closed
      EXPECT_FALSE(PostMessage(peerWindow, kReady, 0, 0));
    } else {
      EXPECT_TRUE(g_probed.empty());
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  DestroyWindow(probe);
}
