#include "archive/network_backup.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "archive/disc_burner.h"
#include "archive/player_link.h"
#include "archive/search_list.h"
#include "archive/write_cd_setting_dialog.h"
#include "config/dlg_get_path.h"
#include "config/folder_picker.h"
#include "config/progress_request.h"
#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/cgi_request.h"
#include "core/dialog_template.h"
#include "core/process_threads.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/fs.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/paint.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr WORD kTimeout = 15;
constexpr int kSendSeconds = 10, kReceiveSeconds = 10;
constexpr DWORD kBlock = 2048;
constexpr int kHdd = 1195, kSize = 1040, kChannel = 1041, kPath = 1042, kDynamic = 1475,
              kCopyToCd = 1505, kStart = 1068, kFilePath = 1446, kDate = 239, kTime = 238;
constexpr int kPlay = 1068, kProgress = 1447, kHiddenStatic = 1448;
const char kNoPathText[] = "Please set file path at first time!";

constexpr auto Item = DialogItem;

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    DialogTemplate page =
        SansSerifFrame(DownloadFilePage::IDD, "Network Backup", kSansPageStyle, 230, 150);
    page.items = {
        Item("Button", -1, "Start Backup Time", 5, 2, 220, 32, WS_VISIBLE | BS_GROUPBOX),
        Item("Button", -1, "Backup Information", 5, 38, 220, 70, WS_VISIBLE | BS_GROUPBOX),
        Item("Static", -1, "HDD Num : ", 12, 52, 50, 10, WS_VISIBLE),
        Item("ComboBox", kHdd, "", 65, 50, 70, 80, vis | WS_VSCROLL | CBS_DROPDOWNLIST),
        Item("Static", -1, "Channel : ", 12, 70, 50, 10, WS_VISIBLE),
        Item("Edit", kChannel, "", 65, 68, 30, 13, vis | WS_BORDER | ES_NUMBER),
        Item("Static", -1, "Backup Size : ", 12, 88, 50, 10, WS_VISIBLE),
        Item("Edit", kSize, "", 65, 86, 30, 13, vis | WS_BORDER | ES_NUMBER),
        Item("Static", -1, "MB", 98, 88, 15, 10, WS_VISIBLE),
        Item("Button", kDynamic, "Dynamic Download", 140, 68, 80, 10, vis | BS_AUTOCHECKBOX),
        Item("Button", kCopyToCd, "Copy to CD", 140, 86, 80, 10, vis | BS_AUTOCHECKBOX),
        Item("Button", kFilePath, "File Path :", 5, 114, 45, 14, vis),
        Item("Edit", kPath, "", 55, 114, 170, 14, vis | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL),
        Item("Button", kStart, "Start", 90, 132, 50, 14, vis),
    };
    RegisterDialogTemplate(page);

    // The dialog's painting leaves its buttons alone: Cancel shows (and can
    // be pressed) from the start, also when a button has painted before it.
    DialogTemplate dlg = SansSerifFrame(CNetworkBackupDlg::IDD, "DVR-Network Backup",
                                        kSansDialogStyle | WS_CLIPCHILDREN, 220, 70);
    dlg.items = {
        Item("msctls_progress32", kProgress, "", 10, 30, 200, 10, WS_VISIBLE),
        Item("Static", kHiddenStatic, "", 10, 30, 200, 10, 0),
        Item("Button", kPlay, "PLAY", 40, 48, 60, 14, vis),
        Item("Button", IDCANCEL, "Cancel", 120, 48, 60, 14, vis),
    };
    RegisterDialogTemplate(dlg);
  });
}

// The page's boxes carry the program's name as their title, as its other boxes do.
void Box(HWND owner, const char* text) {
  MessageBox(owner, text, GetMessageBoxAppName().c_str(), MB_OK);
}

// "File Path :" opens the "Destination Path" dialog, unless a picker was
// installed before (tests answer for the operator that way).
void InstallFolderPicker() {
  static std::once_flag once;
  std::call_once(once, [] {
    FolderPickerHandler picker = SetFolderPickerHandler(nullptr);
    if (!picker) {
      picker = [](HWND parent, const char* start, CString* path) {
        CDlgGetPath dlg(CWnd::FromHandle(parent));
        dlg.SetPath(start ? start : "");
        if (dlg.DoModal() != IDOK) return int(IDCANCEL);
        *path = dlg.GetPath();
        return int(IDOK);
      };
    }
    SetFolderPickerHandler(picker);
  });
}

