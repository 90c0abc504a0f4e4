// One user account of the device as the account page edits it; the five
// accounts are packed into the SECURE configuration block.
#pragma once

#include "afx/cstring.h"
#include "w32/base.h"

struct LinkItem {
  w32::DWORD dwUsed = 0;    // the account is in use
  w32::BYTE bLevel = 0;     // 30 supervisor, 20 high user, 10 normal user, 0 guest
  w32::LONG lLifeTime = 0;  // minutes; -1 for no limit
  CString strUserName;
  CString strPassword;
};
