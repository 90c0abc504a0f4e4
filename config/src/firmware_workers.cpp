#include "config/firmware_workers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

#include "config/firmware_image.h"
#include "config/upgrade_fw_dlg.h"
#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "w32/clock.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"

using namespace w32;

namespace {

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

// The upload under way in the process: there is one at a time, as the
// dialog that starts it is modal. The device flashes the units it received
// once the upload's held connection closes, unless the session cancelled
// the upload first; so whatever ends an upload that has not succeeded (its
// worker's error, the dialog's Cancel, the end of the process) sends the
// cancel while that connection is still open. An upload is registered from
// the opening of its held connection until it succeeded or its worker
// ended. Whoever ends it stops its requests first: the worker goes on to
// none after the one on its way and keeps its held connection open until
// it is ended, so that no unit reaches the device after the cancel. A worker
// that failed sends the cancel itself; whoever comes to end the upload
// meanwhile waits for that cancel and says the failure in its place.
class UploadUnderWay {
 public:
  enum class State {
    kSending,   // its requests go out
    kStopping,  // being ended from outside: no request goes out any more
    kFailing,   // its worker failed and is sending the cancel
  };
  enum class Found {
    kNone,     // none registered
    kStopped,  // registered: now stopped, the caller sends the cancel
    kFailing,  // its worker's cancel is on its way; the caller says the failure
  };

  static UploadUnderWay& Get() {
    static UploadUnderWay upload;
    return upload;
  }

  // Registers a new upload of the given road and dialog; its number for
  // Unregister.
  std::uint64_t Register(bool byCgi, HWND dialog) {
    std::lock_guard<std::mutex> guard(lock_);
    id_ = ++last_;
    byCgi_ = byCgi;
    dialog_ = dialog;
    succeededIn_ = 0;
    state_ = State::kSending;
    errorTaken_ = false;
    return id_;
  }
  void Unregister(std::uint64_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    if (id_ == id) id_ = 0;
  }
  // The upload sent every unit: the device flashes them once its held
  // connection closes, and nothing may cancel it any more.
  void Succeeded(std::uint64_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    if (id_ != id) return;
    id_ = 0;
    succeededIn_ = dialog_;
  }
  bool Registered() {
    std::lock_guard<std::mutex> guard(lock_);
    return id_ != 0;
  }
  // Whether the last upload of the dialog succeeded.
  bool SucceededIn(HWND dialog) {
    std::lock_guard<std::mutex> guard(lock_);
    return dialog != 0 && succeededIn_ == dialog;
  }
  // Stops the requests of the registered upload and tells what was found.
  Found Stop(bool* byCgi) {
    std::lock_guard<std::mutex> guard(lock_);
    if (id_ == 0) return Found::kNone;
    *byCgi = byCgi_;
    if (state_ == State::kFailing) {
      errorTaken_ = true;
      return Found::kFailing;
    }
    state_ = State::kStopping;
    return Found::kStopped;
  }
  // The worker of the upload failed and sends the cancel itself: false when
  // the upload is being ended from outside already, whose cancel it is.
  bool BeginWorkerCancel() {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_ == State::kStopping) return false;
    state_ = State::kFailing;
    ResetEvent(cancelled_);
    return true;
  }
  // The worker's cancel went (answered or not): the upload is unregistered.
  // False when whoever came to end the upload meanwhile says the failure.
  bool EndWorkerCancel(std::uint64_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    SetEvent(cancelled_);
    if (id_ == id) id_ = 0;
    return !errorTaken_;
  }
  // A request of the upload goes out: false once its upload is being ended.
  bool Enter() {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_ != State::kSending) return false;
    if (inFlight_++ == 0) ResetEvent(idle_);
    return true;
  }
  void Leave() {
    std::lock_guard<std::mutex> guard(lock_);
    if (--inFlight_ == 0) SetEvent(idle_);
  }
  // Signalled while no request is on its way.
  HANDLE Idle() const { return idle_; }
  // Signalled unless a failed worker's cancel is on its way.
  HANDLE Cancelled() const { return cancelled_; }

 private:
  UploadUnderWay()
      : idle_(CreateEvent(nullptr, TRUE, TRUE, nullptr)),
        cancelled_(CreateEvent(nullptr, TRUE, TRUE, nullptr)) {}

  std::mutex lock_;
  std::uint64_t id_ = 0;  // of the registered upload; 0 when none is
  std::uint64_t last_ = 0;
  bool byCgi_ = false;
  HWND dialog_ = 0;
  HWND succeededIn_ = 0;  // the dialog whose last upload succeeded
  State state_ = State::kSending;
  bool errorTaken_ = false;
  int inFlight_ = 0;
  HANDLE idle_;
  HANDLE cancelled_;
};

