// The disc-writing library's loader and forwarders against mock libraries
// of the current and of older versions.
#include "archive/disc_api_loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "archive/iso_track_adapters.h"
#include "disc_fixture.h"

using discapi::DriveEntry;
using discapi::IsoTrack;
using disctest::DiscFixture;

namespace {

std::uint32_t Get32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

struct Loaded : DiscFixture {
  explicit Loaded(const char* library) : DiscFixture(library) {}
  void Load(int version, std::array<std::uint16_t, 4> parts) {
    MockControl* m = Mock();
    m->version = version;
    std::memcpy(m->parts, parts.data(), sizeof m->parts);
    ASSERT_EQ(LoadNeroApiLibrary(), 1);
  }
};

}  // namespace

TEST(DiscApiLoader, WithoutLibraryEveryForwarderAnswersItsDefault) {
  DiscFixture f("");
  EXPECT_EQ(LoadNeroApiLibrary(), 0);
  EXPECT_EQ(GetNeroApiModuleHandle(), 0u);
  EXPECT_EQ(NeroInit(nullptr, nullptr), 1);
  EXPECT_EQ(NeroBurn(nullptr, 0, nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(NeroOpenDevice(nullptr), nullptr);
  EXPECT_EQ(NeroGetAvailableDrivesEx(1, nullptr), nullptr);
  EXPECT_EQ(NeroDone(), 1);
  EXPECT_EQ(NeroGetAPIVersion(), 0);
  std::uint16_t p[4];
  EXPECT_EQ(NeroGetAPIVersionEx(&p[0], &p[1], &p[2], &p[3], nullptr), 0);
  EXPECT_EQ(NeroSetExpectedAPIVersionEx(6, 6, 0, 14, nullptr), 0);
  EXPECT_EQ(NeroGetCDInfo(nullptr, 0), nullptr);
  EXPECT_EQ(NeroCreateIsoTrackEx(nullptr, "x", 0), nullptr);
  EXPECT_EQ(NeroIsDeviceReady(nullptr), 1);
  EXPECT_EQ(NeroEjectLoadCD(nullptr, 1), -1);
  EXPECT_EQ(NeroSetDeviceOption(nullptr, 0, nullptr), -1);
  EXPECT_EQ(NeroUpdateDeviceInfo(nullptr, 1, nullptr), 1);
  EXPECT_EQ(NeroWaitForDisc(nullptr, 1, 0, nullptr), 0);
  EXPECT_EQ(NeroEraseDisc(nullptr, 0), -1);
  EXPECT_EQ(NeroGetTypeNameOfMedia(1, nullptr), nullptr);  // no block to hold the text
  NeroFreeIsoTrack(nullptr);
  NeroClearErrors();
}

TEST(DiscApiLoader, RegistryFolderWithBackslashIsWrittenBackAndPutInFrontOfPathOnce) {
  DiscFixture f(MOCK_FULL_PATH);
  DiscFixture::SetRegistryFolder("C:\\lib\\");
  ::setenv("PATH", "c:\\Other;/usr/bin", 1);
  ASSERT_EQ(LoadNeroApiLibrary(), 1);
  EXPECT_EQ(DiscFixture::RegistryFolder(), "C:\\lib");
  EXPECT_STREQ(GetNeroApiFolder(), "C:\\lib\\");
  EXPECT_STREQ(::getenv("PATH"), "C:\\lib\\;c:\\Other;/usr/bin");
  MockControl* m = f.Mock();
  EXPECT_EQ(m->expectedPartsSeen[0], 6);
  EXPECT_EQ(m->expectedPartsSeen[1], 6);
  EXPECT_EQ(m->expectedPartsSeen[3], 14);
  // Already there in other letter case, with or without the backslash.
  for (const char* path : {"x;c:\\LIB", "C:\\Lib\\;y"}) {
    ::setenv("PATH", path, 1);
    ASSERT_EQ(LoadNeroApiLibrary(), 1);
    EXPECT_STREQ(::getenv("PATH"), path);
  }
}

TEST(DiscApiLoader, FolderFromAppPathsIsStoredAndLongFoldersAreNotLoaded) {
  DiscFixture f(MOCK_FULL_PATH);
  w32::HKEY key = 0;
  w32::RegOpenKeyEx(w32::HKEY_LOCAL_MACHINE, "SOFTWARE\\ahead\\Shared", 0, w32::KEY_ALL_ACCESS,
                    &key);
  w32::RegDeleteValue(key, "NeroAPI");
  w32::RegCloseKey(key);
  EXPECT_EQ(LoadNeroApiLibrary(), 0);  // no folder at all
  w32::RegCreateKeyEx(w32::HKEY_LOCAL_MACHINE,
                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Nero.exe", 0,
                      nullptr, 0, w32::KEY_ALL_ACCESS, nullptr, &key, nullptr);
  w32::RegSetValueEx(key, "Path", 0, w32::REG_SZ, reinterpret_cast<const w32::BYTE*>("C:\\lib"), 7);
  w32::RegCloseKey(key);
  EXPECT_EQ(LoadNeroApiLibrary(), 1);
  EXPECT_EQ(DiscFixture::RegistryFolder(), "C:\\lib");
  std::string longFolder = "C:\\lib\\" + std::string(240, 'a');
  DiscFixture::SetRegistryFolder(longFolder.c_str());
  EXPECT_EQ(LoadNeroApiLibrary(), 0);
  EXPECT_EQ(GetNeroApiModuleHandle(), 0u);
}

TEST(DiscApiLoader, OlderLibraryGetsTheJoinedVersionAndARefusalUnloads) {
  DiscFixture f(MOCK_OLD_PATH);
  MockControl* m = f.Mock();
  m->version = 5564;
  ASSERT_EQ(LoadNeroApiLibrary(), 1);
  EXPECT_EQ(m->expectedVersionSeen, 6609);
  std::uint16_t p[4] = {};
  EXPECT_EQ(NeroGetAPIVersionEx(&p[0], &p[1], &p[2], &p[3], nullptr), 1);
  EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{5, 5, 6, 4}));
  m->acceptVersion = 0;
  EXPECT_EQ(LoadNeroApiLibrary(), 0);
  EXPECT_EQ(GetNeroApiModuleHandle(), 0u);
}

