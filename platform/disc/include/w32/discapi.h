// The disc-writing library's interface: its records, callbacks, ISO track
// objects and entry points. The client never links the library: it loads it
// at run time and looks every entry up by name (archive/disc_api_loader.h),
// so this header gives each entry's function type beside its name.
//
// Records are shared memory layouts between the library and its callers;
// the offsets noted below are fixed, the rest is reserved.
#pragma once

#include <cstddef>
#include <cstdint>

namespace discapi {

// ---- versions ----
constexpr std::uint16_t kVersionMajor = 6, kVersionMinor = 6, kVersionRelease = 0,
                        kVersionBuild = 14;
constexpr int kVersionNumber = 6609;  // the four parts, each cut to one digit

// ---- media masks ----
constexpr std::uint32_t kMediaCD = 0x1;
constexpr std::uint32_t kMediaDVDMinusR = 0x2;
constexpr std::uint32_t kMediaDVDMinusRW = 0x4;
constexpr std::uint32_t kMediaDVDPlusRW = 0x8;
constexpr std::uint32_t kMediaDVDPlusR = 0x10;
constexpr std::uint32_t kMediaDVDRam = 0x800;
constexpr std::uint32_t kMediaDVDPlusRDL = 0x1000;
constexpr std::uint32_t kMediaDVDMinusRDL = 0x2000;
constexpr std::uint32_t kMediaDVDPlusRWDL = 0x4000;
constexpr std::uint32_t kMediaDVDMinusRWDL = 0x40000;
constexpr std::uint32_t kMediaDVDMinusRJump = 0x80000;
constexpr std::uint32_t kMediaAnyDVD = 0xC001C;
// A closed (finished) disc: readable, nothing more can be written.
constexpr std::uint32_t kMediaClosed = 0x20;

// ---- callbacks ----
using IdleFn = int (*)(void* user);                                 // non-zero: abort
using UserDialogFn = int (*)(void* user, int request, void* data);  // answer code
using ProgressFn = int (*)(void* user, std::uint32_t percent);
using AbortedFn = int (*)(void* user);
using AddLogLineFn = void (*)(void* user, int kind, const char* text);
using SetPhaseFn = void (*)(void* user, const char* text);
using DisableAbortFn = void (*)(void* user, int disable);
using MajorPhaseFn = void (*)(void* user, int phase, void* reserved);

struct Callback {
  void* fn;  // one of the function types above
  void* user;
};

// The library's settings, given to NeroInit.
struct Settings {
  const char* filesPath;     // folder for the library's own files
  const char* vendor;        // caller's vendor
  const char* software;      // caller's program name
  const char* languageFile;  // text file of localized messages
  Callback idle;             // IdleFn: asked between steps of long operations
  Callback userDialog;       // UserDialogFn: questions to the operator
};

// Progress of one burn.
struct Progress {
  ProgressFn progress;
  AbortedFn aborted;
  AddLogLineFn addLogLine;
  SetPhaseFn setPhase;
  void* user;
  DisableAbortFn disableAbort;
  MajorPhaseFn majorPhase;
  ProgressFn subTaskProgress;
};

// User-dialog requests and answers that the library uses.
constexpr int kAskImageFileName = 20;  // data: char[kImagePathSize] receiving the path
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancelled = 21;
constexpr std::size_t kImagePathSize = 256;

// ---- drive list ----
// u32 count at 0, then count entries of 1720 bytes.
constexpr std::size_t kDriveEntrySize = 1720;
constexpr std::size_t kOldDriveEntrySize = 360;
struct DriveEntry {
  char name[64];         // 0
  char kindText[8];      // 64
  std::uint32_t id;      // 72: the library's drive number
  std::uint32_t value2;  // 76
  std::uint32_t value3;  // 80
  std::uint8_t value4;   // 84
  std::uint8_t pad[3];
  std::uint32_t value5;           // 88
  std::uint8_t readSpeeds[648];   // 92
  std::uint8_t writeSpeeds[648];  // 740
  std::uint32_t mediaMask;        // 1388
  char address[64];               // 1392
  std::uint32_t value7;           // 1456
  std::uint8_t reserved[kDriveEntrySize - 1460];
};
static_assert(sizeof(DriveEntry) == kDriveEntrySize);
static_assert(offsetof(DriveEntry, readSpeeds) == 92 && offsetof(DriveEntry, mediaMask) == 1388 &&
              offsetof(DriveEntry, address) == 1392 && offsetof(DriveEntry, value7) == 1456);
struct DriveList {
  std::uint32_t count;
  DriveEntry entries[1];  // count of them
};
static_assert(offsetof(DriveList, entries) == 4);
inline const DriveEntry* DriveAt(const DriveList* list, std::uint32_t i) {
  return reinterpret_cast<const DriveEntry*>(reinterpret_cast<const std::uint8_t*>(list) + 4 +
                                             std::size_t(i) * kDriveEntrySize);
}

// ---- disc information (NeroGetCDInfo; freed with NeroFreeMem) ----
struct DiscInfo {
  std::uint32_t freeBlocks;  // 2048-byte blocks still writable
  std::uint32_t writable;    // 1 when something can still be written
  std::uint32_t firstTrack;
  std::uint32_t lastTrack;  // 0 on an empty medium
  std::uint32_t trackCount;
  char mediumText[132];
  std::uint32_t mediaMask;  // 152
  std::uint32_t capacityBlocks;
  std::uint32_t reserved[6];
};
static_assert(offsetof(DiscInfo, mediaMask) == 152);

// ---- ISO items (592 bytes; made with NeroCreateIsoItemOfSize) ----
struct IsoItem {
  IsoItem* next;                 // 0
  IsoItem* subDirFirst;          // 8: a folder's first item
  std::uint32_t isDirectory;     // 16
  std::uint32_t isReference;     // 20: data of an earlier session, found by the stamp
  char* sourceFilePath;          // 24: malloc'd; the file to write
  char* longFileName;            // 32: malloc'd; the name when set
  std::int64_t entryTime;        // 40: seconds since 1970 (UTC)
  std::uint32_t hasEntryTime;    // 48
  std::uint32_t reserved0;       // 52
  std::uint64_t dataStartBlock;  // 56: reference: where its data lies
  std::uint64_t dataLength;      // 64: reference: its size in bytes
  char fileName[256];            // 72: the name when longFileName is null
  std::uint8_t reserved[592 - 328];
};
static_assert(sizeof(IsoItem) == 592);
inline const char* ItemName(const IsoItem* item) {
  return item->longFileName ? item->longFileName : item->fileName;
}

// Import information given to NeroImportDataTrack.
struct ImportInfo {
  std::uint32_t size;  // bytes of this record the caller provides
  std::uint32_t reserved;
  char* volumeName;  // set by the library (freed with NeroFreeMem)
};

// Import results.
enum ImportResult {
  kImportOk = 0,
  kImportGeneric = 1,
  kImportDrive = 2,
  kImportRead = 3,
  kImportFileSystem = 4,
  kImportBadTrack = 5
};

// ---- burn ----
// Burn results.
enum BurnResult {
  kBurnOk = 0,
  kBurnUnknownFormat = 1,
  kBurnInvalidDrive = 2,
  kBurnFailed = 3,
  kBurnFunctionNotAllowed = 4,
  kBurnDriveNotAllowed = 5,
  kBurnUserAbort = 6,
  kBurnBadMessageFile = 7,
  kBurnImageError = 9
};
// Burn kinds (second argument of NeroBurn): 0 a data disc with an ISO track.
constexpr int kBurnKindIsoData = 0;
// Burn flags.
constexpr std::uint32_t kBurnWrite = 0x4;      // really write
constexpr std::uint32_t kBurnKeepOpen = 0x10;  // leave the medium appendable
// Track flags (NeroCreateIsoTrackEx).
constexpr std::uint32_t kTrackIso = 0x1;
constexpr std::uint32_t kTrackJoliet = 0x2;
constexpr std::uint32_t kTrackRockRidge = 0x8;
constexpr std::uint32_t kTrackExtendedArgs = 0x80;  // second argument: a 20-byte record

class IsoTrack;
// The write record of kind 0 (956 bytes, zeroed by the caller).
#pragma pack(push, 4)
struct WriteRecord {
  const char* artist;             // 0
  IsoTrack* isoTrack;             // 8
  void* stamp;                    // 16: from NeroImportDataTrack: the session to append to
  std::uint32_t mediaMask;        // 24
  std::uint32_t audioTrackCount;  // 28
  const char* title;              // 32
  const char* extra;              // 40
  std::uint8_t reserved[956 - 48];
};
#pragma pack(pop)
static_assert(sizeof(WriteRecord) == 956 && offsetof(WriteRecord, isoTrack) == 8 &&
              offsetof(WriteRecord, mediaMask) == 24);

// ---- ISO track objects ----
// Both sides call a track through its table of virtual operations, so the
// order below is the interface. Operation 0 deletes the object (it is the
// whole destructor: there is no virtual destructor, which would take two
// entries of the table). Operations 5 to 9, 12 to 20 and 28, 29 hold fixed
// default answers. Texts belong to the track.
class IsoTrack {
 public:
  virtual void Destroy() = 0;              // 0
  virtual const char* GetName() = 0;       // 1: volume name
  virtual const IsoItem* GetRoot() = 0;    // 2: first item of the tree
  virtual std::uint32_t GetFlags() = 0;    // 3
  virtual const char* GetPublisher() = 0;  // 4
  virtual int Default5() = 0;              // 5
  virtual int Default6() = 0;              // 6
  virtual int Default7(void* arg) = 0;     // 7
  virtual int Default8() = 0;              // 8
  virtual std::uint32_t* Default9(std::uint32_t* a, std::uint32_t* b) = 0;  // 9
  virtual int UseJoliet() = 0;                                              // 10
  virtual int UseRockRidge() = 0;                                           // 11
  virtual int Default12() = 0;                                              // 12
  virtual int Default13(void* arg) = 0;                                     // 13
  virtual int Default14() = 0;                                              // 14
  virtual int Default15() = 0;                                              // 15
  virtual int Default16() = 0;                                              // 16
  virtual int Default17() = 0;                                              // 17
  virtual int Default18() = 0;                                              // 18
  virtual int Default19() = 0;                                              // 19
  virtual int Default20() = 0;                                              // 20
  virtual const char* GetAbstract() = 0;                                    // 21
  virtual const char* GetBibliographic() = 0;                               // 22
  virtual const char* GetCopyright() = 0;                                   // 23
  virtual const char* GetDataPreparer() = 0;                                // 24
  virtual const char* GetApplicationId() = 0;                               // 25
  virtual const char* GetSystemId() = 0;                                    // 26
  virtual const char* GetVolumeSetId() = 0;                                 // 27
  virtual int Default28() = 0;                                              // 28
  virtual void Default29(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d,
                         std::uint32_t* e, std::uint32_t* f, std::uint32_t* g,
                         std::uint32_t* h) = 0;  // 29

