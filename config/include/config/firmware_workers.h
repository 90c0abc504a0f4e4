// The four firmware upload workers. Each first opens the held stream
// connection ("/Getvideo.cgi" with "Fake=1", never read) and keeps it while
// it runs, then sends every unit (component file or image section) by
// command-9 chunks of 900 bytes through the command transport or raw on a
// "/UpgradeFW2.cgi" connection per unit in writes of 1300 bytes. They reach
// the dialog through the three posted messages below and move its progress
// bar themselves; sockets and the image are held in objects that release
// them on every way out, also when the thread is terminated.
#pragma once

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

// The head written raw before the held stream ("/Getvideo.cgi") and before
// each raw unit ("/UpgradeFW2.cgi"): request line with the query, the
// browser's header lines and "Host:" with the local address.
CString BuildRawRequest(const char* path, const CString& query, const CString& localAddress);