TEST(DiscApiLoader, DoneIsNotCalledOnThreeVersions) {
  DiscFixture f(MOCK_OLD_PATH);
  MockControl* m = f.Mock();
  ASSERT_EQ(LoadNeroApiLibrary(), 1);
  m->doneResult = 0;
  for (int v : {5564, 5565, 5566}) {
    m->version = v;
    EXPECT_EQ(NeroDone(), 1) << v;
  }
  EXPECT_EQ(m->doneCalls, 0);
  m->version = 5567;
  EXPECT_EQ(NeroDone(), 0);
  EXPECT_EQ(m->doneCalls, 1);
}

TEST(DiscApiLoader, MediaMasksFollowTheLibraryVersion) {
  Loaded f(MOCK_FULL_PATH);
  f.Load(6609, {6, 3, 0, 5});
  struct Case {
    std::array<std::uint16_t, 4> parts;
    std::uint32_t to, fromIn, fromOut;
  } cases[] = {{{6, 3, 0, 5}, 0xC001C, 0x1F, 0x1F},
               {{6, 0, 0, 10}, 0x1C, 0x1F, 0xC001C},
               {{5, 5, 9, 16}, 0xC, 0xD, 0xC001C}};
  for (const Case& c : cases) {
    std::memcpy(f.Mock()->parts, c.parts.data(), 8);
    EXPECT_EQ(ConvertMediaMask(0xC001C, MaskDirection::kToLibrary), c.to) << c.parts[0];
    if (c.parts[1] != 3) {
      EXPECT_EQ(ConvertMediaMask(0xC001D, MaskDirection::kToLibrary), c.to) << "replaced whole";
    }
    EXPECT_EQ(ConvertMediaMask(c.fromIn, MaskDirection::kFromLibrary), c.fromOut);
    EXPECT_EQ(ConvertMediaMask(0x1, MaskDirection::kFromLibrary), 0x1u);
  }
  // The disc information's mask comes back converted.
  std::memcpy(f.Mock()->parts, cases[1].parts.data(), 8);
  f.Mock()->mediaMask = 0x1F;
  discapi::DiscInfo* info = NeroGetCDInfo(nullptr, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->mediaMask, 0xC001Cu);
  NeroFreeMem(info);
  // The drive list is asked with the converted mask.
  NeroFreeMem(NeroGetAvailableDrivesEx(0xC001C, nullptr));
  EXPECT_EQ(f.Mock()->drivesMaskSeen, 0x1Cu);
}

