// The "Search List" page: a recorder's list of recordings on one of its
// disks, fetched page by page and shown in the "Full List" dialog, from
// which an entry is handed to the "Network Backup" page.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/ccombobox.h"
#include "afx/cpropertysheet.h"

// Posted to the settings sheet when an entry was chosen; the sheet brings
// the "Network Backup" page forward, which consumes g_PlaybackRequest.
constexpr w32::UINT WM_PRESETDOWNLOAD = w32::WM_USER + 21;

// The pending playback request: [0] 1 pending, [1] kind, [2..7] date and
// time (year - 2000), [8] disk combo index, [9] channel 1..16 or 0.
extern w32::BYTE g_PlaybackRequest[12];

using RecordListEntry = std::array<w32::BYTE, 16>;

// "MASTER1", "SLAVE1", "MASTER2", "SLAVE2", then "EXT-%.2d" of bit - 3.
CString HddName(int bit);

// The disk list of a "/GetDvrHDD.cgi" reply: a 32-byte presence bitmap
// (disk n when bit n mod 8 of byte n / 8 is set, n = 0..255) and the byte
// after it.
struct HddList {
  w32::BYTE map[32] = {};
  w32::BYTE extra = 0;
  bool Has(int disk) const { return disk >= 0 && disk < 256 && (map[disk / 8] >> (disk % 8) & 1); }
};
// Reads the list from a reply buffer of at least 33 bytes.
HddList ReadHddList(const w32::BYTE* reply);

// Asks the device for its disk list ("/GetDvrHDD.cgi", with the cookie when
// one is held): the 32-byte disk-presence bitmap goes to `map`, the byte
// after it to `extra`. False, both left alone, when the request failed.
bool RequestHddMap(w32::BYTE (&map)[32], w32::BYTE& extra);

// Adds the name of each disk present in `map` to `combo`, in ascending bit
// order, telling `added` each disk's bit and its index in the box. Returns
// how many were added.
int AddHddNames(CComboBox& combo, const w32::BYTE (&map)[32],
                const std::function<void(int bit, int index)>& added = nullptr);

// The entries of one search-list reply of `length` bytes: the count the
// reply announces, bounded by the bytes that arrived.
std::vector<RecordListEntry> ParseSearchReply(const w32::BYTE* reply, long length);

class CFullListDialog : public CDialog {
 public:
  static constexpr w32::UINT IDD = 335;
  explicit CFullListDialog(CWnd* parent);
  CFullListDialog(CWnd* parent, const std::vector<RecordListEntry>* entries, const CString& title,
                  w32::BYTE hddIndex, w32::BYTE listType);

  const std::vector<RecordListEntry>* m_pEntries = nullptr;
  CString m_strTitle;
  w32::BYTE m_byHddIndex = 0;
  w32::BYTE m_byListType = 0;
  int m_bShowAlarm = 1, m_bShowManual = 1, m_bShowMotion = 1, m_bShowSystem = 1, m_bShowTimer = 0;
  CListCtrl m_List;

  // The entry a row shows (the row keeps its entry's index).
  int RowToRecordIndex(int row) const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void Rebuild();
  bool Shown(w32::BYTE code) const;
  void OnAlarm();
  void OnManual();
  void OnMotion();
  void OnSystem();
  void OnTimer() {}
  void OnDownload();
  void OnDblClkList(w32::NMHDR* hdr, w32::LRESULT* result);
  void Choose(int row);
  DECLARE_MESSAGE_MAP()
};

class CEventPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 333;
  CEventPage();
  ~CEventPage() override;

  int m_iHddIndex = -1;
  int m_iListType = -1;
  w32::UINT m_uMaxListNumber = 0;
  int m_bHddChanged = 0, m_bTypeChanged = 0, m_bMaxChanged = 0;
  w32::BYTE m_abHddMap[32] = {};
  w32::BYTE m_byHddExtra = 0;
  w32::BYTE m_abHddToIndex[256];
  w32::BYTE m_abIndexToHdd[256];
  w32::WORD m_wCurExitListNumber = 0;
  std::vector<RecordListEntry> m_arrEntries;
  CComboBox m_cbHdd, m_cbType;

  void OnDownloadHddList();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnSelChangeHdd();
  void OnSelChangeType();
  void OnDblClkHdd() { m_bHddChanged = 1; }
  void OnDblClkType() { m_bTypeChanged = 1; }
  void OnChangeMax();
  DECLARE_MESSAGE_MAP()
};