int ScaleOf(int v) { return g_lpApp ? int(v * g_lpApp->fl_UIScale) : v; }

// The player program's lock around appends, when a dynamic download made one.
// An append waits for it as long as the player reads; a wait given a bound
// goes on without the lock once the bound has passed.
struct PlayerLock {
  explicit PlayerLock(DWORD waitMs = INFINITE) {
    if (!mutex) return;
    const DWORD r = WaitForSingleObject(mutex, waitMs);
    held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
  }
  ~PlayerLock() {
    if (held) ReleaseMutex(mutex);
  }
  HANDLE mutex = g_lpApp ? g_lpApp->h_PlayerMutex : 0;
  bool held = false;
};

// A player holds its lock only while it reads a block; one that stopped
// while holding it must not keep the end of a download (the dialog's close,
// the end of the session) waiting.
constexpr DWORD kPlayerLockBoundMs = 2000;

bool CreateEmptyFile(const CString& path) {
  if (path.IsEmpty()) return false;
  HANDLE f = CreateFile(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, 0);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  return true;
}

// A download that did not complete leaves no file behind under a name that
// would pass for a whole download. It goes also when a stopped player keeps
// the lock: a reader that has the file open still reads what it holds.
void DiscardFile(const CString& path) {
  PlayerLock lock(kPlayerLockBoundMs);
  DeleteFile(path);
}

bool AppendToFile(const CString& path, const void* data, DWORD n) {
  PlayerLock lock;
  HANDLE f = CreateFile(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (f == INVALID_HANDLE_VALUE) return false;
  SetFilePointer(f, 0, nullptr, FILE_END);
  DWORD written = 0;
  const BOOL ok = WriteFile(f, data, n, &written, nullptr) && written == n;
  CloseHandle(f);
  return ok;
}

// The worker's connection: registered with the dialog so that closing the
// dialog can end a receive that waits for the device.
struct BackupSocket {
  explicit BackupSocket(CNetworkBackupDlg* d) : dlg(d) {}
  ~BackupSocket() { Close(); }
  void Register() {
    std::lock_guard<std::mutex> g(dlg->m_socketLock);
    dlg->m_hSocket = socket.m_hSocket;
  }
  void Close() {
    {
      std::lock_guard<std::mutex> g(dlg->m_socketLock);
      dlg->m_hSocket = INVALID_SOCKET;
    }
    socket.Close();
    socket.Cleanup();
  }
  // Exactly n bytes; false on a failed receive.
  bool ReceiveAll(char* buf, int n) {
    int got = 0;
    while (got < n) {
      int r = -1;
      try {
        r = socket.Receive(buf + got, n - got, kReceiveSeconds);
      } catch (CBlockingSocketException* e) {
        e->Delete();
        r = -1;
      }
      if (r <= 0) return false;
      got += r;
    }
    return true;
  }
  CNetworkBackupDlg* dlg;
  CBlockingSocket socket;
};

}  // namespace

CString MakeBackupFileName(const CString& folder, unsigned channel) {
  char path[512];
  for (int n = 1; n <= 9999; ++n) {
    const int len = std::snprintf(path, sizeof path, "%s\\CH%.2u_%.4d.dvr",
                                  static_cast<const char*>(folder), channel, n);
    if (len < 0 || len >= int(sizeof path)) return CString();
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return path;
  }
  const int len = std::snprintf(path, sizeof path, "%s\\CH%.2u_Temp.dvr",
                                static_cast<const char*>(folder), channel);
  if (len < 0 || len >= int(sizeof path)) return CString();
  return path;
}

// ---------------------------------------------------------------- worker

