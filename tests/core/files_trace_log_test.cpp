// "trace.log" with its line limit and guard; "DebugTrace.log".

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "core/trace_log.h"
#include "w32/fs.h"
#include "w32/testkit_fs.h"

namespace {

std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

class TraceLog : public ::testing::Test {
 protected:
  void SetUp() override { TraceLogInit(300, "C:\\Program\\"); }
  void TearDown() override { TraceLogClose(); }
  void WriteLines(int from, int to) {
    for (int i = from; i <= to; ++i) TraceLogWrite(("line " + std::to_string(i)).c_str());
  }
  w32::testkit::TempDrive drive_;
  const bool folder_ = (drive_.Write("Program/.keep", ""), true);
};

TEST_F(TraceLog, KeepsTheLastLines) {
  struct Case {
    int writes;
    std::string content;
  };
  const Case cases[] = {
      {1, Lines(1, 1)},  // a missing file is created with the one line
      {300, Lines(1, 300)},
      {301, Lines(2, 301)},  // the oldest line goes
      {305, Lines(6, 305)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writes);
    std::remove(drive_.Path("Program/trace.log").c_str());
    WriteLines(1, c.writes);
    EXPECT_EQ(drive_.Read("Program/trace.log"), c.content);
  }
}

TEST_F(TraceLog, ShortLineReplacingALongOneLeavesNoStrayBytes) {
  std::string old = std::string(90, 'x') + "\r\n" + Lines(2, 300);
  drive_.Write("Program/trace.log", old);
  TraceLogWrite("new");
  EXPECT_EQ(drive_.Read("Program/trace.log"), Lines(2, 300) + "new\r\n");
}

TEST_F(TraceLog, LongerFilesAreNotTrimmed) {
  drive_.Write("Program/trace.log", Lines(1, 310));
  TraceLogWrite("line 311");
  EXPECT_EQ(drive_.Read("Program/trace.log"), Lines(1, 311));
  // Lines over 99 characters count as several pieces.
  drive_.Write("Program/trace.log", std::string(150, 'y') + "\r\n" + Lines(3, 300));
  TraceLogWrite("z");
  EXPECT_EQ(drive_.Read("Program/trace.log"),
            std::string(51, 'y') + "\r\n" + Lines(3, 300) + "z\r\n");
}

TEST_F(TraceLog, AFailedOpenReleasesTheGuard) {
  // A folder in the file's place: the log cannot be opened.
  ASSERT_EQ(mkdir(drive_.Path("Program/trace.log").c_str(), 0700), 0);
  TraceLogWrite("lost");
  ASSERT_EQ(rmdir(drive_.Path("Program/trace.log").c_str()), 0);
  TraceLogWrite("kept");  // would wait for ever if the guard stayed taken
  EXPECT_EQ(drive_.Read("Program/trace.log"), "kept\r\n");
}

TEST_F(TraceLog, WritersOnSeveralThreadsNeverInterleave) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 100; ++i) TraceLogWrite(("writer " + std::to_string(t)).c_str());
    });
  }
  for (auto& w : writers) w.join();
  std::string content = drive_.Read("Program/trace.log");
  size_t lines = 0;
  for (size_t pos = 0; (pos = content.find("\r\n", pos)) != std::string::npos; pos += 2) ++lines;
  EXPECT_EQ(lines, 300u);
  EXPECT_EQ(content.size(), 300u * 10u);  // "writer N" + CR LF, whole lines only
}

TEST(DebugTrace, CreatedEmptyAtEveryOpen) {
  w32::testkit::TempDrive drive;
  drive.Write("Program/DebugTrace.log", "left over");
  {
    CDebugTrace trace;
    EXPECT_EQ(trace.Open("C:\\Program\\"), 1);
    EXPECT_EQ(drive.Read("Program/DebugTrace.log"), "");
    EXPECT_EQ(trace.Write("one"), 1);
    EXPECT_EQ(trace.Write("two"), 1);
    EXPECT_EQ(trace.m_dwWriteCount, 2u);
    EXPECT_EQ(drive.Read("Program/DebugTrace.log"), "one\r\ntwo\r\n");
    EXPECT_EQ(trace.Close(), 1);
    EXPECT_EQ(trace.Write("closed"), 0);
    EXPECT_EQ(trace.Write("closed again"), 0);  // the guard was set again
  }
  CDebugTrace missing;
  EXPECT_EQ(missing.Open("C:\\NoFolder\\"), 0);
}

}  // namespace
