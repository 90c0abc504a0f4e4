// The disc writer against mock libraries: start-up, the target check, the
// burn's requests and reports, the callbacks and the progress bar.
#include "archive/disc_burner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "config/file_open_dialog.h"
#include "disc_fixture.h"
#include "w32/testkit_filedialog.h"

using disctest::DiscFixture;
using disctest::ProgressBarRecorder;

namespace {

struct BurnerTest : DiscFixture {
  BurnerTest() : DiscFixture(MOCK_FULL_PATH) {}
  // Starts the writer on a mock with one drive and a file to write.
  int Start(const char* drive = "Mock Writer") {
    std::strcpy(Mock()->driveNames[0], drive);
    std::ofstream(home.Root() + "/rec.dvr") << "recording";
    return Burner().Init("C:\\rec.dvr", BurnProgressProc);
  }
};

}  // namespace

TEST(DiscBurner, StartUpFailuresAreReported) {
  {
    DiscFixture f("");
    EXPECT_EQ(f.Burner().Init("", BurnProgressProc), 0);
    EXPECT_EQ(f.Burner().Init("C:\\a.dvr", BurnProgressProc), 0);
    EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{"File name is not valid",
                                                         "You should download nero first."}));
  }
  struct Case {
    int initResult, listMode, result;
    std::vector<std::string> texts;
  } cases[] = {
      {0, 0, 1, {}},
      {1, 0, 1, {"The arguments are not valid."}},
      {5, 0, 1, {"An error occured. The type of error cannot be determined."}},
      {0, 1, 0, {"No available devices."}},
      {0, 2, 0, {"The number of available devices is 0."}},
  };
  for (const Case& c : cases) {
    BurnerTest f;
    f.Mock()->initResult = c.initResult;
    f.Mock()->driveListMode = c.listMode;
    EXPECT_EQ(f.Start(), c.result);
    EXPECT_EQ(f.boxes.Texts(), c.texts) << c.initResult << "/" << c.listMode;
    EXPECT_EQ(f.Burner().m_bStarted, c.result);
    EXPECT_STREQ(f.Mock()->settingsSoftware, "Tolvane");
    EXPECT_STREQ(f.Mock()->settingsFilesPath, "QMBackup");
  }
}

TEST(DiscBurner, LeaksReportedByTheLibraryAtTheEndAreShown) {
  BurnerTest f;
  f.Mock()->doneResult = 1;
  ASSERT_EQ(f.Start(), 1);
  EXPECT_EQ(f.Burner().m_nDriveCount, 1);
  EXPECT_STREQ(f.Burner().m_ppDriveNames[0], "Mock Writer");
  f.app.reset();
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Detected memory leaks"});
}

