// The disc writer: writes a downloaded recording (and, when asked, the
// player's set-up program) to a recordable disc through the disc-writing
// library, appending a session named "QMBackup" to what the disc holds.
//
// Init starts the library and lists the drives (user interface thread);
// CheckTarget checks the chosen drive and name before the download; Burn
// runs on the download thread after it, and the library's callbacks come on
// that thread. Failures are reported by message boxes.
#pragma once

#include <atomic>
#include <cstdint>

#include "afx/cstring.h"
#include "w32/base.h"
#include "w32/discapi.h"

// The burn progress function: kind 0 start, 1 percentage (value), 2 end.
using BurnProgressFn = void (*)(int kind, int value);

// Drives the settings sheet's progress bar through its progress request block.
void BurnProgressProc(int kind, int value);

class CDiscBurner {
 public:
  // Media types.
  static constexpr w32::DWORD kMediaNone = 0;
  static constexpr w32::DWORD kMediaCD = 1;
  static constexpr w32::DWORD kMediaDVD = 0xC001C;
  static constexpr w32::DWORD kMediaNotWritable = 1024;

  CDiscBurner();
  ~CDiscBurner();
  CDiscBurner(const CDiscBurner&) = delete;
  CDiscBurner& operator=(const CDiscBurner&) = delete;

  // 1 when the library runs and lists at least one drive, else 0.
  int Init(const CString& path, BurnProgressFn progress);
  // 1 when the chosen drive and name can take the file, else 0.
  int CheckTarget();
  // 0 when nothing started (library not started, no name, no disc), else 1.
  int Burn();

  static int IdleProc(void* user);
  static int AbortedProc(void* user);
  static int UserDialogProc(void* user, int request, void* data);
  static int ProgressProc(void* user, std::uint32_t percent);
  static void SetPhaseProc(void* user, const char* text);
  static void AddLogLineProc(void* user, int kind, const char* text);

  char** m_ppDriveNames = nullptr;
  int m_nDriveCount = 0;
  int m_bStarted = 0;
  // Set by the user interface thread, read by the library's callbacks on
  // the download thread.
  std::atomic<std::uint8_t> m_bAbort{0};
  w32::DWORD m_dwMediaType = kMediaCD;
  discapi::Settings m_Settings{};
  discapi::Progress m_Progress{};
  discapi::DriveList* m_pDriveInfos = nullptr;
  CString m_strBurnPath;
  CString m_strSourcePath;
  void* m_hDevice = nullptr;
  int m_bCloseDisc = 0;
  int m_bImportLastSession = 1;
  int m_iDriveIndex = 0;
  // 64-bit: downloads reach 500 MB and discs several GiB.
  std::uint64_t m_dwSourceBytes = 0;
  discapi::WriteRecord* m_pWriteCD = nullptr;
  discapi::IsoItem* m_pFirstItem = nullptr;

 private:
  const char* DriveName() const;
  const discapi::DriveEntry* DriveEntry() const;
  void OpenDevice();
  void CloseDevice();
  void FreeDriveNames();
  void FreeItemChain();
  bool BuildItemChain();
  bool MergeImportedTree(discapi::IsoItem** imported);
  std::uint64_t PlayerSetupBytes() const;

  BurnProgressFn m_pfnProgress = nullptr;
};
