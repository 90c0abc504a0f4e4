// The disc-writing library's loader and entry forwarders.
#include "archive/disc_api_loader.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "archive/iso_track_adapters.h"
#include "core/app_state.h"
#include "core/program_folder.h"
#include "w32/cfg.h"
#include "w32/dl.h"
#include "w32/fs.h"

using namespace w32;
using discapi::DriveEntry;
using discapi::DriveList;
using discapi::IsoItem;
using discapi::IsoTrack;

namespace {

HMODULE g_hNeroApi = 0;
char g_szNeroApiFolder[256] = {};

constexpr char kSharedKey[] = "SOFTWARE\\ahead\\Shared";
constexpr char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Nero.exe";

// The entry of the loaded library, as a pointer of the caller's type.
template <class Fn>
Fn Entry(const char* name) {
  if (!g_hNeroApi) return nullptr;
  return reinterpret_cast<Fn>(GetProcAddress(g_hNeroApi, name));
}

#define ENTRY(name, ...) auto fn = Entry<__VA_ARGS__>(#name)

// Version parts of the loaded library; false when they cannot be read.
bool VersionParts(std::uint16_t v[4]) {
  v[0] = v[1] = v[2] = v[3] = 0;
  return NeroGetAPIVersionEx(&v[0], &v[1], &v[2], &v[3], nullptr) != 0;
}

bool VersionBelow(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                  std::uint16_t build, bool* readFailed = nullptr) {
  std::uint16_t v[4];
  bool read = VersionParts(v);
  if (readFailed) *readFailed = !read;
  const std::uint16_t limit[4] = {major, minor, release, build};
  return !read || !IsVersionAtLeast(v, limit);
}

std::uint32_t Get32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Copies a text of at most `max` characters and terminates it at dst[max].
void CopyText(std::uint8_t* dst, const std::uint8_t* src, std::size_t srcSize, std::size_t max) {
  std::size_t n = 0;
  while (n < max && n < srcSize && src[n]) ++n;
  std::memcpy(dst, src, n);
  dst[max] = 0;
}

// Field offsets of the two drive-entry layouts.
struct Layout {
  std::size_t name, nameMax, second, secondMax, values[7], speedA, speedB, third, thirdMax, value7;
};
constexpr Layout kNew{0, 63, 64, 3, {72, 76, 80, 84, 88, 1388, 0}, 92, 740, 1392, 63, 1456};
constexpr Layout kOld{0, 31, 32, 7, {40, 44, 48, 52, 56, 228, 0}, 60, 144, 232, 31, 264};
// Speed values each layout holds: 20 in an old list, 64 in a new one (the
// multiplied values run from offset 8 up to the plain values at 264).
constexpr std::uint32_t kOldSpeeds = 20, kNewSpeeds = 64;

void CopyValues(std::uint8_t* dst, const Layout& to, const std::uint8_t* src, const Layout& from) {
  for (int i = 0; i < 6; ++i) {
    if (i == 3)
      dst[to.values[i]] = src[from.values[i]];  // a one-byte value
    else
      Put32(dst + to.values[i], Get32(src + from.values[i]));
  }
  Put32(dst + to.value7, Get32(src + from.value7));
}

// The program's own folder, without a trailing "\".
std::string ProgramFolder() {
  std::string folder = ProgramFolderFile("").str();
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

// ---- loading ----

HMODULE GetNeroApiModuleHandle() { return g_hNeroApi; }
void SetNeroApiModuleHandle(HMODULE module) { g_hNeroApi = module; }
const char* GetNeroApiFolder() { return g_szNeroApiFolder; }

int WriteNeroApiFolder(const char* folder) {
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSharedKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                     KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 0;
  LONG r = RegSetValueEx(key, "NeroAPI", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                         DWORD(std::strlen(folder) + 1));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

int QueryNeroApiFileVersion(const char* path) {
  DWORD handle = 0;
  return GetFileVersionInfoSize(path, &handle) ? 1 : 0;
}

int IsFolderInPathList(const char* list, const char* folder) {
  if (!list || !folder) return 0;
  auto trimmedLength = [](const char* s, std::size_t n) {
    return n > 0 && s[n - 1] == '\\' ? n - 1 : n;
  };
  std::size_t folderLen = trimmedLength(folder, std::strlen(folder));
  for (const char* p = list;;) {
    const char* end = std::strchr(p, ';');
    std::size_t len = end ? std::size_t(end - p) : std::strlen(p);
    std::size_t elemLen = trimmedLength(p, len);
    if (elemLen > 0 && elemLen == folderLen && strncasecmp(p, folder, elemLen) == 0) return 1;
    if (!end) return 0;
    p = end + 1;
  }
}

int IsVersionAtLeast(const std::uint16_t a[4], const std::uint16_t b[4]) {
  for (int i = 0; i < 4; ++i)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : 0;
  return 1;
}

void UnloadNeroApiLibrary() {
  if (g_hNeroApi) FreeLibrary(g_hNeroApi);
  g_hNeroApi = 0;
}

int LoadNeroApiLibrary() {
  UnloadNeroApiLibrary();
  char libraryPath[256] = {};
  g_szNeroApiFolder[0] = 0;

  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSharedKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = 255;
    LONG r = RegQueryValueEx(key, "NeroAPI", nullptr, &type,
                             reinterpret_cast<BYTE*>(g_szNeroApiFolder), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) g_szNeroApiFolder[0] = 0;
    g_szNeroApiFolder[255] = 0;
    std::size_t len = std::strlen(g_szNeroApiFolder);
    if (r == ERROR_SUCCESS && len < 243) {
      std::memcpy(libraryPath, g_szNeroApiFolder, len + 1);
      if (len > 0 && libraryPath[len - 1] == '\\') {
        libraryPath[--len] = 0;
        WriteNeroApiFolder(libraryPath);
      }
      std::strcat(libraryPath, "\\NeroAPI.dll");
      QueryNeroApiFileVersion(libraryPath);
    }
  }
  if (!g_szNeroApiFolder[0] &&
      RegOpenKeyEx(HKEY_LOCAL_MACHINE, kAppPathKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = 255;
    LONG r = RegQueryValueEx(key, "Path", nullptr, &type,
                             reinterpret_cast<BYTE*>(g_szNeroApiFolder), &size);
    RegCloseKey(key);
    g_szNeroApiFolder[255] = 0;
    if (r == ERROR_SUCCESS) {
      std::size_t len = std::strlen(g_szNeroApiFolder);
      if (len < 243) {
        std::memcpy(libraryPath, g_szNeroApiFolder, len + 1);
        std::strcat(libraryPath, "\\NeroAPI.dll");
      }
      WriteNeroApiFolder(g_szNeroApiFolder);
    } else {
      g_szNeroApiFolder[0] = 0;
    }
  }
  if (!g_szNeroApiFolder[0]) {
    // Named nowhere: the library that comes with the program, in its own
    // folder, so that a program folder copied anywhere writes discs too.
    // Nothing is written to the registry for it.
    const std::string folder = ProgramFolder();
    const std::string library = folder + "\\NeroAPI.dll";
    if (!folder.empty() && folder.size() < 243 &&
        GetFileAttributes(library.c_str()) != INVALID_FILE_ATTRIBUTES) {
      std::memcpy(g_szNeroApiFolder, folder.c_str(), folder.size() + 1);
      std::memcpy(libraryPath, library.c_str(), library.size() + 1);
    }
  }
  if (g_szNeroApiFolder[0]) {
    DWORD size = GetEnvironmentVariable("PATH", nullptr, 0);
    std::string path(size, '\0');
    if (size) path.resize(GetEnvironmentVariable("PATH", path.data(), size));
    if (!IsFolderInPathList(path.c_str(), g_szNeroApiFolder))
      SetEnvironmentVariable("PATH", (std::string(g_szNeroApiFolder) + ";" + path).c_str());
  }
  if (!libraryPath[0]) return 0;
  g_hNeroApi = LoadLibrary(libraryPath);
  if (!g_hNeroApi) return 0;
  if (NeroSetExpectedAPIVersionEx(6, 6, 0, 14, nullptr) == 0) {
    UnloadNeroApiLibrary();
    return 0;
  }
  return 1;
}

// ---- adaptations ----

std::uint32_t ConvertMediaMask(std::uint32_t mask, MaskDirection direction) {
  std::uint16_t v[4];
  bool read = VersionParts(v);
  const std::uint16_t v6305[4] = {6, 3, 0, 5}, v60010[4] = {6, 0, 0, 10};
  if (read && IsVersionAtLeast(v, v6305)) return mask;
  const std::uint32_t older = read && IsVersionAtLeast(v, v60010) ? 0x1C : 0xC;
  if (direction == MaskDirection::kToLibrary)
    return (mask & discapi::kMediaAnyDVD) == discapi::kMediaAnyDVD ? older : mask;
  return (mask & older) == older ? discapi::kMediaAnyDVD : mask;
}

DriveList* ConvertDriveListToNewLayout(const void* oldList) {
  if (!oldList) return nullptr;
  auto* src = static_cast<const std::uint8_t*>(oldList);
  std::uint32_t count = Get32(src);
  // count x 1720 + 4 must fit in a size and in a 32-bit count.
  if (count > (std::numeric_limits<std::uint32_t>::max() - 4) / discapi::kDriveEntrySize)
    return nullptr;
  auto* list = static_cast<std::uint8_t*>(
      NeroCreateIsoItemOfSize(std::size_t(count) * discapi::kDriveEntrySize + 4));
  if (!list) return nullptr;
  std::memset(list, 0, std::size_t(count) * discapi::kDriveEntrySize + 4);
  Put32(list, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = src + 4 + std::size_t(i) * discapi::kOldDriveEntrySize;
    std::uint8_t* n = list + 4 + std::size_t(i) * discapi::kDriveEntrySize;
    CopyText(n + kNew.name, e + kOld.name, 32, kNew.nameMax);
    CopyText(n + kNew.second, e + kOld.second, 8, kNew.secondMax);
    CopyValues(n, kNew, e, kOld);
    for (auto [from, to] : {std::pair{kOld.speedA, kNew.speedA}, {kOld.speedB, kNew.speedB}}) {
      std::uint32_t speeds = std::min(Get32(e + from), kOldSpeeds);
      Put32(n + to, speeds);
      Put32(n + to + 4, 150);
      for (std::uint32_t k = 0; k < speeds; ++k) {
        std::uint32_t value = Get32(e + from + 4 + 4 * k);
        Put32(n + to + 8 + 4 * k, value * 150);
        Put32(n + to + 264 + 4 * k, value);
      }
    }
    CopyText(n + kNew.third, e + kOld.third, 32, kNew.thirdMax);
  }
  return reinterpret_cast<DriveList*>(list);
}

std::uint8_t* ConvertDriveEntryToOldLayout(const DriveEntry* entry) {
  auto* e = reinterpret_cast<const std::uint8_t*>(entry);
  auto* o = new (std::nothrow) std::uint8_t[discapi::kOldDriveEntrySize]();
  if (!o || !e) return o;
  CopyText(o + kOld.name, e + kNew.name, 64, kOld.nameMax);
  CopyText(o + kOld.second, e + kNew.second, 8, kOld.secondMax);
  CopyValues(o, kOld, e, kNew);
  for (auto [from, to] : {std::pair{kNew.speedA, kOld.speedA}, {kNew.speedB, kOld.speedB}}) {
    std::uint32_t newCount = std::min(Get32(e + from), kNewSpeeds);
    std::uint32_t speeds = std::min(newCount, kOldSpeeds);
    Put32(o + to, speeds);
    for (std::uint32_t k = 0; k < speeds; ++k)
      Put32(o + to + 4 + 4 * k, Get32(e + from + 264 + 4 * k));
    // A list cut to 20 keeps its last value.
    if (speeds) Put32(o + to + 4 + 4 * (speeds - 1), Get32(e + from + 264 + 4 * (newCount - 1)));
  }
  CopyText(o + kOld.third, e + kNew.third, 64, kOld.thirdMax);
  return o;
}

// ---- forwarders that adapt ----

int NeroGetAPIVersionEx(std::uint16_t* major, std::uint16_t* minor, std::uint16_t* release,
                        std::uint16_t* build, void* reserved) {
  ENTRY(NeroGetAPIVersionEx, discapi::NeroGetAPIVersionEx_t);
  if (fn) return fn(major, minor, release, build, reserved);
  int v = NeroGetAPIVersion();
  if (v == 0) return 0;
  if (major) *major = std::uint16_t(v / 1000 % 10);
  if (minor) *minor = std::uint16_t(v / 100 % 10);
  if (release) *release = std::uint16_t(v / 10 % 10);
  if (build) *build = std::uint16_t(v % 10);
  return 1;
}

int NeroInit(const discapi::Settings* settings, const char* reserved) {
  ENTRY(NeroInit, discapi::NeroInit_t);
  return fn ? fn(settings, reserved) : 1;
}

int NeroDone() {
  int v = NeroGetAPIVersion();
  if (v == 5564 || v == 5565 || v == 5566) return 1;
  ENTRY(NeroDone, discapi::NeroDone_t);
  return fn ? fn() : 1;
}

int NeroSetExpectedAPIVersionEx(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                                std::uint16_t build, void* reserved) {
  ENTRY(NeroSetExpectedAPIVersionEx, discapi::NeroSetExpectedAPIVersionEx_t);
  if (fn) return fn(major, minor, release, build, reserved);
  auto digit = [](std::uint16_t part) { return part > 9 ? 9 : int(part); };
  return NeroSetExpectedAPIVersion(digit(major) * 1000 + digit(minor) * 100 + digit(release) * 10 +
                                   digit(build));
}

DriveList* NeroGetAvailableDrives(int type, void* reserved) {
  ENTRY(NeroGetAvailableDrives, discapi::NeroGetAvailableDrives_t);
  if (!fn) return nullptr;
  DriveList* list = fn(type, reserved);
  if (!list || NeroGetAPIVersion() >= 5555) return list;
  // The caller frees the converted list: the library's own is freed here.
  DriveList* converted = ConvertDriveListToNewLayout(list);
  NeroFreeMem(list);
  return converted;
}

DriveList* NeroGetAvailableDrivesEx(std::uint32_t mediaMask, void* reserved) {
  std::uint32_t mask = ConvertMediaMask(mediaMask, MaskDirection::kToLibrary);
  ENTRY(NeroGetAvailableDrivesEx, discapi::NeroGetAvailableDrivesEx_t);
  if (!fn) return mask == 1 ? NeroGetAvailableDrives(int(mediaMask), reserved) : nullptr;
  // That version of the library lists no drive while its DVD module sits
  // beside it.
  bool hide = NeroGetAPIVersion() == 5564;
  std::string module = std::string(g_szNeroApiFolder) + "\\DVDR.DLL";
  std::string hidden = std::string(g_szNeroApiFolder) + "\\DVDR._DLL";
  bool moved = hide && MoveFile(module.c_str(), hidden.c_str());
  DriveList* list = fn(mask, reserved);
  if (moved) MoveFile(hidden.c_str(), module.c_str());
  return list;
}

int NeroUpdateDeviceInfo(void* device, std::uint32_t mediaMask, void* reserved) {
  ENTRY(NeroUpdateDeviceInfo, int (*)(void*, std::uint32_t, void*));
  return fn ? fn(device, ConvertMediaMask(mediaMask, MaskDirection::kToLibrary), reserved) : 1;
}

void* NeroGetAvailableSpeeds(void* device, int access, std::uint32_t mediaMask, void* reserved) {
  ENTRY(NeroGetAvailableSpeeds, void* (*)(void*, int, std::uint32_t, void*));
  return fn ? fn(device, access, ConvertMediaMask(mediaMask, MaskDirection::kToLibrary), reserved)
            : nullptr;
}

void* NeroOpenDevice(const DriveEntry* entry) {
  ENTRY(NeroOpenDevice, discapi::NeroOpenDevice_t);
  if (!fn) return nullptr;
  if (NeroGetAPIVersion() >= 5555) return fn(entry);
  std::uint8_t* old = ConvertDriveEntryToOldLayout(entry);
  if (!old) return nullptr;
  void* device = fn(reinterpret_cast<const DriveEntry*>(old));
  delete[] old;
  return device;
}

int NeroSetDeviceOption(void* device, int option, std::uint32_t* value) {
  ENTRY(NeroSetDeviceOption, int (*)(void*, int, std::uint32_t*));
  if (!fn) return -1;
  std::uint16_t v[4];
  if ((option == 0 || option == 2) && value && *value == 3 && VersionParts(v) && v[0] == 6 &&
      v[1] == 6 && v[2] == 0 && v[3] == 0)
    *value = 1;
  return fn(device, option, value);
}

discapi::DiscInfo* NeroGetCDInfo(void* device, std::uint32_t flags) {
  ENTRY(NeroGetCDInfo, discapi::NeroGetCDInfo_t);
  if (!fn) return nullptr;
  discapi::DiscInfo* info = fn(device, flags);
  if (info) info->mediaMask = ConvertMediaMask(info->mediaMask, MaskDirection::kFromLibrary);
  return info;
}

int NeroBurn(void* device, int kind, void* record, std::uint32_t flags, std::uint32_t speed,
             discapi::Progress* progress) {
  ENTRY(NeroBurn, discapi::NeroBurn_t);
  if (!fn) return 1;
  auto* rec = static_cast<std::uint8_t*>(record);
  bool readFailed = false;
  if (rec && VersionBelow(6, 3, 0, 5, &readFailed)) {
    std::size_t at = kind == 0 ? 24 : kind == 3 ? 36 : kind == 4 ? 8 : kind == 1001 ? 12 : 0;
    if (at) Put32(rec + at, ConvertMediaMask(Get32(rec + at), MaskDirection::kToLibrary));
  }
  std::size_t trackAt = 0;
  IsoTrack* saved = nullptr;
  CIsoTrackOldLayoutAdapter* adapter = nullptr;
  if (rec && VersionBelow(5, 5, 9, 16)) {
    trackAt = kind == 0 || kind == 1 ? 8 : kind == 3 ? 12 : 0;
    if (trackAt) {
      std::memcpy(&saved, rec + trackAt, sizeof saved);
      if (saved) {
        adapter = CIsoTrackOldLayoutAdapter::Create(saved, false);
        if (adapter) {
          discapi::OldIsoTrack* asOld = adapter;
          std::memcpy(rec + trackAt, &asOld, sizeof asOld);
        }
      }
    }
  }
  int result = fn(device, kind, record, flags, speed, progress);
  if (adapter) {
    DestroyIsoTrackObject(static_cast<discapi::OldIsoTrack*>(adapter));
    std::memcpy(rec + trackAt, &saved, sizeof saved);
  }
  return result;
}

IsoTrack* NeroCreateIsoTrackEx(IsoItem* root, const void* name, std::uint32_t flags) {
  ENTRY(NeroCreateIsoTrackEx, IsoTrack * (*)(IsoItem*, const void*, std::uint32_t));
  if (!fn) return nullptr;
  std::uint16_t v[4];
  bool read = VersionParts(v);
  if (read && (v[0] > 5 || v[1] > 5 || v[2] > 9 || v[3] >= 26)) return fn(root, name, flags);
  IsoTrack* track = nullptr;
  if (flags & discapi::kTrackExtendedArgs) {
    std::uint8_t* copy = CopyIsoTrackArgsForOldApi(name);
    if (!copy && name) return nullptr;
    track = fn(root, copy, flags);
    delete[] copy;
  } else {
    track = fn(root, name, flags);
  }
  if (!read || (v[0] <= 5 && v[1] <= 5 && v[2] <= 9 && v[3] < 16)) {
    // An older library answers a track of the older table. Without one there
    // is nothing to wrap: an empty adapter would be burned and released as
    // if it were a track.
    if (!track) return nullptr;
    return CIsoTrackNewLayoutAdapter::Create(reinterpret_cast<discapi::OldIsoTrack*>(track));
  }
  return track;
}

void NeroFreeIsoTrack(IsoTrack* track) {
  ENTRY(NeroFreeIsoTrack, void (*)(void*));
  if (!fn) return;
  if (track && VersionBelow(5, 5, 9, 16)) {
    // The older library's release deletes the adapter and with it the track.
    if (auto* adapter = CIsoTrackOldLayoutAdapter::Create(track, true))
      fn(static_cast<discapi::OldIsoTrack*>(adapter));
    return;
  }
  fn(track);
}

int NeroWaitForDisc(void* device, std::uint32_t mediaMask, std::uint32_t flags, void* texts) {
  ENTRY(NeroWaitForDisc, int (*)(void*, std::uint32_t, std::uint32_t, void*));
  return fn ? fn(device, mediaMask, flags, texts)
            : NeroWaitForMedia(device, mediaMask, flags, texts);
}

int NeroEraseDisc(void* device, int mode) {
  ENTRY(NeroEraseDisc, int (*)(void*, int));
  return fn ? fn(device, mode) : NeroEraseCDRW(device, mode);
}

IsoItem* NeroImportDataTrack(void* device, std::uint32_t track, void** stamp,
                             discapi::ImportInfo* info, std::uint32_t flags, int* result) {
  ENTRY(NeroImportDataTrack, discapi::NeroImportDataTrack_t);
  if (fn) return fn(device, track, stamp, info, flags, result);
  IsoItem* items = NeroImportIsoTrackEx(device, track, stamp, flags);
  if (result) *result = items ? 0 : 1;
  return items;
}

char* NeroGetTypeNameOfMedia(std::uint32_t mediaMask, void* reserved) {
  ENTRY(NeroGetTypeNameOfMedia, char* (*)(std::uint32_t, void*));
  if (fn) return fn(mediaMask, reserved);
  auto* text = static_cast<char*>(NeroCreateIsoItemOfSize(8));
  if (text) std::memcpy(text, "CD-R/RW", 8);
  return text;
}

// ---- plain forwarders ----

#define FORWARD_VOID(name, params, args) \
  void name params {                     \
    ENTRY(name, void(*) params);         \
    if (fn) fn args;                     \
  }
#define FORWARD(type, name, params, args, missing) \
  type name params {                               \
    ENTRY(name, type(*) params);                   \
    return fn ? fn args : missing;                 \
  }

FORWARD_VOID(NeroFreeMem, (void* mem), (mem))
FORWARD_VOID(NeroGetLastDriveError, (void* device), (device))
FORWARD_VOID(NeroClearErrors, (), ())
FORWARD_VOID(NeroCloseDevice, (void* device), (device))
FORWARD_VOID(NeroFreeIsoItem, (IsoItem * item), (item))
FORWARD_VOID(NeroFreeIsoItemTree, (IsoItem * item), (item))
FORWARD_VOID(NeroFreeCDStamp, (void* stamp), (stamp))

FORWARD(char*, NeroGetLastError, (), (), nullptr)
FORWARD(char*, NeroGetErrorLog, (), (), nullptr)
FORWARD(char*, NeroGetLastErrors,
        (int verbosity, std::uint32_t flags, const char* prefix, const char* separator),
        (verbosity, flags, prefix, separator), nullptr)
FORWARD(int, NeroGetAPIVersion, (), (), 0)
FORWARD(void*, NeroGetDeviceOption, (void* device, int option, void* reserved),
        (device, option, reserved), nullptr)
FORWARD(void*, NeroGetVMSInfo, (void* device, void* reserved), (device, reserved), nullptr)
FORWARD(void*, NeroGetDiscImageInfo, (const char* path, void* reserved), (path, reserved), nullptr)
FORWARD(void*, NeroCreateIsoItemOfSize, (std::size_t size), (size), nullptr)
FORWARD(IsoItem*, NeroCopyIsoItem, (const IsoItem* item), (item), nullptr)
FORWARD(IsoItem*, NeroImportIsoTrackEx,
        (void* device, std::uint32_t track, void** stamp, std::uint32_t flags),
        (device, track, stamp, flags), nullptr)
FORWARD(int, NeroWaitForMedia,
        (void* device, std::uint32_t mediaMask, std::uint32_t flags, void* texts),
        (device, mediaMask, flags, texts), 0)
FORWARD(int, NeroSetExpectedAPIVersion, (int version), (version), 0)
FORWARD(void*, NeroCreateFileSystemContainer, (void* reserved), (reserved), nullptr)
FORWARD(void*, NeroAudioCreateTargetItem, (int type), (type), nullptr)
FORWARD(int, NeroAudioCloseItem, (void* item), (item), 0)
FORWARD(int, NeroAudioGUIConfigureItem, (void** item, void* window), (item, window), 0)
FORWARD(void*, NeroAudioGetFormatInfo, (int type), (type), nullptr)
FORWARD(char*, NeroGetLocalizedWaitCDTexts, (int type), (type), nullptr)
FORWARD(void*, NeroCreateProgress, (), (), nullptr)
FORWARD(int, NeroConvertToValidFileSystemName, (char* name, int fileSystem), (name, fileSystem), 0)
FORWARD(int, NeroSetDesiredUDFRevision, (int revision), (revision), 0)
FORWARD(int, NeroSetDesiredUDFPartitionType, (int type), (type), 0)

FORWARD(int, NeroDAE, (void* device, int track, void* parameters, void* progress),
        (device, track, parameters, progress), 1)
FORWARD(int, NeroIsDeviceReady, (void* device), (device), 1)
FORWARD(int, NeroWaitForDeviceReady, (void* device, int timeout), (device, timeout), 1)
FORWARD(int, NeroInitImageRecorder, (const char* path, std::uint32_t flags), (path, flags), 1)

FORWARD(int, NeroSetOption, (int option, void* value), (option, value), -1)
FORWARD(int, NeroEstimateTrackSize, (IsoTrack * track, std::uint32_t flags, void* options),
        (track, flags, options), -1)
FORWARD(int, NeroEjectLoadCD, (void* device, int eject), (device, eject), -1)
FORWARD(int, NeroGetCDRWErasingTime, (void* device, int mode), (device, mode), -1)
FORWARD(int, NeroEraseCDRW, (void* device, int mode), (device, mode), -1)
FORWARD(int, NeroRegisterDriveStatusCallback,
        (int type, const DriveEntry* drive, void* callback, void* user),
        (type, drive, callback, user), -1)
FORWARD(int, NeroUnregisterDriveStatusCallback,
        (int type, const DriveEntry* drive, void* callback, void* user),
        (type, drive, callback, user), -1)
FORWARD(int, NeroRegisterDriveChangeCallback, (void* callback, void* user), (callback, user), -1)
FORWARD(int, NeroUnregisterDriveChangeCallback, (void* callback, void* user), (callback, user), -1)
