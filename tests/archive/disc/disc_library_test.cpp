// The disc writer with the disc-writing library on pseudo-drives (image
// files with emulated media). Images are read back with isoinfo.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "archive/disc_burner.h"
#include "config/file_open_dialog.h"
#include "disc_fixture.h"
#include "writer_watch.h"

using disctest::DiscFixture;
using disctest::ProgressBarRecorder;

namespace {

constexpr char kIsoInfo[] = "/usr/bin/isoinfo";

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::string ReadBack(const std::string& image, const std::string& name) {
  return Shell(std::string(kIsoInfo) + " -R -i '" + image + "' -x '/" + name + "' 2>/dev/null");
}

std::string Listing(const std::string& image) {
  return Shell(std::string(kIsoInfo) + " -R -i '" + image + "' -f 2>/dev/null");
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen());
  return s;
}

void WriteFile(const std::string& path, const std::string& content, time_t mtime = 0) {
  std::ofstream(path, std::ios::binary) << content;
  if (mtime) {
    struct utimbuf t {
      mtime, mtime
    };
    ::utime(path.c_str(), &t);
  }
}

enum Drive { kCD = 0, kDVD, kEmpty, kClosed, kImage };

struct LibraryTest : DiscFixture {
  LibraryTest() : DiscFixture(DISC_LIBRARY_PATH) {
    std::ofstream(home.Root() + "/disc.conf")
        << "# pseudo-drives of the tests\n"
        << "scan = off\n"
        << "drive = Pseudo CD | " << Image() << " | cd | 20000 | blank\n"
        << "drive = Pseudo DVD | " << home.Root() << "/dvd.iso | dvd | 2295104 | blank\n"
        << "drive = Empty Drive | " << home.Root() << "/none.iso | cd | 20000 | none\n"
        << "drive = Closed Disc | " << home.Root() << "/closed.iso | cd | 20000 | closed\n";
    std::filesystem::create_directories(home.Root() + "/rec");
  }
  std::string Image() const { return home.Root() + "/cd.iso"; }

  // Downloads stand in as files under C:\rec; the writer starts once.
  bool Start() { return Burner().Init("C:\\rec\\none.dvr", BurnProgressProc) == 1; }
  // Checks and burns `name` (a file of C:\rec) onto the drive as `onDisc`.
  int CheckAndBurn(const std::string& name, const std::string& onDisc, Drive drive,
                   bool close = false) {
    CDiscBurner& b = Burner();
    b.Init(("C:\\rec\\" + name).c_str(), BurnProgressProc);
    b.m_strBurnPath = ("C:\\somewhere\\" + onDisc).c_str();
    b.m_iDriveIndex = drive;
    b.m_bCloseDisc = close;
    struct stat st;
    b.m_dwSourceBytes = ::stat((home.Root() + "/rec/" + name).c_str(), &st) == 0 ? st.st_size : 0;
    if (!b.CheckTarget()) return -1;
    return b.Burn();
  }
};

}  // namespace

TEST(DiscLibrary, ListsPseudoDrivesAndTheImageRecorder) {
  LibraryTest f;
  ASSERT_TRUE(f.Start());
  ASSERT_EQ(f.Burner().m_nDriveCount, 5);
  EXPECT_STREQ(f.Burner().m_ppDriveNames[kCD], "Pseudo CD");
  EXPECT_STREQ(f.Burner().m_ppDriveNames[kImage], "Image Recorder");
  f.Burner().m_strBurnPath = "C:\\x\\a.dvr";
  struct Case {
    Drive drive;
    std::uint64_t bytes;
    int result;
    const char* text;
    w32::DWORD media;
  } cases[] = {{kCD, 1048576, 1, nullptr, CDiscBurner::kMediaCD},
               {kCD, 40000ull * 2048, 0, "No available space for writing CD.", 0},
               {kDVD, 500ull * 1048576, 1, nullptr, CDiscBurner::kMediaDVD},
               {kEmpty, 1, 0, "NO DISC", 0},
               {kClosed, 1, 0, "Disc is non writable", 0}};
  for (const Case& c : cases) {
    f.Burner().m_iDriveIndex = c.drive;
    f.Burner().m_dwSourceBytes = c.bytes;
    size_t before = f.boxes.Count();
    EXPECT_EQ(f.Burner().CheckTarget(), c.result) << c.drive;
    if (c.text) {
      EXPECT_EQ(f.boxes.Count(), before + 1);
      EXPECT_EQ(f.boxes.At(before).text, c.text);
    } else {
      EXPECT_EQ(f.Burner().m_dwMediaType, c.media);
    }
  }
}

