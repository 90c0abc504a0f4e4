#include "config/firmware_workers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "config/firmware_image.h"
#include "config/upgrade_fw_dlg.h"
#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"

using namespace w32;

namespace {

constexpr BYTE CGI_UPGRADE_FW = 9;
constexpr DWORD kCommandChunk = 900;
constexpr DWORD kRawChunk = 1300;
constexpr UINT IDS_UPGRADE_ERROR = 4077;
constexpr UINT IDS_FLASH_NOW = 4048;

const char kRequestFormat[] =
    "GET /%s?%s HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw/r/nAccept-Encoding: gzip, "
    "deflate\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR "
    "1.1.4322)\r\n";

// What a worker reaches of the dialog: its window (for posted messages),
// its progress bar and, for the folder workers, the stop event. Windows are
// held by handle: a call on a window that is gone fails harmlessly.
struct DialogLink {
  HWND hDialog = 0;
  HWND hProgress = 0;
  HANDLE hStop = 0;

  void Post(UINT message) const { PostMessage(hDialog, message, 0, 0); }
  void SetProgress(int pos) const { SendMessage(hProgress, PBM_SETPOS, pos, 0); }
  void HideProgress() const { ShowWindow(hProgress, SW_HIDE); }
  bool StopRequested() const { return hStop && WaitForSingleObject(hStop, 0) == WAIT_OBJECT_0; }
};

// Progress of the bytes sent so far; 64 bits, as a large package times
// 100 does not fit in 32.
struct Progress {
  uint64_t transferred = 0;
  uint64_t denominator = 0;
  void Add(const DialogLink& link, DWORD size) {
    transferred += size;
    if (denominator) link.SetProgress(static_cast<int>(transferred * 100 / denominator));
  }
};

// A socket closed on every way out of its scope.
struct OwnedSocket {
  CBlockingSocket socket;
  ~OwnedSocket() { socket.Cleanup(); }
};

// The loaded image, released when the worker leaves without having done so
// itself (an exception or a termination).
struct ImageHold {
  FirmwareImageSet* set;
  ~ImageHold() {
    if (set) set->Release();
  }
  void ReleaseNow() {
    if (set) set->Release();
    set = nullptr;
  }
};

CSocketAddress DeviceAddress() {
  CString server;
  WORD port = 80;
  if (g_lpApp) {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    server = g_lpApp->C_SettingINI.m_strServerName;
    port = g_lpApp->C_SettingINI.m_wWebPort;
  }
  if (server.IsEmpty()) return CBlockingSocket::GetHostByName(server, port);  // raises
  return CSocketAddress(server, port);
}

CString LocalAddress() {
  std::lock_guard<std::mutex> guard(SessionTextLock());
  return g_strLocalAddress;
}

// Opens the held stream connection; raises CBlockingSocketException.
void OpenHeldConnection(CBlockingSocket& socket, bool smallReceiveBuffer) {
  socket.Create(SOCK_STREAM);
  if (smallReceiveBuffer) {
    int size = 2048;
    setsockopt(socket.m_hSocket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size),
               sizeof size);
  }
  socket.Connect(DeviceAddress());
  const CString query = "Cookie=" + GetSessionCookie() + "&Fake=1";
  const CString request = BuildRawRequest("Getvideo.cgi", query, LocalAddress());
  socket.Write(request, request.GetLength(), 10);
}

void ShowError(const DialogLink& link) {
  AfxMessageBox(IDS_UPGRADE_ERROR, MB_OK);
  link.Post(WM_UPGRADEENABLE);
  link.SetProgress(0);
  link.HideProgress();
}

// A unit of the command-9 upload: the parameters of its first and last
// chunks besides "Upgrade" and the size.
struct CommandUnit {
  const BYTE* data;
  DWORD length;
  bool folder;       // "Type" on the first chunk too, as a number
  int typeNumber;    // folder workers: the row index
  CString typeText;  // image worker
  bool last;
};

