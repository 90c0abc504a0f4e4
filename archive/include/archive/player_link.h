// The hand-off of downloads to the player program: its start with a file,
// the named mutex around appends to a growing ".dvr" file, the copied data
// and notices sent to its window, and the window finder that locates that
// window from the player's process id. The player itself is another
// program; its windows are reached over the layer's window channel.
#pragma once

#include <cstdint>
#include <vector>

#include "afx/afxwin.h"
#include "afx/cobject.h"
#include "afx/cstring.h"
#include "w32/base.h"
#include "w32/user.h"

constexpr w32::UINT WM_PLAYERATTACH = w32::WM_USER + 3584;       // to the player; lParam the dialog
constexpr w32::UINT WM_PLAYERBUFFER = w32::WM_USER + 3585;       // from it: KB, its window
constexpr w32::UINT WM_PLAYERNEWDATA = w32::WM_USER + 3586;      // to it: lParam new bytes
constexpr w32::UINT WM_PLAYERDOWNLOADEND = w32::WM_USER + 3587;  // to it: 0 complete, 1 not
constexpr w32::UINT WM_PLAYERERROR = w32::WM_USER + 3588;        // either way

constexpr w32::DWORD kPlayerNetworkError = 0xF0000002;
constexpr w32::DWORD kPlayerFileError = 0xF0000003;
constexpr w32::DWORD kPlayerDefaultNotifyBytes = 102400;
constexpr w32::DWORD kPlayerIdleWaitMs = 10000;

// One enumerated window.
struct WindowEntry {
  CString strWindowTitle;  // left empty by the enumeration
  CString strClassName;
  CString strModuleName;  // left empty
  w32::DWORD dwProcessId = 0;
  w32::HWND hWnd = 0;
};

class CWindowFinder {
 public:
  // Filter word bits.
  static constexpr w32::DWORD kVisibleOnly = 1, kHiddenOnly = 2, kTopOnly = 4, kChildOnly = 8,
                              kExcludeClasses = 16;

  CWindowFinder() = default;
  virtual ~CWindowFinder() { FreeEntries(); }

  // The first enumerated top-level window of the process, or 0.
  w32::HWND FindProcessWindow(w32::DWORD processId);
  static w32::BOOL EnumProc(w32::HWND hwnd, w32::LPARAM finder);

  // Lookups nothing in the system calls; out-of-range answers are empty.
  CString GetClassNameAt(int index) const;
  CString GetWindowTextOf(w32::HWND hwnd) const;
  CString GetModuleNameAt(int index) const;
  CString GetModuleNameOf(w32::HWND hwnd) const;
  w32::HWND GetWindowAt(int index) const;
  const WindowEntry* GetEntryAt(int index) const;
  void AddExcludedClass(const CString& name) { m_Excluded.push_back(name); }
  int GetCount() const { return int(m_Entries.size()); }

  w32::DWORD m_dwFilter = 0;

 private:
  void FreeEntries();
  std::vector<WindowEntry*> m_Entries;
  std::vector<CString> m_Excluded;
};

// Registers what the player may send here and which message parameters
// carry windows; called before the first hand-off (idempotent).
void RegisterPlayerMessages();

// The start of a download (the page's Start, before the progress dialog):
// `page` is the "Network Backup" page, `path` the emptied download file.
// False only when the mutex could not be created ("Create mutex error"):
// the Start ends without a download.
bool BeginPlayerHandOff(CWnd* page, const CString& path, bool dynamicDownload);

// The recorded player window (h_PlayerWindow of the shared state), 0 when
// none: the user interface thread records and forgets it while the download
// thread addresses its notices to it, so it is read and written atomically.
w32::HWND PlayerWindow();
void SetPlayerWindow(w32::HWND window);

// The notices of the download thread.
void PlayerNoticeNewData(std::uint64_t total, std::uint64_t* announced, bool final);
void PlayerNoticeEnd(w32::WPARAM incomplete);
void PlayerNoticeError(w32::DWORD code);
