// ShellExecute "open": the opener gets the target; other verbs and empty
// targets are refused; without an opener on PATH the call fails.
#include "w32/shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace w32;

TEST(Shell, OpenHandsTheTargetToTheOpener) {
  std::vector<std::string> opened;
  auto previous = proc::SetShellOpenHandler([&](const std::string& t) {
    opened.push_back(t);
    return true;
  });
  EXPECT_GT(ShellExecute(0, "open", "http://example.com/", nullptr, nullptr, 3), 32u);
  EXPECT_GT(ShellExecute(0, nullptr, "/tmp/x.txt", nullptr, nullptr, 1), 32u);
  EXPECT_EQ(ShellExecute(0, "print", "/tmp/x.txt", nullptr, nullptr, 1),
            static_cast<HINSTANCE>(SE_ERR_NOASSOC));
  EXPECT_EQ(ShellExecute(0, "open", "", nullptr, nullptr, 1), static_cast<HINSTANCE>(SE_ERR_FNF));
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/", "/tmp/x.txt"}));
  proc::SetShellOpenHandler(previous);
  // The real opener, looked for on an empty PATH, is missing.
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(ShellExecute(0, "open", "http://example.com/", nullptr, nullptr, 1),
            static_cast<HINSTANCE>(SE_ERR_FNF));
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