DWORD DownloadFileThread(LPVOID param) {
  auto* dlg = static_cast<CNetworkBackupDlg*>(param);
  const HANDLE events[2] = {dlg->m_hStartEvent, dlg->m_hStopEvent};
  if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) return 0;
  const HWND hwnd = dlg->m_hWnd;
  auto status = [hwnd](WPARAM code, LPARAM percent = 0) {
    PostMessage(hwnd, WM_DOWNLOADSTATUS, code, percent);
  };
  auto stopped = [dlg] {
    return dlg->m_bAbort.load() || WaitForSingleObject(dlg->m_hStopEvent, 0) == WAIT_OBJECT_0;
  };

  const CString path = dlg->m_strFilePath;
  // Ends the worker after a stop or a failure: the socket closed, the file
  // of the unfinished download removed, the progress bar (once started)
  // hidden. A stop by the operator is no failure: the player hears that the
  // download ended without complete data, and the dialog says nothing.
  bool barShown = false;
  auto finish = [&](BackupSocket& conn, WPARAM code, DWORD playerError) {
    conn.Close();
    DiscardFile(path);
    if (code) {
      status(code);
      PlayerNoticeError(playerError);
    } else {
      PlayerNoticeEnd(1);
    }
    if (barShown) SendProgressRequest(kProgressHide);
    return DWORD(0);
  };
  // A receive or connect that failed because the dialog asked the worker
  // to stop (its connection is shut down then) is the operator's stop.
  auto failure = [&](WPARAM code) -> WPARAM { return stopped() ? 0 : code; };

  BackupSocket conn(dlg);
  CString server, local;
  WORD port;
  {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    server = g_lpApp->C_SettingINI.m_strServerName;
    port = g_lpApp->C_SettingINI.m_wWebPort;
    local = g_strLocalAddress;
  }
  try {
    conn.socket.Create(SOCK_STREAM);
    conn.Register();
    if (dlg->m_bAbort) return finish(conn, 0, 0);
    conn.socket.Connect(CSocketAddress(server, port));
  } catch (CBlockingSocketException* e) {
    e->Delete();
    return finish(conn, failure(1), kPlayerNetworkError);
  }
  char query[256];
  const SYSTEMTIME& d = dlg->m_tDate;
  const SYSTEMTIME& t = dlg->m_tTime;
  std::snprintf(
      query, sizeof query,
      "Cookie=%s&Year=%d&Month=%d&Day=%d&Hour=%d&Minute=%d&Second=%d&Num=%d&CH=%d&Size=%d",
      static_cast<const char*>(GetSessionCookie()), d.wYear, d.wMonth, d.wDay, t.wHour, t.wMinute,
      t.wSecond, dlg->m_iHddNumber, dlg->m_iChannel, dlg->m_iSizeMB);
  char request[512];
  const int length = std::snprintf(
      request, sizeof request,
      "GET /NetworkBk.cgi?%s HTTP/1.1\r\nAccept: */* \r\nAccept-Language: "
      "zh-tw/r/nAccept-Encoding: gzip, deflate\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; "
      "Windows NT 5.1; SV1; .NET CLR 1.1.4322)\r\nHost: %s\r\nConnection: Keep-Alive\r\n\r\n",
      query, static_cast<const char*>(local));
  try {
    if (length < 0 || length >= int(sizeof request)) throw new CBlockingSocketException("Write");
    conn.socket.Write(request, length, kSendSeconds);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    return finish(conn, failure(1), kPlayerNetworkError);
  }
  if (!CreateEmptyFile(path)) return finish(conn, 2, kPlayerFileError);
  SendProgressRequest(kProgressShow);
  SendProgressRequest(kProgressSetRange, 100);
  barShown = true;
  auto block = std::make_unique<char[]>(kBlock);
  std::uint64_t total = 0, announced = 0;
  for (;;) {
    if (stopped()) return finish(conn, 0, 0);
    BackupFrameHeader header;
    if (!conn.ReceiveAll(reinterpret_cast<char*>(&header), sizeof header))
      return finish(conn, failure(3), kPlayerNetworkError);
    if (stopped()) return finish(conn, 0, 0);
    if (header.type == 1) break;
    if (header.type == 6) {
      // The device ended the backup: the data so far is not the stretch asked for.
      conn.Close();
      DiscardFile(path);
      status(7);
      PlayerNoticeEnd(1);
      SendProgressRequest(kProgressHide);
      return 0;
    }
    if (header.type != 3) continue;
    // A payload longer than the block buffer is taken and appended in pieces.
    for (DWORD left = header.length; left > 0;) {
      const DWORD n = std::min(left, kBlock);
      if (!conn.ReceiveAll(block.get(), int(n)))
        return finish(conn, failure(3), kPlayerNetworkError);
      if (!AppendToFile(path, block.get(), n)) return finish(conn, 2, kPlayerFileError);
      left -= n;
    }
    total += header.length;
    PlayerNoticeNewData(total, &announced, false);
    const int percent =
        int(BYTE(((total * 100) >> 20) / std::uint64_t(std::max(dlg->m_iSizeMB, 1))));
    status(6, percent);
    SendProgressRequest(kProgressSetPosition, DWORD(percent));
  }
  conn.Close();
  if (total == 0) {
    // Nothing recorded there: no empty file is left to pass for a download.
    DiscardFile(path);
    status(4);
    PlayerNoticeEnd(1);
    dlg->m_bFinished = 1;
    SendProgressRequest(kProgressHide);
    return 0;
  }
  PlayerNoticeNewData(total, &announced, true);
  PlayerNoticeEnd(0);
  dlg->m_bFinished = 1;
  SendProgressRequest(kProgressHide);
  if (dlg->m_bCopyToCD && g_lpApp) {
    status(8);
    g_lpApp->C_DiscBurner.Burn();
  }
  status(5);
  return 0;
}