// A worker's upload, registered while its held connection is open and the
// upload has not succeeded; unregistered however the worker leaves.
class UploadRegistration {
 public:
  UploadRegistration(bool byCgi, HWND dialog)
      : byCgi_(byCgi), id_(UploadUnderWay::Get().Register(byCgi, dialog)) {}
  ~UploadRegistration() {
    if (id_) UploadUnderWay::Get().Unregister(id_);
  }
  UploadRegistration(const UploadRegistration&) = delete;
  UploadRegistration& operator=(const UploadRegistration&) = delete;

  bool ByCgi() const { return byCgi_; }
  void Succeeded() {
    UploadUnderWay::Get().Succeeded(id_);
    id_ = 0;
  }
  // The worker failed and sends the cancel itself; see UploadUnderWay.
  bool BeginCancel() { return UploadUnderWay::Get().BeginWorkerCancel(); }
  bool EndCancel() {
    const bool sayIt = UploadUnderWay::Get().EndWorkerCancel(id_);
    id_ = 0;
    return sayIt;
  }

 private:
  bool byCgi_;
  std::uint64_t id_;
};

// One request of the upload on its way (a command-9 chunk with what decides
// its fate, a raw unit's head or one of its writes), from Enter to the end
// of the scope.
class UploadRequest {
 public:
  UploadRequest() : entered_(UploadUnderWay::Get().Enter()) {}
  ~UploadRequest() {
    if (entered_) UploadUnderWay::Get().Leave();
  }
  UploadRequest(const UploadRequest&) = delete;
  UploadRequest& operator=(const UploadRequest&) = delete;
  // False when the upload is being ended: the request must not go.
  bool Entered() const { return entered_; }

 private:
  bool entered_;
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

// Opens the held connection; false, after the error was shown, when it
// cannot be opened.
bool OpenHeldOrShowError(OwnedSocket& held, bool smallReceiveBuffer, const DialogLink& link) {
  try {
    OpenHeldConnection(held.socket, smallReceiveBuffer);
    return true;
  } catch (CBlockingSocketException* e) {
    e->Delete();
    ShowError(link);
    return false;
  }
}

// What came back on a connection: the HTTP status of an answer, or one of
// these.
constexpr int kNotHttp = 0;    // bytes that are no HTTP status line
constexpr int kClosed = -1;    // closed (or reset) before a byte came
constexpr int kNoAnswer = -2;  // nothing within the time-out

// Reads the status line of the answer on `socket`, each wait at most
// `seconds`.
int ReadStatus(CBlockingSocket& socket, int seconds) {
  char answer[512];
  int have = 0;
  while (have < static_cast<int>(sizeof answer) - 1 &&
         std::memchr(answer, '\n', static_cast<size_t>(have)) == nullptr) {
    w32::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket.m_hSocket, &readable);
    const w32::timeval limit{seconds, 0};
    if (w32::select(0, &readable, nullptr, nullptr, &limit) <= 0) {
      if (have == 0) return kNoAnswer;
      break;
    }
    const int got =
        w32::recv(socket.m_hSocket, answer + have, static_cast<int>(sizeof answer) - 1 - have, 0);
    if (got <= 0) {
      if (have == 0) return kClosed;
      break;
    }
    have += got;
  }
  answer[have] = '\0';
  int status = 0;
  if (std::strncmp(answer, "HTTP/", 5) != 0) return kNotHttp;
  const char* code = std::strchr(answer, ' ');
  if (code == nullptr || std::sscanf(code, " %3d", &status) != 1 || status <= 0) return kNotHttp;
  return status;
}