TEST(DiscLibrary, SessionsAppendAndTheImageReadsAsOneDisc) {
  ProgressBarRecorder bar;
  LibraryTest f;
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  const std::string first = RandomBytes(1048576 + 123, 1), second = RandomBytes(70000, 2);
  WriteFile(f.home.Root() + "/rec/ch01_0001.dvr", first);
  WriteFile(f.home.Root() + "/rec/ch02_0001.dvr", second);
  ASSERT_EQ(f.CheckAndBurn("ch01_0001.dvr", "ch01_0001.DVR", kCD), 1);
  EXPECT_TRUE(f.boxes.Texts().empty()) << f.boxes.Texts()[0];
  EXPECT_EQ(ReadBack(f.Image(), "ch01_0001.DVR"), first);
  EXPECT_NE(Shell(std::string(kIsoInfo) + " -d -i '" + f.Image() + "'").find("Volume id: QMBackup"),
            std::string::npos);
  // Progress: start, range 100, rising positions up to 100, hide.
  auto seen = bar.Seen();
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_pair(w32::DWORD(1), w32::DWORD(0)));
  EXPECT_EQ(seen[1], std::make_pair(w32::DWORD(2), w32::DWORD(100)));
  EXPECT_EQ(seen.back(), std::make_pair(w32::DWORD(4), w32::DWORD(0)));
  for (size_t i = 2; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, 3u);
    if (i > 2) {
      EXPECT_GT(seen[i].second, seen[i - 1].second);
    }
  }
  EXPECT_EQ(seen[seen.size() - 2].second, 100u);

  // The same name again, in other letter case, is refused.
  EXPECT_EQ(f.CheckAndBurn("ch01_0001.dvr", "CH01_0001.dvr", kCD), -1);
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{
                                 "FileName is tha same as other existed file,please modify it"});
  // A second session keeps the first one's file.
  ASSERT_EQ(f.CheckAndBurn("ch02_0001.dvr", "ch02_0001.dvr", kCD), 1);
  EXPECT_EQ(f.boxes.Count(), 1u);
  EXPECT_EQ(ReadBack(f.Image(), "ch01_0001.DVR"), first);
  EXPECT_EQ(ReadBack(f.Image(), "ch02_0001.dvr"), second);
  EXPECT_NE(Shell(std::string(kIsoInfo) + " -d -i '" + f.Image() + "'").find("Volume id: QMBackup"),
            std::string::npos);

  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(before.sa_handler, after.sa_handler);  // the process's signals are left alone
  f.app.reset();
  EXPECT_EQ(f.boxes.Count(), 1u);  // no leaks reported at the end
}

TEST(DiscLibrary, ClosingTheDiscLeavesNothingWritable) {
  LibraryTest f;
  WriteFile(f.home.Root() + "/rec/a.dvr", "first");
  WriteFile(f.home.Root() + "/rec/b.dvr", "second");
  ASSERT_EQ(f.CheckAndBurn("a.dvr", "a.dvr", kCD, true), 1);
  EXPECT_EQ(ReadBack(f.Image(), "a.dvr"), "first");
  EXPECT_EQ(f.CheckAndBurn("b.dvr", "b.dvr", kCD), -1);
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Disc is non writable"});
}