 protected:
  ~IsoTrack() = default;
};

// The table of libraries below 5.5.9.16: 20 operations; 13 to 19 are the
// newer table's 21 to 27.
class OldIsoTrack {
 public:
  virtual void Destroy() = 0;                                               // 0
  virtual const char* GetName() = 0;                                        // 1
  virtual const IsoItem* GetRoot() = 0;                                     // 2
  virtual std::uint32_t GetFlags() = 0;                                     // 3
  virtual const char* GetPublisher() = 0;                                   // 4
  virtual int Default5() = 0;                                               // 5
  virtual int Default6() = 0;                                               // 6
  virtual int Default7(void* arg) = 0;                                      // 7
  virtual int Default8() = 0;                                               // 8
  virtual std::uint32_t* Default9(std::uint32_t* a, std::uint32_t* b) = 0;  // 9
  virtual int UseJoliet() = 0;                                              // 10
  virtual int UseRockRidge() = 0;                                           // 11
  virtual int Default12() = 0;                                              // 12
  virtual const char* GetAbstract() = 0;                                    // 13
  virtual const char* GetBibliographic() = 0;                               // 14
  virtual const char* GetCopyright() = 0;                                   // 15
  virtual const char* GetDataPreparer() = 0;                                // 16
  virtual const char* GetApplicationId() = 0;                               // 17
  virtual const char* GetSystemId() = 0;                                    // 18
  virtual const char* GetVolumeSetId() = 0;                                 // 19

