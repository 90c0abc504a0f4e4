// Starting programs: argument vectors, the ".exe" fall-back, failures.
#include "w32/proc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "w32/kernel.h"
#include "w32/testkit_fs.h"

namespace {

using w32::testkit::TempDrive;

// A program that writes its arguments, one a line, into args.txt.
void WriteEcho(const TempDrive& drive, const std::string& rel) {
  drive.Write(rel, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                       drive.Path("args.txt") + "\"\nexit 7\n");
  ::chmod(drive.Path(rel).c_str(), 0755);
}

TEST(Proc, ArgumentsArriveAsTheyWereGivenAndExeFallsBackToTheBareName) {
  TempDrive drive;
  WriteEcho(drive, "app/VideoPlayer");
  w32::PROCESS_INFORMATION pi;
  ASSERT_TRUE(w32::proc::CreateProcessArgs(
      "C:\\app\\VideoPlayer.exe", {"/home/a b/ALARM 1.QMK", "CONVERT=0", "$(x) \"q\""},
      w32::CREATE_NEW_PROCESS_GROUP | w32::HIGH_PRIORITY_CLASS, &pi));
  EXPECT_GT(w32::proc::ProcessIdOf(pi.hProcess), 0);
  w32::DWORD code = 0;
  ASSERT_TRUE(w32::proc::WaitForProcessExit(pi.hProcess, 10000, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(drive.Read("args.txt"), "/home/a b/ALARM 1.QMK\nCONVERT=0\n$(x) \"q\"\n");
  w32::CloseHandle(pi.hProcess);
  w32::CloseHandle(pi.hThread);
}

TEST(Proc, CommandLineIsSplitByThePlatformRules) {
  TempDrive drive;
  WriteEcho(drive, "echo");
  char line[] = R"(one "two three" a\\\"b c\\"d e" "")";
  w32::PROCESS_INFORMATION pi;
  ASSERT_TRUE(w32::CreateProcess("C:\\echo", line, nullptr, nullptr, w32::FALSE, 0, nullptr,
                                 nullptr, nullptr, &pi));
  ASSERT_TRUE(w32::proc::WaitForProcessExit(pi.hProcess, 10000, nullptr));
  EXPECT_EQ(drive.Read("args.txt"), "one\ntwo three\na\\\"b\nc\\d e\n\n");
  w32::CloseHandle(pi.hProcess);
  w32::CloseHandle(pi.hThread);
}

TEST(Proc, FailuresAreReportedWithTheirError) {
  TempDrive drive;
  drive.Write("plain.exe", "not a program");
  struct Case {
    std::string program;
    std::vector<std::string> args;
    w32::DWORD error;
  } cases[] = {
      {"C:\\missing.exe", {}, w32::ERROR_FILE_NOT_FOUND},
      {"C:\\plain.exe", {}, w32::ERROR_BAD_EXE_FORMAT},
      {"C:\\" + std::string(5000, 'x') + ".exe", {}, w32::ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case& c : cases) {
    w32::SetLastError(0);
    w32::PROCESS_INFORMATION pi;
    EXPECT_FALSE(w32::proc::CreateProcessArgs(c.program.c_str(), c.args, 0, &pi))
        << c.program.substr(0, 20);
    EXPECT_EQ(w32::GetLastError(), c.error) << c.program.substr(0, 20);
    EXPECT_EQ(pi.hProcess, 0u);
  }
  WriteEcho(drive, "echo");
  EXPECT_FALSE(w32::proc::CreateProcessArgs("C:\\echo", {std::string(200000, 'a')}, 0, nullptr));
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
