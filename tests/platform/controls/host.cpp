#include "host.h"

#include <functional>
#include <map>

namespace w32::test {

namespace {

constexpr UINT WM_RUN = WM_APP + 1;
std::mutex g_lock;
std::map<HWND, std::shared_ptr<Events>> g_events;
UINT g_nextTemplate = 9500;

std::shared_ptr<Events> EventsOf(HWND dlg) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_events.find(dlg);
  return it == g_events.end() ? nullptr : it->second;
}

bool IsListView(HWND h) {
  char cls[64] = {};
  GetClassName(h, cls, sizeof(cls));
  return std::string(cls) == WC_LISTVIEW;
}

INT_PTR HostProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    std::lock_guard<std::mutex> g(g_lock);
    g_events[dlg] = *reinterpret_cast<std::shared_ptr<Events>*>(lParam);
    return TRUE;
  }
  if (msg == WM_RUN) {
    (*reinterpret_cast<std::function<void()>*>(lParam))();
    return TRUE;
  }
  auto ev = EventsOf(dlg);
  if (!ev) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      ev->Add("cmd " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      std::string e = "notify " + std::to_string(hdr->idFrom) + " " +
                      std::to_string(static_cast<int>(hdr->code));
      if (hdr->code == LVN_ITEMCHANGED) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
        e += " item " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState) + "->" +
             std::to_string(nm->uNewState);
      } else if (hdr->code == TVN_SELCHANGINGA || hdr->code == TVN_SELCHANGEDA ||
                 hdr->code == TVN_ITEMEXPANDINGA || hdr->code == TVN_ITEMEXPANDEDA) {
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(lParam);
        auto text = [](const TVITEMA& it) {
          return std::string(it.hItem != nullptr && it.pszText != nullptr ? it.pszText : "-");
        };
        e += " action " + std::to_string(nm->action) + " ";
        if (hdr->code == TVN_SELCHANGINGA || hdr->code == TVN_SELCHANGEDA)
          e += text(nm->itemOld) + "->";
        e += text(nm->itemNew);
      } else if ((hdr->code == NM_CLICK || hdr->code == NM_DBLCLK) && IsListView(hdr->hwndFrom)) {
        e += " item " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem);
      } else if (hdr->code == TTN_NEEDTEXT) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        lstrcpynA(info->szText, "asked", sizeof(info->szText));
      }
      ev->Add(e);
      SetWindowLongPtr(dlg, DWLP_MSGRESULT, ev->NotifyResult(hdr->code));
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      ev->Add(std::string(msg == WM_HSCROLL ? "hscroll " : "vscroll ") +
              std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
      return TRUE;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      ev->Add("draw " + std::to_string(dis->CtlID) + " " + std::to_string(dis->itemAction) + " " +
              std::to_string(dis->itemState));
      FillRect(dis->hDC, &dis->rcItem,
               GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      return TRUE;
    }
    case WM_NCDESTROY: {
      std::lock_guard<std::mutex> g(g_lock);
      g_events.erase(dlg);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

DialogItemTemplate Item(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                        DWORD style, std::vector<std::string> list) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.text = text;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_VISIBLE;
  it.listItems = std::move(list);
  return it;
}

void Events::Add(std::string e) {
  std::lock_guard<std::mutex> g(lock_);
  events_.push_back(std::move(e));
}

std::vector<std::string> Events::Take() {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<std::string> out;
  out.swap(events_);
  return out;
}

void Events::SetNotifyResult(UINT code, LRESULT value) {
  std::lock_guard<std::mutex> g(lock_);
  results_.emplace_back(code, value);
}

LRESULT Events::NotifyResult(UINT code) const {
  std::lock_guard<std::mutex> g(lock_);
  LRESULT r = 0;
  for (const auto& [c, v] : results_)
    if (c == code) r = v;
  return r;
}

std::vector<std::string> Events::Peek() const {
  std::lock_guard<std::mutex> g(lock_);
  return events_;
}

Host::Host(testkit::Desktop& desk, std::vector<DialogItemTemplate> items, int cx, int cy,
           const char* caption)
    : desk_(desk), events_(std::make_shared<Events>()) {
  DialogTemplate t;
  t.id = g_nextTemplate++;
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.x = 20;
  t.y = 20;
  t.cx = cx;
  t.cy = cy;
  t.items = std::move(items);
  RegisterDialogTemplate(t);
  UINT id = t.id;
  auto events = events_;
  ui_ = std::make_unique<testkit::UiThread>([id, events]() mutable {
    return DialogBoxParam(0, MAKEINTRESOURCE(id), 0, &HostProc, reinterpret_cast<LPARAM>(&events));
  });
  dlg_ = desk_.WaitFor("#32770", caption);
  desk_.WaitIdle();
}

Host::~Host() {
  if (IsWindow(dlg_)) PostMessage(dlg_, WM_COMMAND, IDCANCEL, 0);
  ui_->Join();
}

void Host::OnUiThread(const std::function<void()>& fn) {
  SendMessage(dlg_, WM_RUN, 0, reinterpret_cast<LPARAM>(&fn));
  desk_.WaitIdle();
}

}  // namespace w32::test
