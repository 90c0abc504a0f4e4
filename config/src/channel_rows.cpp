#include "config/channel_rows.h"

#include "config/page_controls.h"
#include "w32/controls.h"
#include "w32/msgbox.h"

using namespace w32;

namespace channelrows {

DialogTemplate PageTemplate(UINT idd, const char* caption, int listId, int editId) {
  DialogTemplate t = pagectl::PageFrame(idd, caption);
  t.items = {
      DialogItem(
          WC_LISTVIEW, listId, "", 6, 6, 218, 100,
          WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
      DialogItem("Button", editId, "Edit", 174, 110, 50, 14, WS_VISIBLE | WS_TABSTOP),
  };
  return t;
}

void InsertColumns(CListCtrl& list, int numberWidth, std::initializer_list<Column> columns) {
  list.InsertColumn(0, "NO.", LVCFMT_LEFT, numberWidth);
  int at = 1;
  for (const Column& c : columns) {
    CString heading;
    heading.LoadString(c.heading);
    list.InsertColumn(at++, heading, LVCFMT_LEFT, c.width);
  }
}

void InsertRow(CListCtrl& list, int channel) {
  CString number;
  number.Format("%2d", channel + 1);
  list.InsertItem(channel, number);
}

void SelectWholeRows(CListCtrl& list) {
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
}

int RowToEdit(CListCtrl& list) {
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) AfxMessageBox(4046);
  return row;
}

void Take(BYTE& field, int value, int& changed) {
  if (field == static_cast<BYTE>(value)) return;
  field = static_cast<BYTE>(value);
  changed = 1;
}

}  // namespace channelrows