// Asks the device for its version with the upload's session, on a
// connection of its own: the status of its answer, or what came instead. A
// connection that cannot be made or written counts as no answer.
int AskForTheVersion() {
  OwnedSocket connection;
  CBlockingSocket& socket = connection.socket;
  socket.Create(SOCK_STREAM);
  try {
    socket.Connect(DeviceAddress());
    const CString request =
        BuildRawRequest("GetVersion.cgi", "Cookie=" + GetSessionCookie(), LocalAddress());
    socket.Write(request, request.GetLength(), 15);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    return kNoAnswer;
  }
  return ReadStatus(socket, 15);
}

// Whether a device that left the unit asking for the reboot unanswered has
// gone down to flash it, rather than dropped the upload's session (which
// also closes an upload connection without a word, having stored nothing).
// Asked once more with the session: a refused connection, no answer, or any
// answer but a refused session (401) means it took the unit: a device about
// to flash may still answer. A close without a word is asked about once
// more, as a device going down closes what it had accepted; closed again,
// the session is taken as gone.
bool DeviceWentDownToFlash() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int status = AskForTheVersion();
    if (status == kClosed) continue;
    return status != 401;
  }
  return false;
}

// A unit of the upload and what its requests name besides its size: the row
// index (folder workers), or the section's type as text (command 9) or as a
// number (raw).
struct Unit {
  const BYTE* data;
  DWORD length;
  bool folder;       // command 9: "Type" on the first chunk too, as a number
  int typeNumber;    // folder workers: the row index; raw image worker: the type
  CString typeText;  // command-9 image worker
  bool last;         // the last unit with data: it asks for the reboot
};

enum class Outcome { kSent, kFailed, kStopped };

// The upload is being ended by the dialog or by the end of the process,
// which send its cancel: the worker sends nothing more and keeps its held
// connection open until it is ended (a folder worker by its stop event,
// which the dialog sets once the cancel went; an image worker by its
// termination).
Outcome Park(const DialogLink& link) {
  if (link.hStop)
    WaitForSingleObject(link.hStop, INFINITE);
  else
    Sleep(INFINITE);
  return Outcome::kStopped;
}

Outcome SendUnitByCommand(const Unit& unit, DWORD chunkSize, const DialogLink& link,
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
    {
      const UploadRequest pass;
      if (!pass.Entered()) return Park(link);
      CommandStatus status{};
      const int ok = IxtalSendCommand(CGI_UPGRADE_FW, request.GetBuffer(), unit.data + offset, size,
                                      &status, nullptr, 0, nullptr, 15, 15);
      if (!ok) {
        // Only the chunk that asks for the reboot counts as sent when it is
        // lost without any answer, and only once the device is seen to have
        // gone down to flash: it may do so before it answers. Any other chunk
        // lost so was not stored.
        const bool asksReboot = unit.last && k > 0 && k + 1 == chunks;
        if (!asksReboot || status.dwHttpStatus != 0 || !DeviceWentDownToFlash())
          return Outcome::kFailed;
        remaining = size;
      }
    }
    remaining -= size;
    offset += size;
    ++k;
    progress.Add(link, size);
  }
  return Outcome::kSent;
}

