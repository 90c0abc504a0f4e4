// The "Account" page of the settings sheet, as yet an empty page with the
// values APPLY reads. The accounts themselves live in the shared state's
// UserAccount table, which the page fills and edits.
#pragma once

#include "afx/afxcmn.h"

class AccountPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 273;
  AccountPropertyPage();
  w32::UINT m_uMaxUsers = 5;
  int m_fAccountsChanged = 0;  // an account was added, edited or deleted
};