// ---------------------------------------------------------------- progress dialog

namespace {
// The progress dialog whose download runs (at most one: the dialog is modal).
std::atomic<CNetworkBackupDlg*> g_runningBackup{nullptr};
}  // namespace

void EndBackupDownload() {
  CNetworkBackupDlg* dlg = g_runningBackup.load();
  if (dlg == nullptr || dlg->m_bFinished) return;
  dlg->StopThread();
}

BEGIN_MESSAGE_MAP(CNetworkBackupDlg, CDialog)
ON_BN_CLICKED(kPlay, &CNetworkBackupDlg::OnButtonPlay)
ON_MESSAGE(WM_DOWNLOADSTATUS, &CNetworkBackupDlg::OnDownloadStatus)
ON_MESSAGE(WM_PLAYERBUFFER, &CNetworkBackupDlg::OnPlayerBufferSize)
ON_MESSAGE(WM_PLAYERERROR, &CNetworkBackupDlg::OnPlayerNotify)
ON_WM_PAINT()
END_MESSAGE_MAP()

CNetworkBackupDlg::CNetworkBackupDlg(CWnd* parent, DownloadFilePage* page)
    : CDialog(IDD, parent),
      m_pPage(page),
      m_hStartEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_hStopEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_hSpareEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_bCopyToCD(page->m_bCopyToCD),
      m_tDate(page->m_tStartDate),
      m_tTime(page->m_tStartTime),
      m_iHddNumber(page->m_byHddNumber),
      m_iChannel(int(page->m_uChannel) - 1),
      m_iSizeMB(page->m_iBackupSizeMB),
      m_strFilePath(page->m_strFilePath),
      m_hSocket(INVALID_SOCKET) {
  RegisterTemplates();
}

CNetworkBackupDlg::~CNetworkBackupDlg() {
  CNetworkBackupDlg* self = this;
  g_runningBackup.compare_exchange_strong(self, nullptr);
  StopThread();
  CloseHandle(m_hStartEvent);
  CloseHandle(m_hStopEvent);
  CloseHandle(m_hSpareEvent);
}

// Stops the worker for good: the stop event and the abort flag end its loop,
// shutting its connection down ends a receive that waits for the device,
// and it is joined before the dialog's state goes away. A worker that had to
// be terminated may not have removed the file of its unfinished download:
// it goes here, so no part of a download is left to pass for a whole one.
void CNetworkBackupDlg::StopThread() {
  if (!m_hDownloadThread) return;
  m_bAbort = 1;
  SetEvent(m_hStopEvent);
  {
    std::lock_guard<std::mutex> g(m_socketLock);
    if (m_hSocket != INVALID_SOCKET) shutdown(m_hSocket, SD_BOTH);
  }
  if (WaitForSingleObject(m_hDownloadThread, 200) != WAIT_OBJECT_0)
    TerminateThread(m_hDownloadThread, 31);
  WaitForSingleObject(m_hDownloadThread, INFINITE);
  CloseHandle(m_hDownloadThread);
  m_hDownloadThread = 0;
  if (!m_bFinished) DiscardFile(m_strFilePath);
}