TEST(DiscBurner, TargetCheckOfNameSpaceAndMedia) {
  struct Case {
    const char* name;
    std::uint64_t bytes;
    std::uint32_t freeBlocks, mask;
    int noInfo, result;
    const char* text;
    std::uint32_t mediaType;
  } cases[] = {
      {"C:\\x\\a.dvr", 1048576, 2560, 0x1, 0, 1, nullptr, 1},
      {"C:\\x\\a.dv", 1048576, 2560, 0x1, 0, 0, "The extension of file name should be (dvr)", 1},
      {"C:\\x\\a.dvr", 1048576, 512, 0x1, 0, 0, "No available space for writing CD.", 1},
      // 2295104 blocks x 2048 passes 4 GiB; read in 32 bits it was 387 MiB.
      {"C:\\x\\a.DVR", 500ull * 1048576, 2295104, 0x10, 0, 1, nullptr, 0xC001C},
      {"C:\\x\\a.dvr", 1048576, 2560, 0x80000, 0, 1, nullptr, 0xC001C},
      {"C:\\x\\a.dvr", 1048576, 2560, 0, 0, 0, "NO DISC", 0},
      {"C:\\x\\a.dvr", 1048576, 2560, 0x20, 0, 0, "Disc is non writable", 1024},
      {"C:\\x\\a.dvr", 1048576, 2560, 0x1, 1, 0, "NO DISC", 0},
  };
  for (const Case& c : cases) {
    BurnerTest f;
    ASSERT_EQ(f.Start(), 1);
    f.Mock()->freeBlocks = c.freeBlocks;
    f.Mock()->mediaMask = c.mask;
    f.Mock()->noDiscInfo = c.noInfo;
    f.Burner().m_strBurnPath = c.name;
    f.Burner().m_dwSourceBytes = c.bytes;
    EXPECT_EQ(f.Burner().CheckTarget(), c.result) << c.name << " " << c.freeBlocks << " " << c.mask;
    EXPECT_EQ(f.boxes.Texts(),
              c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    if (c.result) {
      EXPECT_EQ(f.Burner().m_dwMediaType, c.mediaType);
      EXPECT_EQ(f.Mock()->importTrackSeen, 1u);
    }
  }
}

TEST(DiscBurner, PlayerSetupCountsInTheSpaceWhenAppended) {
  BurnerTest f;
  ASSERT_EQ(f.Start(), 1);
  std::ofstream(f.Prog() + "/Videoplayer_setup.exe") << std::string(3 * 2048 + 1, 'p');
  f.Mock()->freeBlocks = 5;  // 10240 bytes
  f.Burner().m_dwSourceBytes = 0;
  EXPECT_EQ(f.Burner().CheckTarget(), 1);
  f.app->C_SettingINI.m_dwAppendPlayer = 1;
  EXPECT_EQ(f.Burner().CheckTarget(), 0);  // 6145 + 4096 > 10240
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"No available space for writing CD."});
}

TEST(DiscBurner, NameOfTheLastSessionIsRefusedInAnyCase) {
  BurnerTest f;
  ASSERT_EQ(f.Start(), 1);
  f.Mock()->importCount = 2;
  std::strcpy(f.Mock()->importNames[0], "other.dvr");
  std::strcpy(f.Mock()->importNames[1], "ch01_0001.DVR");
  f.Burner().m_strBurnPath = "C:\\x\\CH01_0001.dvr";
  EXPECT_EQ(f.Burner().CheckTarget(), 0);
  f.Burner().m_strBurnPath = "C:\\x\\CH01_0002.dvr";
  EXPECT_EQ(f.Burner().CheckTarget(), 1);
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{
                                 "FileName is tha same as other existed file,please modify it"});
}

TEST(DiscBurner, ImageRecorderSkipsSpaceAndMediaTests) {
  BurnerTest f;
  ASSERT_EQ(f.Start("Image Recorder"), 1);
  f.Mock()->freeBlocks = 0;
  f.Mock()->mediaMask = 0x20;
  f.Burner().m_dwSourceBytes = 1 << 30;
  EXPECT_EQ(f.Burner().CheckTarget(), 1);
  EXPECT_EQ(f.Mock()->infoCalls, 1);  // only the one before the import
  EXPECT_EQ(f.Mock()->infoFlagsSeen[0], 0u);
}

TEST(DiscBurner, BurnRequestsAndProgress) {
  ProgressBarRecorder bar;
  BurnerTest f;
  ASSERT_EQ(f.Start(), 1);
  f.Burner().m_strBurnPath = "C:\\x\\On Disc.dvr";
  MockControl* m = f.Mock();
  m->progressCount = 3;
  m->progressSteps[0] = 10;
  m->progressSteps[1] = 60;
  m->progressSteps[2] = 100;
  EXPECT_EQ(f.Burner().Burn(), 1);
  EXPECT_TRUE(f.boxes.Texts().empty());
  EXPECT_EQ(m->burnFlagsSeen, 20u);
  EXPECT_EQ(m->burnKindSeen, 0);
  EXPECT_EQ(m->burnMaskSeen, 1u);
  EXPECT_STREQ(m->trackNameSeen, "QMBackup");
  EXPECT_EQ(m->trackFlagsSeen, 11u);
  ASSERT_EQ(m->burnItemCount, 1);
  EXPECT_STREQ(m->burnItemNames[0], "On Disc.dvr");
  EXPECT_EQ(m->tracksAlive, 0);
  using P = std::pair<w32::DWORD, w32::DWORD>;
  EXPECT_EQ(bar.Seen(), (std::vector<P>{{1, 0}, {2, 100}, {3, 10}, {3, 60}, {3, 100}, {4, 0}}));
  f.Burner().m_bCloseDisc = 1;
  m->mediaMask = 0x10;  // a DVD: the record asks for any DVD
  EXPECT_EQ(f.Burner().Burn(), 1);
  EXPECT_EQ(m->burnFlagsSeen, 4u);
  EXPECT_EQ(m->burnMaskSeen, 0xC001Cu);
  m->mediaMask = 0x20000000;  // unknown kinds keep the type the disc had
  EXPECT_EQ(f.Burner().Burn(), 1);
  EXPECT_EQ(m->burnMaskSeen, 0xC001Cu);
}