// Sends one unit raw on a connection of its own; raises CBlockingSocketException.
// kStopped when the folder worker's stop event ended it between chunks,
// kFailed when the device refused the unit or did not take it.
Outcome SendUnitRaw(const Unit& unit, int writeSeconds, DWORD pauseAfterHead,
                    const DialogLink& link, Progress& progress) {
  const DWORD length = unit.length;
  if (length == 0) return Outcome::kSent;
  OwnedSocket connection;
  CBlockingSocket& socket = connection.socket;
  {
    const UploadRequest pass;
    if (!pass.Entered()) return Park(link);
    socket.Create(SOCK_STREAM);
    socket.Connect(DeviceAddress());
    CString query;
    query.Format("Cookie=%s&FILESIZE=%d&Type=%d", static_cast<const char*>(GetSessionCookie()),
                 static_cast<int>(length), unit.typeNumber);
    if (unit.last) query += "&REBOOT=1";
    const CString head = BuildRawRequest("UpgradeFW2.cgi", query, LocalAddress());
    socket.Write(head, head.GetLength(), writeSeconds);
  }
  if (pauseAfterHead) Sleep(pauseAfterHead);
  DWORD offset = 0;
  while (offset < length) {
    if (link.StopRequested()) return Outcome::kStopped;
    const DWORD size = std::min(length - offset, kRawChunk);
    {
      const UploadRequest pass;
      if (!pass.Entered()) return Park(link);
      socket.Write(reinterpret_cast<const char*>(unit.data) + offset, static_cast<int>(size),
                   writeSeconds);
    }
    offset += size;
    progress.Add(link, size);
  }
  // A status of 200 takes the unit, any other refuses it. A unit left
  // unanswered was not stored (a device that dropped the session closes
  // without a word), unless it asked for the reboot and the device went
  // down to flash it.
  const int status = ReadStatus(socket, 15);
  socket.Close();
  if (status > 0) return status == 200 ? Outcome::kSent : Outcome::kFailed;
  return unit.last && DeviceWentDownToFlash() ? Outcome::kSent : Outcome::kFailed;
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

// The index of the last loaded row with data, or -1: the reboot goes with
// it, as an empty file sends nothing.
int LastRowWithData(const FirmwareComponentRow* table) {
  int last = -1;
  for (int i = 0; table[i].szFileName; ++i)
    if (table[i].dwLoaded && table[i].dwFileSize != 0) last = i;
  return last;
}

// The index of the last section with data, or -1: the reboot goes with it,
// as an empty section sends nothing.
int LastSectionWithData(const FirmwareImageSet* set) {
  int last = -1;
  for (int i = 0; i < set->bSectionCount; ++i)
    if (set->dwSectionLength[i] != 0) last = i;
  return last;
}

// The end after an upload error: the device is told to cancel while the
// held connection is still open, as it would flash the units it took once
// that closes; then the error. An image worker releases the image first, as
// the dialog may go as soon as it reads the close message, and touches
// nothing after; the dialog closes unless the worker leaves it open for
// another try. An upload that the dialog or the end of the process is
// ending meanwhile is theirs to cancel: the worker parks; and so it does
// when they come while its cancel is on its way: they say the error.
DWORD EndAfterUploadError(const DialogLink& link, ImageHold* hold, bool closeDialog,
                          UploadRegistration& upload) {
  if (!upload.BeginCancel()) {
    Park(link);
    return 0;
  }
  SendUploadCancel(upload.ByCgi());
  if (!upload.EndCancel()) {
    Park(link);
    return 0;
  }
  ShowError(link);
  if (hold) hold->ReleaseNow();
  if (closeDialog) {
    link.Post(WM_UPGRADECLOSE);
    Sleep(1000);
  }
  return 0;
}

// The end after every unit was sent: the device is told to flash, the bar
// hidden (an image worker also resets it and releases the image), and the
// dialog closed.
DWORD EndAfterSuccess(const DialogLink& link, ImageHold* hold) {
  AfxMessageBox(IDS_FLASH_NOW, MB_OK);
  link.HideProgress();
  if (hold) {
    link.SetProgress(0);
    hold->ReleaseNow();
  }
  link.Post(WM_UPGRADEENABLE);
  link.Post(WM_UPGRADECLOSE);
  Sleep(1000);
  return 0;
}

// How a worker sends one unit: by command-9 chunks or on a raw connection.
using SendUnit = std::function<Outcome(const Unit&, const DialogLink&, Progress&)>;

// The folder workers: after the held connection, every loaded row of the
// component table in order, the stop event looked at before each (and by
// the senders before each chunk); a stop ends the worker silently.
DWORD RunFolderWorker(CUpgradeFWDlg* dialog, bool raw, const SendUnit& send) {
  const DialogLink link = LinkOf(dialog, true);
  OwnedSocket held;
  // The raw worker's held connection asks for a small receive buffer.
  if (!OpenHeldOrShowError(held, raw, link)) return 0;
  UploadRegistration upload(raw, link.hDialog);
  link.Post(WM_UPGRADEDISABLE);
  FirmwareComponentRow* table = dialog->m_pComponents;
  Progress progress;
  progress.denominator = dialog->m_dwTotalBytes;
  const int last = LastRowWithData(table);
  try {
    for (int i = 0; i <= last; ++i) {
      if (link.StopRequested()) return 0;
      if (!table[i].dwLoaded) continue;
      const Unit unit{table[i].pData.data(), table[i].dwFileSize, true, i, CString(), i == last};
      const Outcome outcome = send(unit, link, progress);
      if (outcome == Outcome::kStopped) return 0;
      // Nothing more goes to a device that refused a unit.
      if (outcome == Outcome::kFailed) return EndAfterUploadError(link, nullptr, true, upload);
    }
  } catch (CBlockingSocketException* e) {
    e->Delete();
    return EndAfterUploadError(link, nullptr, true, upload);
  }
  upload.Succeeded();
  return EndAfterSuccess(link, nullptr);
}

// The section types the device takes, by the text of the command-9 upload
// and the number of the raw one; a section of another type goes as the one
// before it (the first as an empty text or 0).
struct SectionType {
  BYTE section;
  const char* text;
  int number;
};
constexpr SectionType kSectionTypes[] = {{1, "KERNEL", 0}, {0, "BOOT", 1}, {4, "HTML", 2}};

// What sets the two image workers apart besides the sender.
struct ImageMethod {
  bool raw;                // by "/UpgradeFW2.cgi", cancelled by "/CancelUPFW.cgi"
  DWORD pauseAfterHeld;    // after writing the held connection's request
  bool closeAfterError;    // the dialog closes after an upload error
  bool closeHeldAtTheEnd;  // the held connection closes before the flash message
};

// The image workers: after the held connection, every section of the image
// in file order, each announced by WM_UPGRADEDISABLE. The stop event is not
// theirs: the dialog ends them itself.
DWORD RunImageWorker(FirmwareImageSet* set, const ImageMethod& method, const SendUnit& send) {
  ImageHold hold{set};
  const DialogLink link = LinkOf(set);
  OwnedSocket held;
  if (!OpenHeldOrShowError(held, false, link)) {
    hold.ReleaseNow();
    return 0;
  }
  UploadRegistration upload(method.raw, link.hDialog);
  if (method.pauseAfterHeld) Sleep(method.pauseAfterHeld);
  Progress progress;
  progress.denominator = set->dwFileSize;
  CString typeText;
  int typeNumber = 0;
  const int count = set->bSectionCount;
  const int last = LastSectionWithData(set);
  try {
    for (int i = 0; i < count; ++i) {
      link.Post(WM_UPGRADEDISABLE);
      for (const SectionType& type : kSectionTypes)
        if (type.section == set->bSectionType[i]) {
          typeText = type.text;
          typeNumber = type.number;
        }
      const Unit unit{set->pSectionData[i].data(),
                      set->dwSectionLength[i],
                      false,
                      typeNumber,
                      typeText,
                      i == last};
      const Outcome outcome = send(unit, link, progress);
      if (outcome == Outcome::kStopped) return 0;
      // Nothing more goes to a device that refused a unit.
      if (outcome == Outcome::kFailed)
        return EndAfterUploadError(link, &hold, method.closeAfterError, upload);
    }
  } catch (CBlockingSocketException* e) {
    e->Delete();
    return EndAfterUploadError(link, &hold, method.closeAfterError, upload);
  }
  upload.Succeeded();
  if (method.closeHeldAtTheEnd) held.socket.Cleanup();
  return EndAfterSuccess(link, &hold);
}

}  // namespace