BOOL CNetworkBackupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bFinished = 0;
  m_hDownloadThread = CreateThread(nullptr, 1000, &DownloadFileThread, this, 0, nullptr);
  if (!m_hDownloadThread) return FALSE;
  g_runningBackup = this;
  SetEvent(m_hStartEvent);
  ::ShowWindow(::GetDlgItem(m_hWnd, kProgress), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, kPlay), SW_HIDE);
  if (g_lpApp) {
    // The download thread reads the three words while the player answers.
    __atomic_store_n(&g_lpApp->dw_PlayerReady, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&g_lpApp->dw_PlayerStopped, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&g_lpApp->dw_PlayerNotifyBytes, 0, __ATOMIC_RELEASE);
    if (const HWND player = PlayerWindow())
      w32::PostMessage(player, WM_PLAYERATTACH, 0, LPARAM(m_hWnd));
  }
  return TRUE;
}

LRESULT CNetworkBackupDlg::OnPlayerBufferSize(WPARAM kilobytes, LPARAM window) {
  if (!g_lpApp || HWND(window) != PlayerWindow()) return 0;
  __atomic_store_n(&g_lpApp->dw_PlayerNotifyBytes,
                   kilobytes ? DWORD(kilobytes) * 1024 : kPlayerDefaultNotifyBytes,
                   __ATOMIC_RELEASE);
  __atomic_store_n(&g_lpApp->dw_PlayerReady, 1, __ATOMIC_RELEASE);
  return 0;
}

LRESULT CNetworkBackupDlg::OnPlayerNotify(WPARAM, LPARAM) {
  if (g_lpApp) __atomic_store_n(&g_lpApp->dw_PlayerStopped, 1, __ATOMIC_RELEASE);
  return 0;
}

void CNetworkBackupDlg::OnCancel() {
  SetEvent(m_hStopEvent);
  if (m_bFinished && m_bCopyToCD && g_lpApp) {
    g_lpApp->C_DiscBurner.m_bAbort = 1;
    SendProgressRequest(kProgressHide);
  }
  if (!m_bFinished && IsModel626MFamily() && g_lpApp &&
      CompareFWVersion("1043", g_lpApp->str_FWVersion) != 2) {
    CCgiRequest request(CGI_CANCEL_NB);
    const CString cookie = GetSessionCookie();
    if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
    IxtalSendCommand(CGI_CANCEL_NB, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0, nullptr,
                     kTimeout, kTimeout);
  }
  EndDialog(0);
}

void CNetworkBackupDlg::OnButtonPlay() { EndDialog(255); }

LRESULT CNetworkBackupDlg::OnDownloadStatus(WPARAM code, LPARAM) {
  static const char* const kTexts[] = {nullptr,
                                       "Send command to device is failed !!",
                                       "Download file path is invalid.",
                                       "Download file is failed!",
                                       "DVR doesn't contain the record data.",
                                       "Download process is finished",
                                       nullptr,
                                       "Wait a monent and retry again.",
                                       "Writing cd ..."};
  if (code == 6 || code > 8 || code == 0) return 0;
  m_strStatus = kTexts[code];
  // The hidden static carries the text too, for whoever reads the dialog.
  ::SetWindowText(::GetDlgItem(m_hWnd, kHiddenStatic), m_strStatus);
  ShowWindow(SW_SHOW);
  if (code == 5) {
    HWND play = ::GetDlgItem(m_hWnd, kPlay);
    ::EnableWindow(play, TRUE);
    const bool playerActive = g_lpApp &&
                              __atomic_load_n(&g_lpApp->dw_PlayerReady, __ATOMIC_ACQUIRE) &&
                              !__atomic_load_n(&g_lpApp->dw_PlayerStopped, __ATOMIC_ACQUIRE);
    if (!playerActive) ::ShowWindow(play, SW_SHOW);
  }
  Invalidate();
  UpdateWindow();
  if (code != 8) ::SetWindowText(::GetDlgItem(m_hWnd, IDCANCEL), "Exit");
  return 0;
}

void CNetworkBackupDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (!m_strStatus.IsEmpty()) {
    HFONT font =
        CreateFontA(ScaleOf(-18), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, ScaleOf(25), ScaleOf(12), m_strStatus, m_strStatus.GetLength());
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EndPaint(m_hWnd, &ps);
}

// ---------------------------------------------------------------- the page

