#include "archive/player_link.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/app_state.h"
#include "core/process_threads.h"
#include "core/program_folder.h"
#include "w32/fs.h"
#include "w32/ipc.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"
#include "w32/proc.h"

using namespace w32;

namespace {

constexpr UINT IDS_EXECUTE_PLAYER_FAILED = 4108;  // "Execuate player is failed"
constexpr std::size_t kCommandLineSize = 512;
constexpr std::size_t kCopiedPathSize = 1024;

void ForgetPlayer(CAppState* app) {
  app->dw_PlayerProcessId = 0;
  SetPlayerWindow(0);
  // The handle is closed, not only forgotten: each new player gets a new
  // mutex, and the old one would otherwise stay open for the session.
  if (app->h_PlayerMutex) CloseHandle(app->h_PlayerMutex);
  app->h_PlayerMutex = 0;
}

void MainWindowToBottom(CAppState* app) {
  if (app->h_MainDialogHandle)
    SetWindowPos(app->h_MainDialogHandle, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT SendCopiedData(CWnd* page, ULONG_PTR kind, const void* data, DWORD size) {
  COPYDATASTRUCT cds{};
  cds.dwData = kind;
  cds.cbData = size;
  cds.lpData = const_cast<void*>(data);
  return SendMessage(PlayerWindow(), WM_COPYDATA, WPARAM(page ? page->m_hWnd : 0),
                     reinterpret_cast<LPARAM>(&cds));
}

// The player on `path` with the dynamic switch; the process's handles in
// `info`. The command line must fit its 512-byte buffer, as the platform's
// would have to.
bool StartDynamicPlayer(const CString& path, PROCESS_INFORMATION* info) {
  char commandLine[kCommandLineSize];
  const int n = std::snprintf(commandLine, sizeof commandLine, "%s DYNAMICLOAD=1",
                              static_cast<const char*>(path));
  if (n < 0 || std::size_t(n) >= sizeof commandLine) return false;
  const CString program = ProgramFolderFile(PLAYER_PROGRAM);
  std::string native = fs::ResolvePath(static_cast<const char*>(path));
  if (native.empty()) native = static_cast<const char*>(path);
  return proc::CreateProcessArgs(
             program, {native, "DYNAMICLOAD=1"},
             CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | HIGH_PRIORITY_CLASS,
             info) != FALSE;
}

// The ready and stopped words are written by the dialog while the download
// thread reads them.
DWORD Load(const DWORD& word) { return __atomic_load_n(&word, __ATOMIC_ACQUIRE); }

bool PlayerListening(const CAppState* app) {
  return PlayerWindow() && Load(app->dw_PlayerReady) && !Load(app->dw_PlayerStopped);
}

}  // namespace

// ---------------------------------------------------------------- window finder

void CWindowFinder::FreeEntries() {
  for (WindowEntry* e : m_Entries) delete e;
  m_Entries.clear();
}

BOOL CWindowFinder::EnumProc(HWND hwnd, LPARAM param) {
  auto* self = reinterpret_cast<CWindowFinder*>(param);
  const DWORD f = self->m_dwFilter;
  if (f & kVisibleOnly) {
    if (!IsWindowVisible(hwnd)) return TRUE;
  } else if ((f & kHiddenOnly) && IsWindowVisible(hwnd)) {
    return TRUE;
  }
  const bool hasParent = GetParent(hwnd) != 0;
  if (f & kTopOnly) {
    if (hasParent) return TRUE;
  } else if ((f & kChildOnly) && !hasParent) {
    return TRUE;
  }
  char cls[261] = {};
  GetClassName(hwnd, cls, sizeof cls);
  if (f & kExcludeClasses) {
    for (const CString& name : self->m_Excluded)
      if (name == cls) return TRUE;
  }
  auto* entry = new WindowEntry;
  entry->strClassName = cls;
  GetWindowThreadProcessId(hwnd, &entry->dwProcessId);
  entry->hWnd = hwnd;
  self->m_Entries.push_back(entry);
  return TRUE;
}

HWND CWindowFinder::FindProcessWindow(DWORD processId) {
  FreeEntries();
  // The system's own windows are always listed, so an empty list means
  // there is nothing to find: no waiting for one.
  EnumWindows(&CWindowFinder::EnumProc, reinterpret_cast<LPARAM>(this));
  for (const WindowEntry* e : m_Entries)
    if (e->dwProcessId == processId) return e->hWnd;
  return 0;
}

CString CWindowFinder::GetClassNameAt(int index) const {
  const WindowEntry* e = GetEntryAt(index);
  return e ? e->strClassName : CString();
}

CString CWindowFinder::GetWindowTextOf(HWND hwnd) const {
  for (const WindowEntry* e : m_Entries)
    if (e->hWnd == hwnd) {
      char text[261] = {};
      GetWindowText(hwnd, text, sizeof text);
      return text;
    }
  return CString();
}

CString CWindowFinder::GetModuleNameAt(int index) const {
  const WindowEntry* e = GetEntryAt(index);
  return e ? e->strModuleName : CString();
}

CString CWindowFinder::GetModuleNameOf(HWND hwnd) const {
  for (const WindowEntry* e : m_Entries)
    if (e->hWnd == hwnd) return e->strModuleName;
  return CString();
}

HWND CWindowFinder::GetWindowAt(int index) const {
  const WindowEntry* e = GetEntryAt(index);
  return e ? e->hWnd : 0;
}

const WindowEntry* CWindowFinder::GetEntryAt(int index) const {
  return index >= 0 && index < int(m_Entries.size()) ? m_Entries[std::size_t(index)] : nullptr;
}

// ---------------------------------------------------------------- hand-off

HWND PlayerWindow() {
  CAppState* app = g_lpApp;
  return app ? __atomic_load_n(&app->h_PlayerWindow, __ATOMIC_ACQUIRE) : 0;
}

void SetPlayerWindow(HWND window) {
  if (CAppState* app = g_lpApp) __atomic_store_n(&app->h_PlayerWindow, window, __ATOMIC_RELEASE);
}

void RegisterPlayerMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    ipc::AcceptFromPeers({WM_PLAYERBUFFER, WM_PLAYERERROR});
    ipc::SetWindowParams(WM_PLAYERATTACH, false, true);
    ipc::SetWindowParams(WM_PLAYERBUFFER, false, true);
  });
}

