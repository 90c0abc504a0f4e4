// Tests that broadcast or listen on fixed ports run inside network
// namespaces of their own: the test runs itself again in a child inside new
// (user and) network namespaces, where it sets up a veth pair and may bind
// any port, and never touches the machine's real interfaces.
#pragma once

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace netns {

// The variable that tells the child it runs inside the namespaces.
constexpr char kInsideEnv[] = "NVR_TEST_IN_NETNS";

inline bool Inside() { return std::getenv(kInsideEnv) != nullptr; }

// Runs the current test again in a child inside new (user and) network
// namespaces; its exit status, or -1 when namespaces are not available.
inline int RunCurrentTestInside() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (const char* flags : {"--user --map-root-user --net", "--net"}) {
    const std::string probe =
        std::string("unshare ") + flags + " ip link add v0 type veth peer name v1 >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) continue;
    const std::string run = std::string(kInsideEnv) + "=1 unshare " + flags + " '" + self +
                            "' --gtest_filter=" + info->test_suite_name() + "." + info->name();
    const int rc = std::system(run.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128;
  }
  return -1;
}

// Inside: checks that the namespace is fresh (only "lo") and sets up the
// loopback and a veth pair, 10.77.0.1/24 on v0. False with a failure
// recorded otherwise.
inline bool SetUpInside() {
  struct if_nameindex* names = ::if_nameindex();
  if (names == nullptr) {
    ADD_FAILURE() << "no interfaces";
    return false;
  }
  const bool fresh = names[0].if_name && std::string(names[0].if_name) == "lo" && !names[1].if_name;
  ::if_freenameindex(names);
  if (!fresh) {
    ADD_FAILURE() << kInsideEnv << " is set outside a new network namespace";
    return false;
  }
  const int rc = std::system(
      "ip link set lo up && ip link add v0 type veth peer name v1 && "
      "ip addr add 10.77.0.1/24 dev v0 && ip link set v1 up && ip link set v0 up");
  EXPECT_EQ(rc, 0);
  return rc == 0;
}

}  // namespace netns

// Outside the namespaces: runs the test inside them and reports, or skips
// it where none can be made. Inside: sets them up and goes on.
#define NVR_RUN_IN_NETWORK_NAMESPACE()                                                       \
  do {                                                                                       \
    if (!netns::Inside()) {                                                                  \
      const int rc = netns::RunCurrentTestInside();                                          \
      if (rc < 0)                                                                            \
        GTEST_SKIP() << "skipped: cannot create a network namespace here (needs user "       \
                        "namespaces or root, and the ip tool); discovery is never tried on " \
                        "real interfaces";                                                   \
      EXPECT_EQ(rc, 0) << "the test inside the namespace failed (its output is above)";      \
      return;                                                                                \
    }                                                                                        \
    ASSERT_TRUE(netns::SetUpInside());                                                       \
  } while (0)