TEST(DiscLibrary, PlayerSetupIsAddedAndTheNewerCopyKept) {
  LibraryTest f;
  f.app->C_SettingINI.m_dwAppendPlayer = 1;
  const std::string setup = f.Prog() + "/Videoplayer_setup.exe";
  WriteFile(setup, "setup of 2001", 1000000000);
  WriteFile(f.home.Root() + "/rec/a.dvr", "a");
  WriteFile(f.home.Root() + "/rec/b.dvr", "b");
  WriteFile(f.home.Root() + "/rec/c.dvr", "c");
  ASSERT_EQ(f.CheckAndBurn("a.dvr", "a.dvr", kCD), 1);
  EXPECT_EQ(ReadBack(f.Image(), "Videoplayer_setup.exe"), "setup of 2001");
  WriteFile(setup, "setup of 1999", 920000000);  // older than the disc's
  ASSERT_EQ(f.CheckAndBurn("b.dvr", "b.dvr", kCD), 1);
  EXPECT_EQ(ReadBack(f.Image(), "Videoplayer_setup.exe"), "setup of 2001");
  WriteFile(setup, "setup of 2004", 1100000000);  // newer
  ASSERT_EQ(f.CheckAndBurn("c.dvr", "c.dvr", kCD), 1);
  EXPECT_EQ(ReadBack(f.Image(), "Videoplayer_setup.exe"), "setup of 2004");
  std::string listing = Listing(f.Image());
  for (const char* name : {"/a.dvr", "/b.dvr", "/c.dvr", "/Videoplayer_setup.exe"})
    EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
  EXPECT_TRUE(f.boxes.Texts().empty());
}

TEST(DiscLibrary, ImageRecorderWritesWhereTheOperatorSays) {
  LibraryTest f;
  std::filesystem::create_directories(f.home.Root() + "/out");
  int answer = w32::IDOK;
  auto previous = SetFileOpenDialogHandler([&](w32::HWND, const char*, const char*, CString* path) {
    *path = "C:\\out\\backup.iso";
    return answer;
  });
  const std::string data = RandomBytes(300000, 3);
  WriteFile(f.home.Root() + "/rec/a.dvr", data);
  ASSERT_EQ(f.CheckAndBurn("a.dvr", "a.dvr", kImage), 1);
  EXPECT_EQ(ReadBack(f.home.Root() + "/out/backup.iso", "a.dvr"), data);
  answer = w32::IDCANCEL;
  ASSERT_EQ(f.CheckAndBurn("a.dvr", "a.dvr", kImage), 1);
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Write CD Error : user aborted"});
  SetFileOpenDialogHandler(previous);
}

namespace {
CDiscBurner* g_abortingBurner = nullptr;
// The operator presses Exit as the burn starts.
void AbortAtStart(int kind, int value) {
  if (kind == 0) g_abortingBurner->m_bAbort = 1;
  BurnProgressProc(kind, value);
}
}  // namespace

TEST(DiscLibrary, AbortStopsTheBurn) {
  ProgressBarRecorder bar;
  LibraryTest f;
  WriteFile(f.home.Root() + "/rec/a.dvr", RandomBytes(4 << 20, 4));
  CDiscBurner& b = f.Burner();
  ASSERT_EQ(b.Init("C:\\rec\\a.dvr", AbortAtStart), 1);
  g_abortingBurner = &b;
  b.m_strBurnPath = "C:\\x\\a.dvr";
  b.m_iDriveIndex = kCD;
  ASSERT_EQ(b.Burn(), 1);
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Write CD Error : user aborted"});
  EXPECT_EQ(b.m_bAbort, 0);
  EXPECT_EQ(bar.Seen().back(), std::make_pair(w32::DWORD(4), w32::DWORD(0)));
  // The medium is as it was: still blank, so the next burn is a first session.
  struct stat st;
  EXPECT_NE(::stat(f.Image().c_str(), &st), 0);
  WriteFile(f.home.Root() + "/rec/b.dvr", "b");
  ASSERT_EQ(f.CheckAndBurn("b.dvr", "b.dvr", kCD), 1);
  EXPECT_EQ(ReadBack(f.Image(), "b.dvr"), "b");
  EXPECT_EQ(f.boxes.Count(), 1u);
}

