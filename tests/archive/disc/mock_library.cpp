// A mock disc-writing library for the tests: answers what MockDisc() is set
// to and records what it is given. Built twice: a library of the current
// interface (MOCK_FULL 1) and an older one with only the older entries.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "mock_control.h"
#include "w32/discapi.h"

using namespace discapi;

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Copies at most `max` characters of a text and terminates it.
void CopyText(char* dst, const char* src, std::size_t max) {
  std::size_t n = strnlen(src, max);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

MockControl g_control;

bool OldTrackLayout() {
  const std::uint16_t* p = g_control.parts;
#if !MOCK_FULL
  static std::uint16_t digits[4];
  int v = g_control.version;
  digits[0] = std::uint16_t(v / 1000 % 10);
  digits[1] = std::uint16_t(v / 100 % 10);
  digits[2] = std::uint16_t(v / 10 % 10);
  digits[3] = std::uint16_t(v % 10);
  p = digits;
#endif
  const std::uint16_t limit[4] = {5, 5, 9, 16};
  for (int i = 0; i < 4; ++i)
    if (p[i] != limit[i]) return p[i] < limit[i];
  return false;
}

const char kAbstract[] = "abstract text";

class MockTrack final : public IsoTrack {
 public:
  MockTrack(const char* name, const IsoItem* root) : root_(root) {
    CopyText(name_, name ? name : "", sizeof name_ - 1);
  }
  void Destroy() override {
    --g_control.tracksAlive;
    ++g_control.tracksDeleted;
    delete this;
  }
  const char* GetName() override { return name_; }
  const IsoItem* GetRoot() override { return root_; }
  std::uint32_t GetFlags() override { return 0; }
  const char* GetPublisher() override { return ""; }
  int Default5() override { return 0; }
  int Default6() override { return 0; }
  int Default7(void*) override { return 0; }
  int Default8() override { return 0; }
  std::uint32_t* Default9(std::uint32_t* a, std::uint32_t*) override { return a; }
  int UseJoliet() override { return 1; }
  int UseRockRidge() override { return 1; }
  int Default12() override { return 0; }
  int Default13(void*) override { return 0; }
  int Default14() override { return 0; }
  int Default15() override { return 0; }
  int Default16() override { return 0; }
  int Default17() override { return 0; }
  int Default18() override { return 0; }
  int Default19() override { return 0; }
  int Default20() override { return 0; }
  const char* GetAbstract() override { return kAbstract; }
  const char* GetBibliographic() override { return ""; }
  const char* GetCopyright() override { return ""; }
  const char* GetDataPreparer() override { return ""; }
  const char* GetApplicationId() override { return ""; }
  const char* GetSystemId() override { return ""; }
  const char* GetVolumeSetId() override { return ""; }
  int Default28() override { return 0; }
  void Default29(std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*,
                 std::uint32_t*, std::uint32_t*, std::uint32_t*) override {}

 private:
  ~MockTrack() = default;
  const IsoItem* root_;
  char name_[64] = {};
};

class MockOldTrack final : public OldIsoTrack {
 public:
  MockOldTrack(const char* name, const IsoItem* root) : root_(root) {
    CopyText(name_, name ? name : "", sizeof name_ - 1);
  }
  void Destroy() override {
    --g_control.tracksAlive;
    ++g_control.tracksDeleted;
    delete this;
  }
  const char* GetName() override { return name_; }
  const IsoItem* GetRoot() override { return root_; }
  std::uint32_t GetFlags() override { return 0; }
  const char* GetPublisher() override { return ""; }
  int Default5() override { return 0; }
  int Default6() override { return 0; }
  int Default7(void*) override { return 0; }
  int Default8() override { return 0; }
  std::uint32_t* Default9(std::uint32_t* a, std::uint32_t*) override { return a; }
  int UseJoliet() override { return 1; }
  int UseRockRidge() override { return 1; }
  int Default12() override { return 0; }
  const char* GetAbstract() override { return kAbstract; }
  const char* GetBibliographic() override { return ""; }
  const char* GetCopyright() override { return ""; }
  const char* GetDataPreparer() override { return ""; }
  const char* GetApplicationId() override { return ""; }
  const char* GetSystemId() override { return ""; }
  const char* GetVolumeSetId() override { return ""; }

 private:
  ~MockOldTrack() = default;
  const IsoItem* root_;
  char name_[64] = {};
};

Settings g_settings{};

IsoItem* ImportedItems() {
  IsoItem *first = nullptr, *last = nullptr;
  for (int i = 0; i < g_control.importCount; ++i) {
    auto* item = static_cast<IsoItem*>(std::calloc(1, sizeof(IsoItem)));
    std::strcpy(item->fileName, g_control.importNames[i]);
    item->isReference = 1;
    item->hasEntryTime = 1;
    item->entryTime = 4000000000LL;  // newer than any test file
    (last ? last->next : first) = item;
    last = item;
  }
  return first;
}

void* MakeList(int type) {
  int count = g_control.driveListMode == 2 ? 0 : g_control.driveCount;
  bool old = g_control.version < 5555;
  std::size_t entry = old ? kOldDriveEntrySize : kDriveEntrySize;
  auto* list = static_cast<std::uint8_t*>(std::calloc(1, 4 + entry * (count ? count : 1)));
  std::memcpy(list, &count, 4);
  for (int i = 0; i < count; ++i) {
    std::uint8_t* e = list + 4 + entry * i;
    CopyText(reinterpret_cast<char*>(e), g_control.driveNames[i], old ? 31 : 63);
    if (old) {
      std::uint32_t values[7] = {11, 12, 13, 14, 15, 16, 17};
      for (int k = 0; k < 3; ++k) std::memcpy(e + 40 + 4 * k, &values[k], 4);
      e[52] = 14;
      std::memcpy(e + 56, &values[4], 4);
      std::memcpy(e + 228, &values[5], 4);
      std::memcpy(e + 264, &values[6], 4);
      std::strcpy(reinterpret_cast<char*>(e + 32), "HA");
      std::strcpy(reinterpret_cast<char*>(e + 232), "third");
      for (std::size_t list0 : {std::size_t(60), std::size_t(144)}) {
        std::memcpy(e + list0, &g_control.oldSpeedCount, 4);
        for (std::uint32_t k = 0; k < 20; ++k) {
          std::uint32_t v = k + 1;
          std::memcpy(e + list0 + 4 + 4 * k, &v, 4);
        }
      }
    }
  }
  (void)type;
  return list;
}

}  // namespace

