// The window channel's frames and the named mutex shared between processes.
// The channel itself is driven end to end by the player hand-off tests.
#include "w32/ipc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "w32/ipc_frames.h"
#include "w32/kernel.h"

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