BEGIN_MESSAGE_MAP(DownloadFilePage, CPropertyPage)
ON_BN_CLICKED(kStart, &DownloadFilePage::OnButtonStart)
ON_EN_CHANGE(kSize, &DownloadFilePage::OnChangeEdit1040)
ON_EN_CHANGE(kChannel, &DownloadFilePage::OnChangeEdit1041)
ON_BN_CLICKED(kFilePath, &DownloadFilePage::OnButtonFilePath)
ON_BN_CLICKED(kDynamic, &DownloadFilePage::OnCheckDynamicDownload)
ON_BN_CLICKED(kCopyToCd, &DownloadFilePage::OnCheckCopyToCd)
ON_MESSAGE(WM_CONVERTDOWNLOAD, &DownloadFilePage::OnQueueWorkerRequest)
END_MESSAGE_MAP()

DownloadFilePage::DownloadFilePage() : CPropertyPage(IDD) {
  RegisterTemplates();
  InstallFolderPicker();
}

DownloadFilePage::~DownloadFilePage() {
  delete m_pDateCtrl;
  delete m_pTimeCtrl;
}

void DownloadFilePage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kHdd, m_cbHdd);
  DDX_CBIndex(dx, kHdd, m_iHddIndex);
  DDX_Text(dx, kSize, m_iBackupSizeMB);
  DDX_Text(dx, kChannel, m_uChannel);
  DDX_Text(dx, kPath, m_strFilePath);
  DDX_Check(dx, kDynamic, m_bDynamicDownload);
  DDX_Check(dx, kCopyToCd, m_bCopyToCD);
}

void DownloadFilePage::MakeFileName() {
  m_strFilePath = MakeBackupFileName(m_strFolder, m_uChannel);
}

static CString DropTrailingBackslash(CString s) {
  if (!s.IsEmpty() && s[s.GetLength() - 1] == '\\') s = s.Left(s.GetLength() - 1);
  return s;
}

BOOL DownloadFilePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const int x = ScaleOf(20), y = ScaleOf(22);
  // A page made again (a sheet opened once more) replaces its pickers.
  delete m_pDateCtrl;
  delete m_pTimeCtrl;
  m_pDateCtrl = new CDateTimeCtrl;
  m_pDateCtrl->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT,
                      RECT{x, y, x + 120, y + 20}, this, kDate);
  m_pDateCtrl->SetFormat("yyyy / MM / dd");
  const int x2 = x + 120 + ScaleOf(20);
  m_pTimeCtrl = new CDateTimeCtrl;
  m_pTimeCtrl->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN,
                      RECT{x2, y, x2 + 120, y + 20}, this, kTime);
  m_pTimeCtrl->SetFormat("HH : mm : ss");
  CSettingINI& s = g_lpApp->C_SettingINI;
  if (!s.m_strNetworkFileDirectory.IsEmpty()) {
    m_strFolder = DropTrailingBackslash(s.m_strNetworkFileDirectory);
    MakeFileName();
  } else {
    m_strFilePath = kNoPathText;
  }
  if (!RequestHddMap(m_abHddMap, m_byHddExtra)) {
    UpdateData(FALSE);
    return TRUE;
  }
  const int count = AddHddNames(m_cbHdd, m_abHddMap);
  m_bDynamicDownload = s.m_nDynamicDownloadOption;
  m_bCopyToCD = s.m_nWriteCDOption;
  if (count == 0) m_cbHdd.EnableWindow(FALSE);
  UpdateData(FALSE);
  return TRUE;
}

BOOL DownloadFilePage::OnSetActive() {
  if (g_PlaybackRequest[0]) {
    const BYTE* r = g_PlaybackRequest;
    if (r[9]) m_uChannel = r[9];
    m_iHddIndex = r[8];
    SYSTEMTIME d{};
    d.wYear = WORD(2000 + r[2]);
    d.wMonth = r[3];
    d.wDay = r[4];
    SYSTEMTIME t = d;
    t.wHour = r[5];
    t.wMinute = r[6];
    t.wSecond = r[7];
    if (m_pDateCtrl) m_pDateCtrl->SetTime(&d);
    if (m_pTimeCtrl) m_pTimeCtrl->SetTime(&t);
    std::memset(g_PlaybackRequest, 0, sizeof g_PlaybackRequest);
    UpdateData(FALSE);
  }
  return CPropertyPage::OnSetActive();
}