EXPORT MockControl* MockDisc() { return &g_control; }

EXPORT int NeroGetAPIVersion() { return g_control.version; }
EXPORT int NeroSetExpectedAPIVersion(int v) {
  g_control.expectedVersionSeen = v;
  return g_control.acceptVersion;
}
EXPORT int NeroInit(const Settings* s, const char*) {
  ++g_control.initCalls;
  if (s) {
    g_settings = *s;
    CopyText(g_control.settingsSoftware, s->software ? s->software : "", 63);
    CopyText(g_control.settingsFilesPath, s->filesPath ? s->filesPath : "", 63);
  }
  return g_control.initResult;
}
EXPORT int NeroDone() {
  ++g_control.doneCalls;
  return g_control.doneResult;
}
EXPORT void NeroClearErrors() {}
EXPORT char* NeroGetErrorLog() { return static_cast<char*>(std::calloc(1, 8)); }
EXPORT void NeroFreeMem(void* p) {
  if (p && p == g_control.lastVolumeName) {
    ++g_control.volumeNamesFreed;
    g_control.lastVolumeName = nullptr;
  }
  std::free(p);
}
EXPORT void* NeroCreateIsoItemOfSize(std::size_t size) { return std::calloc(1, size); }
EXPORT void NeroFreeIsoItemTree(IsoItem* item) {
  while (item) {
    IsoItem* next = item->next;
    NeroFreeIsoItemTree(item->subDirFirst);
    std::free(item->longFileName);
    std::free(item->sourceFilePath);
    std::free(item);
    item = next;
  }
}
EXPORT void NeroFreeCDStamp(void* stamp) { std::free(stamp); }