TEST(DiscApiLoader, UnreadableVersionCountsAsOldest) {
  DiscFixture f(MOCK_OLD_PATH);
  f.Mock()->version = 5555;
  ASSERT_EQ(LoadNeroApiLibrary(), 1);
  f.Mock()->version = 0;  // no parts to read
  EXPECT_EQ(ConvertMediaMask(0xC001C, MaskDirection::kToLibrary), 0xCu);
  EXPECT_EQ(ConvertMediaMask(0xD, MaskDirection::kFromLibrary), 0xC001Cu);
}

TEST(DiscApiLoader, DvdModuleIsHiddenDuringTheDriveListOfOneVersion) {
  Loaded f(MOCK_FULL_PATH);
  f.Load(5564, {5, 5, 6, 4});
  std::ofstream(f.Lib() + "/DVDR.DLL") << "x";
  NeroFreeMem(NeroGetAvailableDrivesEx(1, nullptr));
  EXPECT_EQ(f.Mock()->hiddenModuleSeen, 1);
  struct stat st;
  EXPECT_EQ(::stat((f.Lib() + "/DVDR.DLL").c_str(), &st), 0);  // put back
  f.Mock()->version = 5565;
  NeroFreeMem(NeroGetAvailableDrivesEx(1, nullptr));
  EXPECT_EQ(f.Mock()->hiddenModuleSeen, 0);
}