// The disc's last session is imported before every burn and every target
// check: the volume name that comes with the import is given back also
// when the session holds no file.
TEST(DiscBurner, AnImportWithoutFilesGivesBackItsVolumeName) {
  BurnerTest f;
  ASSERT_EQ(f.Start(), 1);
  f.Burner().m_strBurnPath = "C:\\x\\a.dvr";
  MockControl* m = f.Mock();
  m->importVolumeName = 1;
  m->importCount = 0;
  EXPECT_EQ(f.Burner().CheckTarget(), 1);
  EXPECT_EQ(f.Burner().Burn(), 1);
  EXPECT_EQ(m->volumeNamesGiven, 2);
  EXPECT_EQ(m->volumeNamesFreed, 2);
  EXPECT_TRUE(f.boxes.Texts().empty());
}

TEST(DiscBurner, BurnMergesTheLastSessionAndAppendsThePlayer) {
  BurnerTest f;
  ASSERT_EQ(f.Start(), 1);
  std::ofstream(f.Prog() + "/Videoplayer_setup.exe") << "setup";
  f.app->C_SettingINI.m_dwAppendPlayer = 1;
  f.Burner().m_strBurnPath = "C:\\x\\new.dvr";
  MockControl* m = f.Mock();
  m->importCount = 2;  // newer than the files here: the disc's player stays
  std::strcpy(m->importNames[0], "VIDEOPLAYER_SETUP.EXE");
  std::strcpy(m->importNames[1], "old.dvr");
  EXPECT_EQ(f.Burner().Burn(), 1);
  ASSERT_EQ(m->burnItemCount, 3);
  EXPECT_STREQ(m->burnItemNames[0], "new.dvr");
  EXPECT_STREQ(m->burnItemNames[1], "VIDEOPLAYER_SETUP.EXE");
  EXPECT_STREQ(m->burnItemNames[2], "old.dvr");
  EXPECT_NE(m->burnStampSeen, nullptr);
}

TEST(DiscBurner, BurnAndImportResultsAreReported) {
  const std::vector<std::pair<int, std::string>> burns = {
      {1, "Write CD Error : unknown CD format"}, {2, "Write CD Error : invalid drive"},
      {3, "Write CD Error : burn failed"},       {4, "Write CD Error : function not allowed"},
      {5, "Write CD Error : drive not allowed"}, {6, "Write CD Error : user aborted"},
      {7, "Write CD Error : bad message file"},  {9, "Write CD Error : unknown error"}};
  for (const auto& [result, text] : burns) {
    BurnerTest f;
    ASSERT_EQ(f.Start(), 1);
    f.Mock()->burnResult = result;
    f.Burner().m_bAbort = 1;
    EXPECT_EQ(f.Burner().Burn(), 1);
    EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{text});
    EXPECT_EQ(f.Burner().m_bAbort, 0);
  }
  const std::vector<std::pair<int, std::string>> imports = {
      {1, "a generic error"},    {2, "a drive error"},           {3, "a read error"},
      {4, "a filesystem error"}, {5, "an invalid track number"}, {7, "an unknown error"}};
  for (const auto& [result, text] : imports) {
    BurnerTest f;
    ASSERT_EQ(f.Start(), 1);
    f.Mock()->importCount = 1;
    std::strcpy(f.Mock()->importNames[0], "x.dvr");
    f.Mock()->importResult = result;
    EXPECT_EQ(f.Burner().Burn(), 1);
    EXPECT_EQ(f.boxes.Texts(),
              std::vector<std::string>{"There was " + text + " while importing the track!"});
    EXPECT_EQ(f.Mock()->burnCalls, 0);
  }
}