EXPORT DriveList* NeroGetAvailableDrives(int type, void*) {
  ++g_control.drivesCalls;
  g_control.drivesTypeSeen = type;
  if (g_control.driveListMode == 1) return nullptr;
  return static_cast<DriveList*>(MakeList(type));
}

EXPORT void* NeroOpenDevice(const DriveEntry* entry) {
  g_control.openedOldLayout = g_control.version < 5555;
  std::memcpy(g_control.openedEntry, entry, g_control.openedOldLayout ? 360 : 1720);
  return std::calloc(1, 16);
}
EXPORT void NeroCloseDevice(void* d) { std::free(d); }

EXPORT DiscInfo* NeroGetCDInfo(void*, std::uint32_t flags) {
  g_control.infoFlagsSeen[g_control.infoCalls++ & 3] = flags;
  if (g_control.noDiscInfo) return nullptr;
  auto* info = static_cast<DiscInfo*>(std::calloc(1, sizeof(DiscInfo)));
  info->mediaMask = g_control.mediaMask;
  info->freeBlocks = g_control.freeBlocks;
  info->lastTrack = g_control.lastTrack;
  return info;
}

EXPORT IsoItem* NeroImportIsoTrackEx(void*, std::uint32_t track, void** stamp,
                                     std::uint32_t flags) {
  ++g_control.importIsoCalls;
  g_control.importTrackSeen = track;
  g_control.importFlagsSeen = flags;
  if (stamp) *stamp = std::calloc(1, 8);
  return ImportedItems();
}

EXPORT IsoTrack* NeroCreateIsoTrackEx(IsoItem* root, const void* arg, std::uint32_t flags) {
  g_control.trackFlagsSeen = flags;
  if (flags & kTrackExtendedArgs) {
    g_control.trackArgsGiven = 1;
    std::memcpy(g_control.trackArgsSeen, arg, 20);
  } else {
    CopyText(g_control.trackNameSeen, static_cast<const char*>(arg), 63);
  }
  if (g_control.trackNull) return nullptr;
  ++g_control.tracksAlive;
  const char* name = flags & kTrackExtendedArgs ? "extended" : static_cast<const char*>(arg);
  if (OldTrackLayout()) return reinterpret_cast<IsoTrack*>(new MockOldTrack(name, root));
  return new MockTrack(name, root);
}

EXPORT void NeroFreeIsoTrack(void* track) {
  ++g_control.freeTrackCalls;
  if (!track) return;
  if (OldTrackLayout())
    static_cast<OldIsoTrack*>(track)->Destroy();
  else
    static_cast<IsoTrack*>(track)->Destroy();
}

