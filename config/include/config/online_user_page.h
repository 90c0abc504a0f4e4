// The "Online User Info" page: the users logged in to the device (name,
// address, level, picture size and quality, and the channel on
// multi-channel recorders) from the ONLINE block; "Info Refresh" fetches
// the block again.
#pragma once

#include "afx/afxcmn.h"

class COnlineUserPage : public CPropertyPage {
  DECLARE_DYNCREATE(COnlineUserPage)

 public:
  static constexpr w32::UINT IDD = 293;
  COnlineUserPage();

  w32::WORD m_wItemCount = 0;
  CListCtrl m_UserList;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnRefresh();
  DECLARE_MESSAGE_MAP()

 private:
  // The rows of the block's first five entries; `refreshed` picks the
  // picture sizes every model reports after a refresh.
  void FillRows(bool refreshed);
  int ColumnCount() const;
  // The columns' widths when the page opens (narrower with the channel column).
  int OpeningWidth(int column) const;
  // Each column as wide as its heading and its texts need, never narrower
  // than it opened; the name column gives way where they pass the list.
  void FitColumns();
  bool m_bChannelColumn = false;
};