enum class Outcome { kSent, kFailed, kStopped };

Outcome SendUnitByCommand(const CommandUnit& unit, DWORD chunkSize, const DialogLink& link,
                          Progress& progress) {
  if (chunkSize == 0) chunkSize = kCommandChunk;
  const DWORD chunks = (unit.length + chunkSize - 1) / chunkSize;
  DWORD remaining = unit.length;
  DWORD offset = 0;
  DWORD k = 0;
  const CString cookie = GetSessionCookie();
  while (remaining > 0) {
    if (unit.folder && link.StopRequested()) return Outcome::kStopped;
    const DWORD size = std::min(remaining, chunkSize);
    CCgiRequest request(CGI_UPGRADE_FW);
    if (k == 0) {
      request.AddParam("Upgrade", "Start");
      request.AddIntParam("FileSize", static_cast<LONG>(unit.length));
      if (unit.folder) request.AddIntParam("Type", unit.typeNumber);
    } else if (k == chunks - 1) {
      request.AddParam("Upgrade", "Finished");
      if (unit.folder)
        request.AddIntParam("Type", unit.typeNumber);
      else
        request.AddParam("Type", unit.typeText);
      if (unit.last) request.AddIntParam("Reboot", 1);
    }
    if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
    CommandStatus status{};
    const int ok = IxtalSendCommand(CGI_UPGRADE_FW, request.GetBuffer(), unit.data + offset, size,
                                    &status, nullptr, 0, nullptr, 15, 15);
    if (!ok) {
      // Only a last chunk lost without any answer counts as sent: the
      // device may drop the connection once it has the whole unit.
      if (k + 1 < chunks || status.dwHttpStatus != 0) return Outcome::kFailed;
      remaining = size;
    }
    remaining -= size;
    offset += size;
    ++k;
    progress.Add(link, size);
  }
  return Outcome::kSent;
}

// Whether the device's answer to a raw unit lets the upload go on: an
// answer with a status other than 200 is a refusal (an expired session, a
// unit the device does not take). No answer at all, or none that can be
// read, counts as taken: a device may close once it has the unit, as after
// the one that asks for the reboot.
bool RawUnitTaken(CBlockingSocket& socket) {
  char answer[512];
  int have = 0;
  while (have < static_cast<int>(sizeof answer) - 1 &&
         std::memchr(answer, '\n', static_cast<size_t>(have)) == nullptr) {
    const int got = socket.Receive(answer + have, static_cast<int>(sizeof answer) - 1 - have, 15);
    if (got <= 0) break;
    have += got;
  }
  answer[have] = '\0';
  int status = 0;
  if (std::strncmp(answer, "HTTP/", 5) != 0) return true;
  const char* code = std::strchr(answer, ' ');
  if (code == nullptr || std::sscanf(code, " %3d", &status) != 1) return true;
  return status == 200;
}

// Sends one unit raw on a connection of its own; raises CBlockingSocketException.
// kStopped when the folder worker's stop event ended it between chunks,
// kFailed when the device refused the unit.
Outcome SendUnitRaw(const BYTE* data, DWORD length, int type, bool last, int writeSeconds,
                    DWORD pauseAfterHead, const DialogLink& link, Progress& progress) {
  if (length == 0) return Outcome::kSent;
  OwnedSocket connection;
  CBlockingSocket& socket = connection.socket;
  socket.Create(SOCK_STREAM);
  socket.Connect(DeviceAddress());
  CString query;
  query.Format("Cookie=%s&FILESIZE=%d&Type=%d", static_cast<const char*>(GetSessionCookie()),
               static_cast<int>(length), type);
  if (last) query += "&REBOOT=1";
  const CString head = BuildRawRequest("UpgradeFW2.cgi", query, LocalAddress());
  socket.Write(head, head.GetLength(), writeSeconds);
  if (pauseAfterHead) Sleep(pauseAfterHead);
  DWORD offset = 0;
  while (offset < length) {
    if (link.StopRequested()) return Outcome::kStopped;
    const DWORD size = std::min(length - offset, kRawChunk);
    socket.Write(reinterpret_cast<const char*>(data) + offset, static_cast<int>(size),
                 writeSeconds);
    offset += size;
    progress.Add(link, size);
  }
  const bool taken = RawUnitTaken(socket);
  socket.Close();
  return taken ? Outcome::kSent : Outcome::kFailed;
}