void DownloadFilePage::OnChangeEdit1040() {
  char text[32] = {};
  ::GetWindowText(::GetDlgItem(m_hWnd, kSize), text, sizeof text);
  long value = 0;
  for (const char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9') value = std::min(value * 10 + (*p - '0'), 100000L);
  const int clamped = int(std::clamp(value, 0L, 500L));
  m_iBackupSizeMB = clamped;
  char shown[16];
  std::snprintf(shown, sizeof shown, "%d", clamped);
  if (std::strcmp(shown, text) != 0 && text[0]) ::SetWindowText(::GetDlgItem(m_hWnd, kSize), shown);
}

void DownloadFilePage::OnChangeEdit1041() {
  UpdateData(TRUE);
  if (!m_strFolder.IsEmpty()) MakeFileName();
  ::SetWindowText(::GetDlgItem(m_hWnd, kPath), m_strFilePath);
}

void DownloadFilePage::OnButtonFilePath() {
  CString chosen;
  if (RunFolderPicker(m_hWnd, m_strFolder, &chosen) != IDOK) return;
  m_strFolder = DropTrailingBackslash(chosen);
  MakeFileName();
  m_bPathChosen = 1;
  ::SetWindowText(::GetDlgItem(m_hWnd, kPath), m_strFilePath);
}

void DownloadFilePage::OnCheckDynamicDownload() {
  m_bDynamicDownload = !m_bDynamicDownload;
  g_lpApp->C_SettingINI.m_nDynamicDownloadOption = m_bDynamicDownload;
  CheckDlgButton(kDynamic, m_bDynamicDownload);
}

void DownloadFilePage::OnCheckCopyToCd() {
  m_bCopyToCD = !m_bCopyToCD;
  g_lpApp->C_SettingINI.m_nWriteCDOption = m_bCopyToCD;
  CheckDlgButton(kCopyToCd, m_bCopyToCD);
}

void DownloadFilePage::OnButtonStart() {
  // A field the page refused (it said so) stops the start.
  if (!UpdateData(TRUE)) return;
  if (m_iBackupSizeMB <= 0) {
    Box(m_hWnd, "The size of backup file is wrong");
    return;
  }
  if (m_strFilePath == kNoPathText) {
    Box(m_hWnd, "Download file path is invalid.");
    return;
  }
  if (m_iHddIndex < 0 || m_uChannel == 0 || m_uChannel > 16) {
    Box(m_hWnd, "DVR doesn't contain the record data.");
    return;
  }
  if (!CreateEmptyFile(m_strFilePath)) {
    Box(m_hWnd, "Download file path is invalid.");
    return;
  }
  if (m_bCopyToCD) {
    CDiscBurner& burner = g_lpApp->C_DiscBurner;
    if (!burner.Init(m_strFilePath, BurnProgressProc)) {
      Box(m_hWnd, "Launch burning tool is failed");
      m_bCopyToCD = 0;
    } else if (!ChooseBurnTarget(burner, m_strFilePath, std::uint64_t(m_iBackupSizeMB) * 1048576,
                                 this)) {
      m_bCopyToCD = 0;
    }
  }
  g_lpApp->C_SettingINI.m_strNetworkFileDirectory = m_strFolder;
  if (m_pDateCtrl) m_pDateCtrl->GetTime(&m_tStartDate);
  if (m_pTimeCtrl) m_pTimeCtrl->GetTime(&m_tStartTime);
  int index = 0;
  for (int b = 0; b < 256; ++b)
    if (m_abHddMap[b / 8] >> (b % 8) & 1) {
      if (index++ == m_iHddIndex) {
        m_byHddNumber = BYTE(b);
        break;
      }
    }
  if (!BeginPlayerHandOff(this, m_strFilePath, m_bDynamicDownload != 0)) {
    DeleteFile(m_strFilePath);  // no download: its emptied file does not stay
    return;
  }
  m_strLastFile = m_strFilePath;
  INT_PTR result;
  {
    CNetworkBackupDlg dlg(nullptr, this);
    result = dlg.DoModal();
  }
  if (result == 255) {
    if (g_lpApp->h_MainDialogHandle)
      ::SetWindowPos(g_lpApp->h_MainDialogHandle, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PostMessage(WM_CONVERTDOWNLOAD, 0, 0);
  }
  MakeFileName();
  UpdateData(FALSE);
}

LRESULT DownloadFilePage::OnQueueWorkerRequest(WPARAM, LPARAM) {
  Sleep(1000);
  PostKernelMessage(7, reinterpret_cast<DWORD_PTR>(static_cast<const char*>(m_strLastFile)));
  return 0;
}
