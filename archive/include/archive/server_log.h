// The device's event log: the fetch worker that pulls the log page by page
// into the General page's record store, and the "Server Log" viewers of the
// two recorder families.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"

// Posted by GetLogThread to the store's window: wParam 1 records stored,
// 2 the device has none, 4 a request failed; lParam 0.
constexpr w32::UINT WM_SERVERLOGRESULT = w32::WM_USER + 17;

constexpr w32::DWORD kLogRecordSize = 32;
constexpr w32::DWORD kMaxLogRecords = 2048;

// One event-log record as the device sends it (little-endian).
struct DvrLogRecord {
  std::uint32_t event_id;  // event bit; 0xFFFF marks an empty record
  std::uint8_t year, month, day, hour, minute, second;
  std::uint8_t channel;  // first family: channel (0 none); others: alarm-input bits
  char text[16];         // user name or address of a remote login or logout
  std::uint8_t status;   // first family: DDNS update result (non-zero success)
  std::uint8_t reserved[4];
};
static_assert(sizeof(DvrLogRecord) == kLogRecordSize);

// The record store the General page owns and hands to GetLogThread.
struct ServerLogStore {
  ServerLogStore();
  ~ServerLogStore();
  ServerLogStore(const ServerLogStore&) = delete;
  ServerLogStore& operator=(const ServerLogStore&) = delete;

  w32::BYTE* m_pLogBuffer;  // 2048 records, zeroed
  w32::DWORD m_dwLogRecordCount = 0;
  int m_iMaxLogList = 300;        // most records to fetch, 0..2048
  w32::HANDLE m_hLogCancelEvent;  // auto-reset; signalled stops the fetch
  w32::HWND m_hResultWindow = 0;  // receives WM_SERVERLOGRESULT
};

// The fetch; `param` is the ServerLogStore. Returns 0.
w32::DWORD GetLogThread(w32::LPVOID param);

// The name a viewer shows for a record (exposed for the fuzz target).
CString DvrLogEventName(const DvrLogRecord& r);     // first family
CString ServerLogEventName(const DvrLogRecord& r);  // other models

// What both "Server Log" viewers are: the stored records they list, the
// event filter (a mask and one flag per check box, all set for each run) and
// the list control. A viewer lists again after every filter box click.
class CServerLogViewer : public CDialog {
 public:
  // A filter check box: the event bit it shows, its id and caption.
  struct FilterBox {
    w32::DWORD bit;
    int id;
    const char* caption;
  };

  const w32::BYTE* m_pRecords = nullptr;
  w32::DWORD m_dwRecordCount = 0;
  w32::DWORD m_dwEventMask;
  std::vector<int> m_bFilter;  // one flag a box: 1 while its bit is in the mask
  CListCtrl m_List;

 protected:
  CServerLogViewer(w32::UINT idd, CWnd* parent, w32::DWORD eventMask,
                   std::span<const FilterBox> boxes);
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnFilter(w32::UINT id);
  void FillList();
  // The family's columns after "NO.", "EVENT" and "TIME", and the cells of a
  // listed record after "NO.".
  virtual void InsertFamilyColumns() {}
  virtual void SetRecordCells(int row, const DvrLogRecord& r) = 0;
  DECLARE_MESSAGE_MAP()

 private:
  std::span<const FilterBox> m_boxes;
};

// "Server Log" of the first recorder family (dialog 329).
class CDvrServerLogDlg : public CServerLogViewer {
 public:
  static constexpr w32::UINT IDD = 329;
  explicit CDvrServerLogDlg(CWnd* parent = nullptr);

 protected:
  void InsertFamilyColumns() override;
  void SetRecordCells(int row, const DvrLogRecord& r) override;
};

// "Server Log" of every other model (dialog 342); it can also clear the
// device's log.
class CServerLogDialog : public CServerLogViewer {
 public:
  static constexpr w32::UINT IDD = 342;
  explicit CServerLogDialog(CWnd* parent = nullptr);

 protected:
  void SetRecordCells(int row, const DvrLogRecord& r) override;
  void OnClearServerLog();
  void OnExit();
  DECLARE_MESSAGE_MAP()
};

// "Server Log List" (dialog 332): part of the system, constructed by nothing.
class CServerLogListDlg : public CDialog {
 public:
  static constexpr w32::UINT IDD = 332;
  explicit CServerLogListDlg(CWnd* parent = nullptr);

 protected:
  void OnSystem() {}
  void OnNetwork() {}
  void OnUser() {}
  void OnError() {}
  void OnClearAll() {}
  DECLARE_MESSAGE_MAP()
};