TEST(DiscBurner, BurnWithoutDiscOrNameDoesNotStart) {
  ProgressBarRecorder bar;
  BurnerTest f;
  EXPECT_EQ(f.Burner().Burn(), 0);  // not started
  ASSERT_EQ(f.Start(), 1);
  f.Mock()->noDiscInfo = 1;
  EXPECT_EQ(f.Burner().Burn(), 0);
  f.Burner().m_strBurnPath = "";
  EXPECT_EQ(f.Burner().Burn(), 0);
  EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{"NO DISC", "Filename is not valid!"}));
  using P = std::pair<w32::DWORD, w32::DWORD>;
  EXPECT_EQ(bar.Seen(), (std::vector<P>{{4, 0}}));
  EXPECT_EQ(f.Mock()->burnCalls, 0);
}

TEST(DiscBurner, UserDialogAnswers) {
  BurnerTest f;
  ASSERT_EQ(f.Start(), 1);
  // The image file's name is asked with the window system's file-open
  // dialog; the operator cancels it here.
  w32::testkit::FileDialogAnswerer files;
  MockControl* m = f.Mock();
  const int codes[] = {2, 6, 7, 12, 13, 15, 99, 20};
  const int answers[] = {5, 3, 5, 5, 1, 0, 0, 21};
  m->dialogCount = 8;
  std::memcpy(m->dialogCodes, codes, sizeof codes);
  f.Burner().Burn();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m->dialogAnswers[i], answers[i]) << codes[i];
  EXPECT_EQ(m->waitTextsType, 3);
  ASSERT_EQ(files.Requests().size(), 1u);
  EXPECT_FALSE(files.Requests()[0].save);
  EXPECT_EQ(files.Requests()[0].fileName, "Image.nrg");
  EXPECT_EQ(files.Requests()[0].filter, "Image Files (*.nrg)|*.nrg|All Files (*.*)|*.*|");
}

TEST(DiscBurner, ImageFileNameIsAskedAndBoundedByTheLibrarysBuffer) {
  BurnerTest f;
  ASSERT_EQ(f.Start("Image Recorder"), 1);
  std::string defaultName, filter, answer = "C:\\image.iso";
  auto previous =
      SetFileOpenDialogHandler([&](w32::HWND, const char* name, const char* flt, CString* path) {
        defaultName = name;
        filter = flt;
        *path = answer.c_str();
        return w32::IDOK;
      });
  MockControl* m = f.Mock();
  m->dialogCount = 1;
  m->dialogCodes[0] = 20;
  f.Burner().Burn();
  EXPECT_EQ(m->dialogAnswers[0], 1);
  EXPECT_EQ(defaultName, "Image.nrg");
  EXPECT_EQ(filter, "Image Files (*.nrg)|*.nrg|All Files (*.*)|*.*||");
  answer = "C:\\" + std::string(300, 'n') + ".iso";  // does not fit
  f.Burner().Burn();
  EXPECT_EQ(m->dialogAnswers[0], 21);
  SetFileOpenDialogHandler(previous);
}

TEST(DiscBurner, MergeReportsASourceThatCannotBeRead) {
  BurnerTest f;
  ASSERT_EQ(f.Start(), 1);
  ASSERT_EQ(f.Burner().Init("C:\\gone.dvr", BurnProgressProc), 1);
  f.Burner().m_strBurnPath = "C:\\x\\gone.dvr";
  MockControl* m = f.Mock();
  m->importCount = 1;
  std::strcpy(m->importNames[0], "GONE.DVR");
  EXPECT_EQ(f.Burner().Burn(), 1);
  EXPECT_EQ(f.boxes.Texts(),
            std::vector<std::string>{"Could not open file: " + f.home.Root() + "/gone.dvr."});
  ASSERT_EQ(m->burnItemCount, 1);  // the disc's copy stays
  EXPECT_STREQ(m->burnItemNames[0], "GONE.DVR");
}
