#include "config/stand_in_page.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "w32/resources.h"
#include "w32/window.h"

void RegisterStandInPage(w32::UINT id, const char* title) {
  // Registered templates are kept for good: each page registers once.
  static std::mutex lock;
  static std::set<std::pair<w32::UINT, std::string>> registered;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!registered.emplace(id, title).second) return;
  }
  w32::DialogTemplate t;
  t.id = id;
  if (id == 0) t.name = title;
  t.caption = title;
  t.style = w32::WS_CHILD | w32::WS_CAPTION;
  t.cx = 230;
  t.cy = 130;
  w32::RegisterDialogTemplate(t);
}