TEST(DiscApiLoader, OlderLibraryListsDrivesInTheNewLayout) {
  DiscFixture f(MOCK_OLD_PATH);
  MockControl* m = f.Mock();
  m->version = 5554;
  m->oldSpeedCount = 30;  // more than an old list holds: 20 are read
  std::strcpy(m->driveNames[0], "An old drive with a long name, cut");
  ASSERT_EQ(LoadNeroApiLibrary(), 1);
  discapi::DriveList* list = NeroGetAvailableDrivesEx(1, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(m->drivesTypeSeen, 1);
  ASSERT_EQ(list->count, 1u);
  auto* e = reinterpret_cast<const std::uint8_t*>(discapi::DriveAt(list, 0));
  EXPECT_STREQ(reinterpret_cast<const char*>(e), "An old drive with a long name, ");
  EXPECT_STREQ(reinterpret_cast<const char*>(e + 64), "HA");
  EXPECT_EQ(Get32(e + 72), 11u);
  EXPECT_EQ(e[84], 14);
  EXPECT_EQ(Get32(e + 1388), 16u);
  EXPECT_EQ(Get32(e + 1456), 17u);
  EXPECT_STREQ(reinterpret_cast<const char*>(e + 1392), "third");
  EXPECT_EQ(Get32(e + 92), 20u);
  EXPECT_EQ(Get32(e + 92 + 4), 150u);
  EXPECT_EQ(Get32(e + 92 + 8 + 4 * 19), 20u * 150);
  EXPECT_EQ(Get32(e + 92 + 264 + 4 * 19), 20u);
  EXPECT_EQ(Get32(e + 740), 20u);
  NeroFreeMem(list);
  // Opening passes the old layout: the first 19 speeds and the last one.
  std::vector<std::uint8_t> entry(discapi::kDriveEntrySize, 0);
  std::strcpy(reinterpret_cast<char*>(entry.data()), "new");
  for (std::uint32_t count : {25u, 200u}) {
    std::uint32_t stored = count;
    std::memcpy(&entry[92], &stored, 4);
    for (std::uint32_t i = 0; i < 96; ++i) {
      std::uint32_t v = 100 + i;
      std::memcpy(&entry[92 + 264 + 4 * i], &v, 4);
    }
    void* device = NeroOpenDevice(reinterpret_cast<const DriveEntry*>(entry.data()));
    ASSERT_NE(device, nullptr);
    NeroCloseDevice(device);
    EXPECT_EQ(m->openedOldLayout, 1);
    const std::uint8_t* o = m->openedEntry;
    EXPECT_EQ(Get32(o + 60), 20u);
    EXPECT_EQ(Get32(o + 60 + 4 * 19), 118u);
    // 25 values: the 25th is the 20th; a count past the 64 a list holds
    // reads no further than the 64th.
    EXPECT_EQ(Get32(o + 60 + 4 * 20), count == 25 ? 124u : 163u) << count;
  }
}

TEST(DiscApiLoader, DriveListCountsThatCannotBeHeldGiveNoList) {
  Loaded f(MOCK_FULL_PATH);
  f.Load(6609, {6, 6, 0, 14});
  std::uint8_t list[4];
  std::uint32_t huge = 0xFFFFFFFF;
  std::memcpy(list, &huge, 4);
  EXPECT_EQ(ConvertDriveListToNewLayout(list), nullptr);
  EXPECT_EQ(ConvertDriveListToNewLayout(nullptr), nullptr);
}

TEST(DiscApiLoader, DeviceOptionThreeBecomesOneOnlyFor6600) {
  Loaded f(MOCK_FULL_PATH);
  f.Load(6609, {6, 6, 0, 0});
  struct Case {
    int option;
    std::uint32_t expected;
  } cases[] = {{0, 1}, {2, 1}, {1, 3}};
  for (const Case& c : cases) {
    std::uint32_t value = 3;
    EXPECT_EQ(NeroSetDeviceOption(nullptr, c.option, &value), 0);
    EXPECT_EQ(f.Mock()->optionValueSeen, c.expected) << c.option;
  }
  f.Mock()->parts[3] = 1;
  std::uint32_t value = 3;
  NeroSetDeviceOption(nullptr, 0, &value);
  EXPECT_EQ(value, 3u);
}

TEST(DiscApiLoader, BurnAdaptsTheRecordAndTheTrackOfOlderLibraries) {
  Loaded f(MOCK_FULL_PATH);
  f.Load(6609, {5, 5, 6, 4});
  int deleted = 0;
  struct Track final : CIsoTrackNewLayoutBase {
    explicit Track(int* d) : d_(d) {}
    void Destroy() override {
      ++*d_;
      delete this;
    }
    const char* GetName() override { return "mine"; }
    const discapi::IsoItem* GetRoot() override { return nullptr; }
    std::uint32_t GetFlags() override { return 0; }
    const char* GetPublisher() override { return ""; }
    int UseJoliet() override { return 0; }
    int UseRockRidge() override { return 0; }
    const char* GetAbstract() override { return "mine21"; }
    const char* GetBibliographic() override { return ""; }
    const char* GetCopyright() override { return ""; }
    const char* GetDataPreparer() override { return ""; }
    const char* GetApplicationId() override { return ""; }
    const char* GetSystemId() override { return ""; }
    const char* GetVolumeSetId() override { return ""; }
    int Default28() override { return 0; }
    void Default29(std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*,
                   std::uint32_t*, std::uint32_t*, std::uint32_t*) override {}
    int* d_;
  };
  auto* track = new Track(&deleted);
  discapi::WriteRecord record{};
  record.isoTrack = track;
  record.mediaMask = 0xC001C;
  f.Mock()->burnResult = 3;
  EXPECT_EQ(NeroBurn(nullptr, 0, &record, 20, 0, nullptr), 3);
  MockControl* m = f.Mock();
  EXPECT_EQ(m->burnMaskSeen, 0xCu);
  EXPECT_EQ(record.mediaMask, 0xCu);                       // stays adapted
  EXPECT_NE(m->burnTrackSeen, static_cast<void*>(track));  // an adapter of the older table
  EXPECT_STREQ(m->burnTrackNameSeen, "mine");
  EXPECT_STREQ(m->burnAbstractSeen, "mine21");  // older 13 reaches newer 21
  EXPECT_EQ(record.isoTrack, track);
  EXPECT_EQ(deleted, 0);
  // A current library gets the record as it is.
  std::memcpy(m->parts, std::array<std::uint16_t, 4>{6, 6, 0, 14}.data(), 8);
  record.mediaMask = 0xC001C;
  NeroBurn(nullptr, 0, &record, 4, 0, nullptr);
  EXPECT_EQ(m->burnTrackSeen, static_cast<void*>(track));
  EXPECT_EQ(m->burnMaskSeen, 0xC001Cu);
  EXPECT_EQ(m->burnFlagsSeen, 4u);
  track->Destroy();
}

TEST(DiscApiLoader, IsoTracksOfEachVersion) {
  Loaded f(MOCK_FULL_PATH);
  f.Load(6609, {6, 6, 0, 14});
  MockControl* m = f.Mock();
  // Current: the library's own track.
  IsoTrack* t = NeroCreateIsoTrackEx(nullptr, "QMBackup", 11);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->GetName(), "QMBackup");
  EXPECT_EQ(m->trackFlagsSeen, 11u);
  NeroFreeIsoTrack(t);
  EXPECT_EQ(m->tracksAlive, 0);
  // 5.5.9.16: the older call form (the record's first field cleared), no adapter.
  std::memcpy(m->parts, std::array<std::uint16_t, 4>{5, 5, 9, 16}.data(), 8);
  std::uint8_t args[20];
  for (int i = 0; i < 20; ++i) args[i] = std::uint8_t(0xA0 + i);
  t = NeroCreateIsoTrackEx(nullptr, args, 0x80);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(m->trackArgsSeen[0], 0);
  EXPECT_EQ(m->trackArgsSeen[4], 0xA4);
  EXPECT_EQ(args[0], 0xA0);
  EXPECT_STREQ(t->GetName(), "extended");
  NeroFreeIsoTrack(t);
  EXPECT_EQ(m->tracksAlive, 0);
  // 5.5.6.4: the older library's track behind an owning adapter.
  std::memcpy(m->parts, std::array<std::uint16_t, 4>{5, 5, 6, 4}.data(), 8);
  t = NeroCreateIsoTrackEx(nullptr, "QMBackup", 11);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->GetName(), "QMBackup");
  EXPECT_STREQ(t->GetAbstract(), "abstract text");  // newer 21 reaches older 13
  EXPECT_EQ(m->tracksAlive, 1);
  // Freed through the older library: it deletes the owning older-table
  // adapter, which deletes the newer-table adapter, which deletes the
  // library's track (the third mock track of this test to go).
  NeroFreeIsoTrack(t);
  EXPECT_EQ(m->tracksAlive, 0);
  EXPECT_EQ(m->tracksDeleted, 3);
  // No track from an older library: no adapter around nothing.
  m->trackNull = 1;
  EXPECT_EQ(NeroCreateIsoTrackEx(nullptr, "QMBackup", 11), nullptr);
}