TEST(DiscLibrary, SessionLargerThanTheMediumIsRefusedAndLeavesItAsItWas) {
  LibraryTest f;
  WriteFile(f.home.Root() + "/rec/a.dvr", "a");
  ASSERT_EQ(f.CheckAndBurn("a.dvr", "a.dvr", kCD), 1);
  struct stat before, after;
  ASSERT_EQ(::stat(f.Image().c_str(), &before), 0);
  // The writer's space test sees the download's size; the file is larger.
  WriteFile(f.home.Root() + "/rec/big.dvr", "");
  std::filesystem::resize_file(f.home.Root() + "/rec/big.dvr", 20000 * 2048);  // sparse
  CDiscBurner& b = f.Burner();
  b.Init("C:\\rec\\big.dvr", BurnProgressProc);
  b.m_strBurnPath = "C:\\x\\big.dvr";
  b.m_iDriveIndex = kCD;
  ASSERT_EQ(b.Burn(), 1);
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Write CD Error : burn failed"});
  ASSERT_EQ(::stat(f.Image().c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(ReadBack(f.Image(), "a.dvr"), "a");
}

TEST(DiscLibrary, NullDevicesRecordsAndTracksGetFailures) {
  LibraryTest f;
  ASSERT_TRUE(f.Start());
  EXPECT_EQ(NeroGetAPIVersion(), 6609);
  EXPECT_EQ(NeroOpenDevice(nullptr), nullptr);
  EXPECT_EQ(NeroGetCDInfo(nullptr, 0), nullptr);
  int result = -1;
  void* stamp = &result;
  EXPECT_EQ(NeroImportDataTrack(nullptr, 1, &stamp, nullptr, 0, &result), nullptr);
  EXPECT_EQ(result, discapi::kImportDrive);
  EXPECT_EQ(stamp, nullptr);
  EXPECT_EQ(NeroBurn(nullptr, 0, nullptr, 4, 0, nullptr), discapi::kBurnInvalidDrive);
  void* device = NeroOpenDevice(discapi::DriveAt(f.Burner().m_pDriveInfos, kCD));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(NeroBurn(device, 0, nullptr, 4, 0, nullptr), discapi::kBurnUnknownFormat);
  discapi::WriteRecord record{};
  EXPECT_EQ(NeroBurn(device, 0, &record, 4, 0, nullptr), discapi::kBurnUnknownFormat);
  NeroCloseDevice(device);
  NeroCloseDevice(device);  // a second close of the same device is ignored
  NeroFreeIsoTrack(nullptr);
  NeroFreeIsoItemTree(nullptr);
  NeroFreeCDStamp(nullptr);
  NeroFreeMem(nullptr);
  f.app.reset();
  EXPECT_TRUE(f.boxes.Texts().empty());
}

TEST(DiscLibrary, EndReportsObjectsStillInUse) {
  LibraryTest f;
  ASSERT_TRUE(f.Start());
  void* device = NeroOpenDevice(discapi::DriveAt(f.Burner().m_pDriveInfos, kCD));
  ASSERT_NE(device, nullptr);
  f.app.reset();  // ends the library while the device is open
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Detected memory leaks"});
}

// The drive reads idle before the writer has let go of it and of the burn's
// options: nothing the writer holds is used or freed before it has ended.
TEST(DiscLibrary, TheWriterHasLetGoBeforeTheSessionHeadIsRewrittenAndItsOptionsFreed) {
  LibraryTest f;
  const std::string first = RandomBytes(300000, 5), second = RandomBytes(70000, 6);
  WriteFile(f.home.Root() + "/rec/a.dvr", first);
  WriteFile(f.home.Root() + "/rec/b.dvr", second);
  writer_watch::Watch(true);
  EXPECT_EQ(f.CheckAndBurn("a.dvr", "a.dvr", kCD), 1);
  EXPECT_EQ(f.CheckAndBurn("b.dvr", "b.dvr", kCD), 1);
  writer_watch::Watch(false);
  EXPECT_EQ(writer_watch::Uses(), std::vector<std::string>{});
  EXPECT_TRUE(f.boxes.Texts().empty()) << f.boxes.Texts()[0];
  EXPECT_EQ(ReadBack(f.Image(), "a.dvr"), first);
  EXPECT_EQ(ReadBack(f.Image(), "b.dvr"), second);
}