bool BeginPlayerHandOff(CWnd* page, const CString& path, bool dynamicDownload) {
  CAppState* app = g_lpApp;
  RegisterPlayerMessages();
  if (const HWND recorded = PlayerWindow()) {
    DWORD pid = 0;
    GetWindowThreadProcessId(recorded, &pid);
    if (pid == 0 || pid != app->dw_PlayerProcessId) ForgetPlayer(app);
  }
  if (!dynamicDownload) {
    ForgetPlayer(app);
    return true;
  }
  if (app->dw_PlayerLaunched && app->dw_PlayerProcessId && PlayerWindow()) {
    MainWindowToBottom(app);
    char copied[kCopiedPathSize] = {};
    std::snprintf(copied, sizeof copied, "%s", static_cast<const char*>(path));
    SendCopiedData(page, 1, copied, sizeof copied);
    return true;
  }
  if (app->h_PlayerMutex) CloseHandle(app->h_PlayerMutex);
  app->h_PlayerMutex = 0;
  std::memset(app->sz_PlayerMutexName, 0, sizeof app->sz_PlayerMutexName);
  std::snprintf(app->sz_PlayerMutexName, sizeof app->sz_PlayerMutexName, "%s_%d", "NETWORKBK",
                int(GetTickCount()));
  app->h_PlayerMutex = CreateMutex(nullptr, FALSE, app->sz_PlayerMutexName);
  if (!app->h_PlayerMutex) {
    MessageBox(page ? page->m_hWnd : 0, "Create mutex error", GetMessageBoxAppName().c_str(),
               MB_OK);
    return false;
  }
  PROCESS_INFORMATION info;
  if (!StartDynamicPlayer(path, &info)) {
    AfxMessageBox(IDS_EXECUTE_PLAYER_FAILED);
    return true;
  }
  struct CloseInfo {
    PROCESS_INFORMATION& info;
    ~CloseInfo() {
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
  } closeInfo{info};
  app->dw_PlayerLaunched = 1;
  app->dw_PlayerProcessId = info.dwProcessId;
  MainWindowToBottom(app);
  if (WaitForInputIdle(info.hProcess, kPlayerIdleWaitMs) != WAIT_OBJECT_0) {
    app->dw_PlayerProcessId = 0;
    AfxMessageBox(IDS_EXECUTE_PLAYER_FAILED);
    return true;
  }
  CWindowFinder finder;
  HWND window = finder.FindProcessWindow(app->dw_PlayerProcessId);
  if (!window) {
    app->dw_PlayerProcessId = 0;
    AfxMessageBox("Execuating player is failed!");
    return true;
  }
  // A window with a parent or owner is addressed through that one.
  if (HWND up = GetParent(window)) {
    window = up;
  } else if (HWND owner = GetWindow(window, GW_OWNER)) {
    window = owner;
  }
  SetPlayerWindow(window);
  SendCopiedData(page, 2, app->sz_PlayerMutexName, sizeof app->sz_PlayerMutexName);
  return true;
}

void PlayerNoticeNewData(std::uint64_t total, std::uint64_t* announced, bool final) {
  CAppState* app = g_lpApp;
  if (!app || !PlayerListening(app)) return;
  const std::uint64_t due = final ? *announced : *announced + Load(app->dw_PlayerNotifyBytes);
  if (total <= due) return;
  PostMessage(PlayerWindow(), WM_PLAYERNEWDATA, 0, LPARAM(DWORD(total - *announced)));
  *announced = total;
}

void PlayerNoticeEnd(WPARAM incomplete) {
  CAppState* app = g_lpApp;
  if (app && PlayerListening(app)) PostMessage(PlayerWindow(), WM_PLAYERDOWNLOADEND, incomplete, 0);
}

void PlayerNoticeError(DWORD code) {
  CAppState* app = g_lpApp;
  if (!app) return;
  if (const HWND player = PlayerWindow()) PostMessage(player, WM_PLAYERERROR, 0, LPARAM(code));
}
