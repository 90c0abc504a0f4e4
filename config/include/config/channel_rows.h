// What the settings pages with one list row per camera channel share (the
// "Device" and "Detection" pages of the 626M family): the template of a
// report list with "Edit" below it, the list's columns and numbered rows,
// the row an edit is for, and taking an edited value into the page's copy.
#pragma once

#include <initializer_list>

#include "afx/afxcmn.h"
#include "w32/base.h"
#include "w32/resources.h"

namespace channelrows {

// The page's template: the list and the "Edit" button under its right end.
w32::DialogTemplate PageTemplate(w32::UINT idd, const char* caption, int listId, int editId);

// A column after "NO.": its heading's string id and its width in pixels.
struct Column {
  w32::UINT heading;
  int width;
};
// "NO." of `numberWidth` pixels, then the columns in order.
void InsertColumns(CListCtrl& list, int numberWidth, std::initializer_list<Column> columns);

// The channel's row, numbered "%2d" from 1, at the list's position `channel`.
void InsertRow(CListCtrl& list, int channel);

// Clicks select whole rows.
void SelectWholeRows(CListCtrl& list);

// The selected row, or -1 after telling "No item could be edited".
int RowToEdit(CListCtrl& list);

// Stores the value's low 8 bits when they differ from the field and then
// sets `changed` to 1.
void Take(w32::BYTE& field, int value, int& changed);

}  // namespace channelrows
