// The four firmware upload workers. Each first opens the held stream
// connection ("/Getvideo.cgi" with "Fake=1", never read) and keeps it while
// it runs, then sends every unit (component file or image section) by
// command-9 chunks of 900 bytes through the command transport or raw on a
// "/UpgradeFW2.cgi" connection per unit in writes of 1300 bytes. They reach
// the dialog through the three posted messages below and move its progress
// bar themselves; sockets and the image are held in objects that release
// them on every way out, also when the thread is terminated.
#pragma once

#include <cstdint>

#include "afx/cstring.h"
#include "w32/base.h"
#include "w32/messages.h"

constexpr w32::UINT WM_UPGRADEENABLE = w32::WM_USER + 40;
constexpr w32::UINT WM_UPGRADEDISABLE = w32::WM_USER + 41;
constexpr w32::UINT WM_UPGRADECLOSE = w32::WM_USER + 42;

// Parameter: the dialog (CUpgradeFWDlg*).
w32::DWORD UpgradeFilesByCommandThread(w32::LPVOID param);
w32::DWORD UpgradeFilesByCgiThread(w32::LPVOID param);
// Parameter: the image set (FirmwareImageSet*).
w32::DWORD UpgradeImageByCommandThread(w32::LPVOID param);
w32::DWORD UpgradeImageByCgiThread(w32::LPVOID param);

// How long the device's answer to an upload's cancel is waited for, in
// seconds: a device that takes the cancel and does not answer holds the
// worker's error and the dialog's Cancel no longer.
constexpr w32::WORD kUploadCancelAnswerSeconds = 2;

// The road's cancel of the session's upload: "/CancelUPFW.cgi" for the raw
// roads, "/UpgradeFW.cgi" with "Upgrade" = "Cancel" for the command-9 ones,
// with the session's cookie; its outcome is not examined.
void SendUploadCancel(bool byCgi);

// The device flashes the units it received once the upload's held
// connection closes, unless the session cancelled the upload first. So an
// upload under way that has not succeeded is ended by stopping its
// requests, then sending its cancel while the held connection is still
// open, and only then ending its worker.

// How long the worker's request on its way is waited for before the cancel.
constexpr w32::DWORD kUploadRequestWaitMs = 1000;
// The end of the process waits no longer than this for the upload's
// cancel, the worker's request on its way included; and the dialog no
// longer for the cancel of a worker that failed.
constexpr w32::DWORD kUploadEndBoundMs = 2000;

// What ending the upload found.
enum class UploadEnd {
  kNone,       // none under way, and the dialog's last one did not succeed
  kCancelled,  // one under way: its requests stopped, its cancel sent
  kFailed,     // its worker had failed and was sending the cancel, waited
               // for: the worker says nothing more, the caller says the error
  kSucceeded,  // the dialog's last upload succeeded: the device flashes it
               // once the worker ends, and nothing was sent
};

// Ends the upload under way for the upgrade dialog `dialog`: stops its
// requests (the worker sends none after the one on its way, waited for up
// to kUploadRequestWaitMs, and keeps its held connection open until it is
// ended) and sends its cancel, or waits for the cancel of its failed worker
// (up to kUploadEndBoundMs).
UploadEnd EndUpload(w32::HWND dialog);

// Whether an upload is under way: registered from the opening of its held
// connection until it succeeded, was cancelled or its worker ended.
bool UploadUnderWayNow();

// At the end of the process (a signal, the display gone): an upload under
// way is ended as EndUpload ends it, together in at most kUploadEndBoundMs
// on the layer's clock, so a device that does not answer or cannot be
// reached keeps the process no longer. Nothing when no upload is under way.
void CancelUploadAtProcessEnd();

// The head written raw before the held stream ("/Getvideo.cgi") and before
// each raw unit ("/UpgradeFW2.cgi"): request line with the query, the
// browser's header lines and "Host:" with the local address.
CString BuildRawRequest(const char* path, const CString& query, const CString& localAddress);