void SendUploadCancel(bool byCgi) {
  const CString cookie = GetSessionCookie();
  CCgiRequest request(byCgi ? CGI_CANCEL_UPFW : CGI_UPGRADE_FW);
  if (!byCgi) request.AddParam("Upgrade", "Cancel");
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  IxtalSendCommand(byCgi ? CGI_CANCEL_UPFW : CGI_UPGRADE_FW, request.GetBuffer(), nullptr, 0,
                   nullptr, nullptr, 0, nullptr, 15, kUploadCancelAnswerSeconds);
}

namespace {

// Ends the upload under way before `deadlineMs`, sending its cancel with
// `sendCancel` (given the road); see EndUpload.
UploadEnd EndUploadWith(std::uint64_t deadlineMs, HWND dialog,
                        const std::function<void(bool)>& sendCancel) {
  bool byCgi = false;
  switch (UploadUnderWay::Get().Stop(&byCgi)) {
    case UploadUnderWay::Found::kStopped: {
      HANDLE idle = UploadUnderWay::Get().Idle();
      kernel::WaitUntil(1, &idle, FALSE,
                        std::min(deadlineMs, clock::NowMs() + kUploadRequestWaitMs));
      sendCancel(byCgi);
      return UploadEnd::kCancelled;
    }
    case UploadUnderWay::Found::kFailing: {
      HANDLE cancelled = UploadUnderWay::Get().Cancelled();
      kernel::WaitUntil(1, &cancelled, FALSE, deadlineMs);
      return UploadEnd::kFailed;
    }
    case UploadUnderWay::Found::kNone:
      break;
  }
  return UploadUnderWay::Get().SucceededIn(dialog) ? UploadEnd::kSucceeded : UploadEnd::kNone;
}

}  // namespace

