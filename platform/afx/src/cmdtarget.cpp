// Message-map dispatch and the user exception.

#include "afx/afxwin.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::DispatchFromMap(w32::UINT mapMessage, w32::UINT code, w32::UINT id,
                                 w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam,
                                 w32::LRESULT* result) {
  const bool keyed = mapMessage == w32::WM_COMMAND || mapMessage == w32::WM_NOTIFY;
  const bool reflected = mapMessage >= WM_REFLECT_BASE;
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
      if (e->nMessage != mapMessage) continue;
      if (keyed && (e->nCode != code || id < e->nID || id > e->nLastID)) continue;
      if (reflected && e->nCode != code) continue;
      w32::LRESULT r = 0;
      if (e->pfn(this, message, wParam, lParam, &r)) {
        if (result != nullptr) *result = r;
        return true;
      }
    }
  }
  return false;
}

void AfxThrowUserException() { throw new CUserException; }