EXPORT int NeroBurn(void*, int kind, void* record, std::uint32_t flags, std::uint32_t,
                    Progress* progress) {
  ++g_control.burnCalls;
  g_control.burnKindSeen = kind;
  g_control.burnFlagsSeen = flags;
  auto* rec = static_cast<std::uint8_t*>(record);
  if (rec) {
    std::memcpy(&g_control.burnMaskSeen, rec + 24, 4);
    void* track = nullptr;
    std::memcpy(&track, rec + 8, sizeof track);
    g_control.burnTrackSeen = track;
    auto* w = static_cast<WriteRecord*>(record);
    g_control.burnStampSeen = w->stamp;
    if (track) {
      const char* name = OldTrackLayout() ? static_cast<OldIsoTrack*>(track)->GetName()
                                          : static_cast<IsoTrack*>(track)->GetName();
      CopyText(g_control.burnTrackNameSeen, name ? name : "", 63);
      g_control.burnAbstractSeen = OldTrackLayout()
                                       ? static_cast<OldIsoTrack*>(track)->GetAbstract()
                                       : static_cast<IsoTrack*>(track)->GetAbstract();
      const IsoItem* item = OldTrackLayout() ? static_cast<OldIsoTrack*>(track)->GetRoot()
                                             : static_cast<IsoTrack*>(track)->GetRoot();
      g_control.burnItemCount = 0;
      for (; item && g_control.burnItemCount < 8; item = item->next)
        CopyText(g_control.burnItemNames[g_control.burnItemCount++], ItemName(item), 63);
    }
  }
  for (int i = 0; i < g_control.dialogCount; ++i) {
    const Callback& ask = g_settings.userDialog;
    char buffer[kImagePathSize] = {};
    void* data =
        g_control.dialogCodes[i] == 15 ? reinterpret_cast<void*>(std::intptr_t(3)) : buffer;
    g_control.dialogAnswers[i] =
        ask.fn ? reinterpret_cast<UserDialogFn>(ask.fn)(ask.user, g_control.dialogCodes[i], data)
               : -1;
  }
  if (g_control.callIdle && g_settings.idle.fn)
    g_control.idleAnswer = reinterpret_cast<IdleFn>(g_settings.idle.fn)(g_settings.idle.user);
  if (g_control.burnUntilAborted && progress && progress->aborted) {
    g_control.burnEntered = 1;
    while (!progress->aborted(progress->user)) std::this_thread::yield();
    return kBurnUserAbort;
  }
  for (int i = 0; i < g_control.progressCount && progress && progress->progress; ++i)
    progress->progress(progress->user, g_control.progressSteps[i]);
  return g_control.burnResult;
}

EXPORT char* NeroGetLocalizedWaitCDTexts(int type) {
  g_control.waitTextsType = type;
  return static_cast<char*>(std::calloc(1, 8));
}

EXPORT int NeroWaitForMedia(void*, std::uint32_t, std::uint32_t, void*) {
  return g_control.waitForMediaResult;
}
EXPORT int NeroEraseCDRW(void*, int) { return g_control.eraseCDRWResult; }

#if MOCK_FULL
EXPORT int NeroGetAPIVersionEx(std::uint16_t* a, std::uint16_t* b, std::uint16_t* c,
                               std::uint16_t* d, void*) {
  *a = g_control.parts[0];
  *b = g_control.parts[1];
  *c = g_control.parts[2];
  *d = g_control.parts[3];
  return 1;
}
EXPORT int NeroSetExpectedAPIVersionEx(std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                       std::uint16_t d, void*) {
  g_control.expectedPartsSeen[0] = a;
  g_control.expectedPartsSeen[1] = b;
  g_control.expectedPartsSeen[2] = c;
  g_control.expectedPartsSeen[3] = d;
  return g_control.acceptVersion;
}
EXPORT DriveList* NeroGetAvailableDrivesEx(std::uint32_t mask, void*) {
  ++g_control.drivesCalls;
  g_control.drivesMaskSeen = mask;
  struct stat st;
  std::string hidden = std::string(g_control.libraryFolder) + "/DVDR._DLL";
  g_control.hiddenModuleSeen = ::stat(hidden.c_str(), &st) == 0;
  if (g_control.driveListMode == 1) return nullptr;
  return static_cast<DriveList*>(MakeList(1));
}
EXPORT IsoItem* NeroImportDataTrack(void*, std::uint32_t track, void** stamp, ImportInfo* info,
                                    std::uint32_t flags, int* result) {
  ++g_control.importCalls;
  if (info && g_control.importVolumeName) {
    info->volumeName = static_cast<char*>(std::calloc(1, 16));
    std::strcpy(info->volumeName, "QMBACKUP");
    g_control.lastVolumeName = info->volumeName;
    ++g_control.volumeNamesGiven;
  }
  g_control.importTrackSeen = track;
  g_control.importFlagsSeen = flags;
  if (stamp) *stamp = std::calloc(1, 8);
  if (result) *result = g_control.importResult;
  return ImportedItems();
}
EXPORT int NeroSetDeviceOption(void*, int, std::uint32_t* value) {
  g_control.optionValueSeen = value ? *value : 0;
  return 0;
}
#endif