TEST(DiscApiLoader, OlderEntriesStandInForMissingOnes) {
  DiscFixture f(MOCK_OLD_PATH);
  MockControl* m = f.Mock();
  m->version = 5555;
  m->importCount = 1;
  std::strcpy(m->importNames[0], "A.DVR");
  ASSERT_EQ(LoadNeroApiLibrary(), 1);
  void* stamp = nullptr;
  int result = -1;
  discapi::IsoItem* items = NeroImportDataTrack(nullptr, 3, &stamp, nullptr, 5, &result);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m->importIsoCalls, 1);
  EXPECT_EQ(m->importTrackSeen, 3u);
  EXPECT_EQ(m->importFlagsSeen, 5u);
  NeroFreeIsoItemTree(items);
  NeroFreeCDStamp(stamp);
  m->importCount = 0;
  EXPECT_EQ(NeroImportDataTrack(nullptr, 1, &stamp, nullptr, 0, &result), nullptr);
  EXPECT_EQ(result, 1);
  NeroFreeCDStamp(stamp);
  EXPECT_EQ(NeroWaitForDisc(nullptr, 1, 0, nullptr), 77);
  EXPECT_EQ(NeroEraseDisc(nullptr, 0), 78);
  char* name = NeroGetTypeNameOfMedia(1, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "CD-R/RW");
  NeroFreeMem(name);
}

TEST(DiscApiLoader, FolderInPathList) {
  struct Case {
    const char* list;
    const char* folder;
    int expected;
  } cases[] = {{"C:\\A;D:\\B", "d:\\b", 1}, {"C:\\A\\", "C:\\A", 1}, {"C:\\A", "C:\\A\\", 1},
               {";;C:\\AB", "C:\\A", 0},    {"C:\\A", "C:\\AB", 0},  {"", "C:\\A", 0},
               {"\\;C:\\A", "C:\\A", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(IsFolderInPathList(c.list, c.folder), c.expected) << c.list << " / " << c.folder;
}