void FinishSuccess(const DialogLink& link) {
  AfxMessageBox(IDS_FLASH_NOW, MB_OK);
  link.HideProgress();
  link.Post(WM_UPGRADEENABLE);
  link.Post(WM_UPGRADECLOSE);
}

DialogLink LinkOf(CUpgradeFWDlg* dialog, bool withStop) {
  DialogLink link;
  link.hDialog = dialog->m_hWnd;
  link.hProgress = dialog->m_ctrlProgress.m_hWnd;
  if (withStop) link.hStop = dialog->m_hStopEvent;
  return link;
}

DialogLink LinkOf(FirmwareImageSet* set) {
  DialogLink link;
  link.hDialog = set->pDialog ? set->pDialog->m_hWnd : 0;
  link.hProgress = set->pProgress ? set->pProgress->m_hWnd : 0;
  return link;
}

// The index of the last loaded row, or -1.
int LastLoadedRow(const FirmwareComponentRow* table) {
  int last = -1;
  for (int i = 0; table[i].szFileName; ++i)
    if (table[i].dwLoaded) last = i;
  return last;
}

}  // namespace

CString BuildRawRequest(const char* path, const CString& query, const CString& localAddress) {
  CString head;
  head.Format(kRequestFormat, path, static_cast<const char*>(query));
  CString host;
  host.Format("Host: %s\r\nConnection: Keep-Alive\r\n\r\n", static_cast<const char*>(localAddress));
  return head + host;
}

DWORD UpgradeFilesByCommandThread(LPVOID param) {
  auto* dialog = static_cast<CUpgradeFWDlg*>(param);
  const DialogLink link = LinkOf(dialog, true);
  OwnedSocket held;
  try {
    OpenHeldConnection(held.socket, false);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    ShowError(link);
    return 0;
  }
  link.Post(WM_UPGRADEDISABLE);
  FirmwareComponentRow* table = dialog->m_pComponents;
  Progress progress;
  progress.denominator = dialog->m_dwTotalBytes;
  const int last = LastLoadedRow(table);
  for (int i = 0; i <= last; ++i) {
    if (link.StopRequested()) return 0;
    if (!table[i].dwLoaded) continue;
    CommandUnit unit{table[i].pData.data(), table[i].dwFileSize, true, i, CString(), i == last};
    const Outcome outcome = SendUnitByCommand(unit, kCommandChunk, link, progress);
    if (outcome == Outcome::kStopped) return 0;
    if (outcome == Outcome::kFailed) {
      ShowError(link);
      link.Post(WM_UPGRADECLOSE);
      Sleep(1000);
      return 0;
    }
  }
  FinishSuccess(link);
  Sleep(1000);
  return 0;
}

DWORD UpgradeFilesByCgiThread(LPVOID param) {
  auto* dialog = static_cast<CUpgradeFWDlg*>(param);
  const DialogLink link = LinkOf(dialog, true);
  OwnedSocket held;
  try {
    OpenHeldConnection(held.socket, true);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    ShowError(link);
    return 0;
  }
  link.Post(WM_UPGRADEDISABLE);
  FirmwareComponentRow* table = dialog->m_pComponents;
  Progress progress;
  progress.denominator = dialog->m_dwTotalBytes;
  const int last = LastLoadedRow(table);
  try {
    for (int i = 0; i <= last; ++i) {
      if (link.StopRequested()) return 0;
      if (!table[i].dwLoaded) continue;
      const Outcome outcome = SendUnitRaw(table[i].pData.data(), table[i].dwFileSize, i, i == last,
                                          40, 3000, link, progress);
      if (outcome == Outcome::kStopped) return 0;
      if (outcome == Outcome::kFailed) {
        // Nothing more goes to a device that refused a unit.
        ShowError(link);
        link.Post(WM_UPGRADECLOSE);
        Sleep(1000);
        return 0;
      }
    }
  } catch (CBlockingSocketException* e) {
    e->Delete();
    ShowError(link);
    link.Post(WM_UPGRADECLOSE);
    Sleep(1000);
    return 0;
  }
  FinishSuccess(link);
  Sleep(1000);
  return 0;
}

