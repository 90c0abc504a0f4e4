// The disc-writing library's loader and one forwarder per library entry.
//
// The library is found through the registry (HKEY_LOCAL_MACHINE
// "SOFTWARE\ahead\Shared" value "NeroAPI", the library's folder; else the
// "Path" of "...\App Paths\Nero.exe"), its folder is put in front of "PATH",
// and "<folder>\NeroAPI.dll" is loaded. Each forwarder looks its entry up
// by name on every call and passes its arguments on; when no library is
// loaded or the entry is missing it answers a fixed default or calls an
// older entry that does the same job. Some forwarders adapt drive lists,
// media masks, track objects and records to older library versions.
//
// Everything here runs on one thread at a time (the disc writer's).
#pragma once

#include <cstddef>
#include <cstdint>

#include "w32/base.h"
#include "w32/discapi.h"

// ---- loading ----
// The library's folder comes from the registry ("SOFTWARE\ahead\Shared"
// value "NeroAPI", else the "Path" of "App Paths\Nero.exe"); when neither
// names one, the program's own folder serves if "NeroAPI.dll" lies there.
int LoadNeroApiLibrary();
void UnloadNeroApiLibrary();
w32::HMODULE GetNeroApiModuleHandle();
void SetNeroApiModuleHandle(w32::HMODULE module);
// The library folder as read from the registry ("" before a load).
const char* GetNeroApiFolder();

// ---- helpers of the adaptations ----
// 1 when the folder is an element of the ";"-separated list (letter case and
// one trailing "\" ignored).
int IsFolderInPathList(const char* list, const char* folder);
// 1 when version a (major, minor, release, build) is not lower than b.
int IsVersionAtLeast(const std::uint16_t a[4], const std::uint16_t b[4]);
// Media masks between the client's values and an older library's.
enum class MaskDirection { kToLibrary, kFromLibrary };
std::uint32_t ConvertMediaMask(std::uint32_t mask, MaskDirection direction);
// A 360-byte-entry list as a 1720-byte-entry list made by
// NeroCreateIsoItemOfSize; null for null or when it cannot be had.
discapi::DriveList* ConvertDriveListToNewLayout(const void* oldList);
// A 1720-byte entry as a new 360-byte one (free with delete[]); null when
// no memory is left.
std::uint8_t* ConvertDriveEntryToOldLayout(const discapi::DriveEntry* entry);
int WriteNeroApiFolder(const char* folder);
// The library file's version (never available here: 0).
int QueryNeroApiFileVersion(const char* path);

// ---- forwarders of the entries the disc writer calls ----
void NeroFreeMem(void* mem);
char* NeroGetErrorLog();
void NeroClearErrors();
int NeroGetAPIVersion();
int NeroGetAPIVersionEx(std::uint16_t* major, std::uint16_t* minor, std::uint16_t* release,
                        std::uint16_t* build, void* reserved);
int NeroSetExpectedAPIVersion(int version);
int NeroSetExpectedAPIVersionEx(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                                std::uint16_t build, void* reserved);
int NeroInit(const discapi::Settings* settings, const char* reserved);
int NeroDone();
discapi::DriveList* NeroGetAvailableDrives(int type, void* reserved);
discapi::DriveList* NeroGetAvailableDrivesEx(std::uint32_t mediaMask, void* reserved);
void* NeroOpenDevice(const discapi::DriveEntry* entry);
void NeroCloseDevice(void* device);
discapi::DiscInfo* NeroGetCDInfo(void* device, std::uint32_t flags);
int NeroBurn(void* device, int kind, void* record, std::uint32_t flags, std::uint32_t speed,
             discapi::Progress* progress);
void* NeroCreateIsoItemOfSize(std::size_t size);
void NeroFreeIsoItem(discapi::IsoItem* item);
void NeroFreeIsoItemTree(discapi::IsoItem* item);
discapi::IsoTrack* NeroCreateIsoTrackEx(discapi::IsoItem* root, const void* name,
                                        std::uint32_t flags);
void NeroFreeIsoTrack(discapi::IsoTrack* track);
void NeroFreeCDStamp(void* stamp);
discapi::IsoItem* NeroImportDataTrack(void* device, std::uint32_t track, void** stamp,
                                      discapi::ImportInfo* info, std::uint32_t flags, int* result);
char* NeroGetLocalizedWaitCDTexts(int type);

// ---- the library's remaining entries ----
int NeroUpdateDeviceInfo(void* device, std::uint32_t mediaMask, void* reserved);
void* NeroGetAvailableSpeeds(void* device, int access, std::uint32_t mediaMask, void* reserved);
int NeroSetDeviceOption(void* device, int option, std::uint32_t* value);
int NeroWaitForDisc(void* device, std::uint32_t mediaMask, std::uint32_t flags, void* texts);
int NeroEraseDisc(void* device, int mode);
discapi::IsoItem* NeroImportIsoTrackEx(void* device, std::uint32_t track, void** stamp,
                                       std::uint32_t flags);
char* NeroGetTypeNameOfMedia(std::uint32_t mediaMask, void* reserved);
void NeroGetLastDriveError(void* device);
char* NeroGetLastError();
char* NeroGetLastErrors(int verbosity, std::uint32_t flags, const char* prefix,
                        const char* separator);
void* NeroGetDeviceOption(void* device, int option, void* reserved);
void* NeroGetVMSInfo(void* device, void* reserved);
void* NeroGetDiscImageInfo(const char* path, void* reserved);
discapi::IsoItem* NeroCopyIsoItem(const discapi::IsoItem* item);
int NeroWaitForMedia(void* device, std::uint32_t mediaMask, std::uint32_t flags, void* texts);
void* NeroCreateFileSystemContainer(void* reserved);
void* NeroAudioCreateTargetItem(int type);
int NeroAudioCloseItem(void* item);
int NeroAudioGUIConfigureItem(void** item, void* window);
void* NeroAudioGetFormatInfo(int type);
void* NeroCreateProgress();
int NeroConvertToValidFileSystemName(char* name, int fileSystem);
int NeroSetDesiredUDFRevision(int revision);
int NeroSetDesiredUDFPartitionType(int type);
int NeroDAE(void* device, int track, void* parameters, void* progress);
int NeroIsDeviceReady(void* device);
int NeroWaitForDeviceReady(void* device, int timeout);
int NeroInitImageRecorder(const char* path, std::uint32_t flags);
int NeroSetOption(int option, void* value);
int NeroEstimateTrackSize(discapi::IsoTrack* track, std::uint32_t flags, void* options);
int NeroEjectLoadCD(void* device, int eject);
int NeroGetCDRWErasingTime(void* device, int mode);
int NeroEraseCDRW(void* device, int mode);
int NeroRegisterDriveStatusCallback(int type, const discapi::DriveEntry* drive, void* callback,
                                    void* user);
int NeroUnregisterDriveStatusCallback(int type, const discapi::DriveEntry* drive, void* callback,
                                      void* user);
int NeroRegisterDriveChangeCallback(void* callback, void* user);
int NeroUnregisterDriveChangeCallback(void* callback, void* user);
