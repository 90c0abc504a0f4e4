// Run-time loading: Windows paths, bare names through the program folder and
// "PATH", missing entries, freeing, and the absent version resources.
#include "w32/dl.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "w32/cfg.h"
#include "w32/fs.h"
#include "w32/testkit_fs.h"

using namespace w32;

namespace {

using AnswerFn = int (*)();

class PathGuard {
 public:
  PathGuard() {
    if (const char* v = ::getenv("PATH")) saved_ = v;
  }
  ~PathGuard() {
    if (saved_) ::setenv("PATH", saved_->c_str(), 1);
  }

 private:
  std::optional<std::string> saved_;
};

}  // namespace

TEST(DynamicLibrary, LoadsByPathAndByBareNameAndFreesOncePerLoad) {
  testkit::TempDrive drive;
  PathGuard path;
  std::filesystem::create_directories(drive.Root() + "/libs");
  std::filesystem::copy_file(SAMPLE_MODULE_PATH, drive.Root() + "/libs/Sample.dll");

  HMODULE byPath = LoadLibrary("C:\\LIBS\\sample.dll");  // names match ignoring case
  ASSERT_NE(byPath, 0u);
  auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(byPath, "SampleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(byPath, "Missing"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  EXPECT_EQ(LoadLibrary("Sample.dll"), 0u);  // not on "PATH" yet
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  SetEnvironmentVariable("PATH", "C:\\nowhere;C:\\libs\\;/usr/bin");
  HMODULE byName = LoadLibrary("Sample.dll");
  ASSERT_NE(byName, 0u);
  EXPECT_NE(byName, byPath);

  EXPECT_TRUE(FreeLibrary(byPath));
  EXPECT_FALSE(FreeLibrary(byPath));
  EXPECT_EQ(GetProcAddress(byPath, "SampleAnswer"), nullptr);
  // The other load still holds the library.
  answer = reinterpret_cast<AnswerFn>(GetProcAddress(byName, "SampleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(FreeLibrary(byName));
  EXPECT_EQ(LoadLibrary(""), 0u);
  EXPECT_EQ(LoadLibrary("C:\\libs"), 0u);  // a folder is no library
}

TEST(DynamicLibrary, FilesHaveNoVersionResource) {
  DWORD handle = 7;
  EXPECT_EQ(GetFileVersionInfoSize("C:\\any.dll", &handle), 0u);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  char data[16];
  EXPECT_FALSE(GetFileVersionInfo("C:\\any.dll", 0, sizeof data, data));
}