DWORD UpgradeImageByCommandThread(LPVOID param) {
  auto* set = static_cast<FirmwareImageSet*>(param);
  ImageHold hold{set};
  const DialogLink link = LinkOf(set);
  OwnedSocket held;
  try {
    OpenHeldConnection(held.socket, false);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    ShowError(link);
    hold.ReleaseNow();
    return 0;
  }
  Progress progress;
  progress.denominator = set->dwFileSize;
  CString typeText;
  const int count = set->bSectionCount;
  for (int i = 0; i < count; ++i) {
    link.Post(WM_UPGRADEDISABLE);
    switch (set->bSectionType[i]) {
      case 1:
        typeText = "KERNEL";
        break;
      case 0:
        typeText = "BOOT";
        break;
      case 4:
        typeText = "HTML";
        break;
      default:
        break;  // the previous section's text
    }
    CommandUnit unit{
        set->pSectionData[i].data(), set->dwSectionLength[i], false, 0, typeText, i == count - 1};
    if (SendUnitByCommand(unit, set->dwChunkSize, link, progress) != Outcome::kSent) {
      ShowError(link);
      // The image belongs to the dialog, which may go as soon as it reads
      // the close message: release it first and touch nothing after.
      hold.ReleaseNow();
      link.Post(WM_UPGRADECLOSE);
      Sleep(1000);
      return 0;
    }
  }
  AfxMessageBox(IDS_FLASH_NOW, MB_OK);
  link.HideProgress();
  link.SetProgress(0);
  hold.ReleaseNow();
  link.Post(WM_UPGRADEENABLE);
  link.Post(WM_UPGRADECLOSE);
  Sleep(1000);
  return 0;
}

DWORD UpgradeImageByCgiThread(LPVOID param) {
  auto* set = static_cast<FirmwareImageSet*>(param);
  ImageHold hold{set};
  const DialogLink link = LinkOf(set);
  OwnedSocket held;
  try {
    OpenHeldConnection(held.socket, false);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    ShowError(link);
    hold.ReleaseNow();
    return 0;
  }
  Sleep(2000);
  Progress progress;
  progress.denominator = set->dwFileSize;
  int type = 0;
  const int count = set->bSectionCount;
  try {
    for (int i = 0; i < count; ++i) {
      link.Post(WM_UPGRADEDISABLE);
      switch (set->bSectionType[i]) {
        case 1:
          type = 0;
          break;
        case 0:
          type = 1;
          break;
        case 4:
          type = 2;
          break;
        default:
          break;  // the previous section's number
      }
      if (SendUnitRaw(set->pSectionData[i].data(), set->dwSectionLength[i], type, i == count - 1,
                      10, 0, link, progress) == Outcome::kFailed) {
        // Nothing more goes to a device that refused a unit.
        ShowError(link);
        hold.ReleaseNow();
        return 0;
      }
    }
  } catch (CBlockingSocketException* e) {
    e->Delete();
    ShowError(link);
    hold.ReleaseNow();
    return 0;
  }
  held.socket.Cleanup();
  AfxMessageBox(IDS_FLASH_NOW, MB_OK);
  link.HideProgress();
  link.SetProgress(0);
  hold.ReleaseNow();
  link.Post(WM_UPGRADEENABLE);
  link.Post(WM_UPGRADECLOSE);
  Sleep(1000);
  return 0;
}
