// "Playback Search": a time or event search of the recorder's disks; OK asks
// the recorder to start the playback on its own outputs.
#pragma once

#include "afx/afxcmn.h"
#include "archive/search_list.h"

class CPlaybackSearchDlg : public CDialog {
 public:
  enum { IDD = 351 };
  explicit CPlaybackSearchDlg(CWnd* parent = nullptr);
  ~CPlaybackSearchDlg() override;

  // From "/GetDvrHDD.cgi": the disk-presence bitmap and the byte after it.
  HddList m_Disks;

 protected:
  w32::BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelchangeCombo1511();
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox m_SearchTypeBox, m_DiskBox, m_ChannelBox, m_EventTypeBox;
  CDateTimeCtrl m_DatePicker, m_TimePicker;
  CComboBox* m_pSearchType = nullptr;
  CComboBox* m_pDisk = nullptr;
  CComboBox* m_pChannel = nullptr;
  CComboBox* m_pEventType = nullptr;
  CDateTimeCtrl* m_pDate = nullptr;
  CDateTimeCtrl* m_pTime = nullptr;
};

// The value of `hddNum` for a disk item's text: "ALL", the bit number of the
// named disks (MASTER1 0, SLAVE1 1, MASTER2 2, SLAVE2 3), k + 3 for
// "EXT-k"; empty for any other text.
CString PlaybackDiskValue(const CString& text);