 protected:
  ~OldIsoTrack() = default;
};

// ---- entry points (extern "C" in the library; looked up by these names) ----
using NeroGetAPIVersion_t = int (*)();
using NeroGetAPIVersionEx_t = int (*)(std::uint16_t* major, std::uint16_t* minor,
                                      std::uint16_t* release, std::uint16_t* build, void* reserved);
using NeroSetExpectedAPIVersion_t = int (*)(int version);
using NeroSetExpectedAPIVersionEx_t = int (*)(std::uint16_t major, std::uint16_t minor,
                                              std::uint16_t release, std::uint16_t build,
                                              void* reserved);
using NeroInit_t = int (*)(const Settings* settings, const char* reserved);
using NeroDone_t = int (*)();  // non-zero: objects handed out still live (leaks)
using NeroClearErrors_t = void (*)();
using NeroGetErrorLog_t = char* (*)();  // freed with NeroFreeMem
using NeroGetLastError_t = char* (*)();
using NeroFreeMem_t = void (*)(void* mem);
using NeroGetAvailableDrives_t = DriveList* (*)(int type, void* reserved);
using NeroGetAvailableDrivesEx_t = DriveList* (*)(std::uint32_t mediaMask, void* reserved);
using NeroOpenDevice_t = void* (*)(const DriveEntry* entry);
using NeroCloseDevice_t = void (*)(void* device);
using NeroGetCDInfo_t = DiscInfo* (*)(void* device, std::uint32_t flags);
using NeroImportDataTrack_t = IsoItem* (*)(void* device, std::uint32_t track, void** stamp,
                                           ImportInfo* info, std::uint32_t flags, int* result);
using NeroImportIsoTrackEx_t = IsoItem* (*)(void* device, std::uint32_t track, void** stamp,
                                            std::uint32_t flags);
using NeroFreeCDStamp_t = void (*)(void* stamp);
using NeroCreateIsoItemOfSize_t = void* (*)(std::size_t size);
using NeroFreeIsoItem_t = void (*)(IsoItem* item);
using NeroFreeIsoItemTree_t = void (*)(IsoItem* item);
using NeroCreateIsoTrackEx_t = IsoTrack* (*)(IsoItem* root, const char* name, std::uint32_t flags);
using NeroFreeIsoTrack_t = void (*)(IsoTrack* track);
using NeroBurn_t = int (*)(void* device, int kind, void* record, std::uint32_t flags,
                           std::uint32_t speed, Progress* progress);
using NeroGetLocalizedWaitCDTexts_t = char* (*)(int type);

}  // namespace discapi
