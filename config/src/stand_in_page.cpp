#include "config/stand_in_page.h"

#include "w32/resources.h"
#include "w32/window.h"

void RegisterStandInPage(w32::UINT id, const char* title) {
  w32::DialogTemplate t;
  t.id = id;
  if (id == 0) t.name = title;
  t.caption = title;
  t.style = w32::WS_CHILD | w32::WS_CAPTION;
  t.cx = 230;
  t.cy = 130;
  w32::RegisterDialogTemplate(t);
}
