// The standard controls: every header of the controls module.
//   w32/ctl_common.h     class names, registration, owner-draw records, scroll codes
//   w32/ctl_button.h     buttons (push, check, radio, group box, owner-drawn)
//   w32/ctl_static.h     static texts, frames and images
//   w32/ctl_edit.h       single-line and multi-line edits
//   w32/ctl_listbox.h    list box
//   w32/ctl_scrollbar.h  scroll bar control and SCROLLINFO
//   w32/ctl_progress.h   progress bar
//   w32/ctl_trackbar.h   trackbar
//   w32/ctl_listview.h   list view in report mode
//   w32/ctl_tooltip.h    tooltips
//   w32/ctl_combobox.h   combo box
//   w32/ctl_updown.h     up-down control
//   w32/ctl_datetime.h   date and time picker
//   w32/ctl_ipaddress.h  IP address control
//   w32/ctl_imagelist.h  image lists
//   w32/ctl_tab.h        tab control
//   w32/ctl_treeview.h   tree view
#pragma once

#include "w32/ctl_button.h"
#include "w32/ctl_combobox.h"
#include "w32/ctl_common.h"
#include "w32/ctl_datetime.h"
#include "w32/ctl_edit.h"
#include "w32/ctl_imagelist.h"
#include "w32/ctl_ipaddress.h"
#include "w32/ctl_listbox.h"
#include "w32/ctl_listview.h"
#include "w32/ctl_menu.h"
#include "w32/ctl_progress.h"
#include "w32/ctl_scrollbar.h"
#include "w32/ctl_static.h"
#include "w32/ctl_tab.h"
#include "w32/ctl_tooltip.h"
#include "w32/ctl_trackbar.h"
#include "w32/ctl_treeview.h"
#include "w32/ctl_updown.h"