UploadEnd EndUpload(HWND dialog) {
  return EndUploadWith(clock::NowMs() + kUploadEndBoundMs, dialog,
                       [](bool byCgi) { SendUploadCancel(byCgi); });
}

bool UploadUnderWayNow() { return UploadUnderWay::Get().Registered(); }

void CancelUploadAtProcessEnd() {
  const std::uint64_t deadline = clock::NowMs() + kUploadEndBoundMs;
  EndUploadWith(deadline, 0, [deadline](bool byCgi) {
    // The cancel on a thread of its own, so that a device that does not
    // answer, or cannot be reached, holds the end no longer than the bound.
    HANDLE sender = CreateThread(
        nullptr, 0,
        [](LPVOID raw) -> DWORD {
          SendUploadCancel(raw != nullptr);
          return 0;
        },
        byCgi ? reinterpret_cast<LPVOID>(1) : nullptr, 0, nullptr);
    if (!sender) return;
    if (kernel::WaitUntil(1, &sender, FALSE, deadline) != WAIT_OBJECT_0) {
      TerminateThread(sender, 0);
      WaitForSingleObject(sender, INFINITE);
    }
    CloseHandle(sender);
  });
}

CString BuildRawRequest(const char* path, const CString& query, const CString& localAddress) {
  CString head;
  head.Format(kRequestFormat, path, static_cast<const char*>(query));
  CString host;
  host.Format("Host: %s\r\nConnection: Keep-Alive\r\n\r\n", static_cast<const char*>(localAddress));
  return head + host;
}

DWORD UpgradeFilesByCommandThread(LPVOID param) {
  return RunFolderWorker(static_cast<CUpgradeFWDlg*>(param), false,
                         [](const Unit& unit, const DialogLink& link, Progress& progress) {
                           return SendUnitByCommand(unit, kCommandChunk, link, progress);
                         });
}

DWORD UpgradeFilesByCgiThread(LPVOID param) {
  // Each unit's head is written with a 40 s time-out and followed by a pause of 3 s.
  return RunFolderWorker(static_cast<CUpgradeFWDlg*>(param), true,
                         [](const Unit& unit, const DialogLink& link, Progress& progress) {
                           return SendUnitRaw(unit, 40, 3000, link, progress);
                         });
}

DWORD UpgradeImageByCommandThread(LPVOID param) {
  auto* set = static_cast<FirmwareImageSet*>(param);
  return RunImageWorker(set, ImageMethod{false, 0, true, false},
                        [set](const Unit& unit, const DialogLink& link, Progress& progress) {
                          return SendUnitByCommand(unit, set->dwChunkSize, link, progress);
                        });
}

DWORD UpgradeImageByCgiThread(LPVOID param) {
  // The held connection is given 2 s before the first unit; each unit's
  // writes have a 10 s time-out and no pause.
  return RunImageWorker(static_cast<FirmwareImageSet*>(param), ImageMethod{true, 2000, false, true},
                        [](const Unit& unit, const DialogLink& link, Progress& progress) {
                          return SendUnitRaw(unit, 10, 0, link, progress);
                        });
}
