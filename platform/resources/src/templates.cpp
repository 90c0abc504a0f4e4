// Dialog templates and application cursors.

#include <map>
#include <memory>
#include <mutex>

#include "w32/input.h"
#include "w32/resources.h"

namespace w32 {
namespace {

struct Registry {
  std::mutex lock;
  // Templates are never freed: a dialog being created keeps a pointer to its template.
  std::map<UINT, std::shared_ptr<const DialogTemplate>> byId;
  std::vector<std::shared_ptr<const DialogTemplate>> all;
  std::map<UINT, LPCSTR> cursors;
};

Registry& TheRegistry() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate& t) {
  Registry& r = TheRegistry();
  auto copy = std::make_shared<const DialogTemplate>(t);
  std::lock_guard<std::mutex> g(r.lock);
  r.byId[t.id] = copy;
  r.all.push_back(copy);  // keeps a replaced template alive
}

const DialogTemplate* FindDialogTemplate(LPCSTR name) {
  if (name == nullptr) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  if (IS_INTRESOURCE(name)) {
    auto it = r.byId.find(static_cast<UINT>(reinterpret_cast<UINT_PTR>(name)));
    return it == r.byId.end() ? nullptr : it->second.get();
  }
  for (const auto& [id, t] : r.byId) {
    if (!t->name.empty() && t->name == name) return t.get();
  }
  return nullptr;
}

void RegisterAppCursor(UINT id, LPCSTR standardCursor) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  r.cursors[id] = standardCursor;
}

HCURSOR LoadAppCursor(UINT id) {
  LPCSTR standard = nullptr;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.cursors.find(id);
    if (it == r.cursors.end()) return 0;
    standard = it->second;
  }
  return LoadCursor(0, standard);
}

}  // namespace w32
