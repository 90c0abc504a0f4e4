// The shared handle table.

#include <mutex>
#include <unordered_map>

#include "w32/kernel.h"

namespace w32::kernel {

namespace {

// Handle values advance in steps of 4 through a large range, so a closed
// handle is not given to a new object until billions of handles later.
constexpr HANDLE kFirstHandle = 0x100;
constexpr HANDLE kLastHandle = 0xFFFF0000u;
constexpr std::size_t kMaxHandles = std::size_t{1} << 20;

struct Table {
  std::mutex lock;
  std::unordered_map<HANDLE, std::shared_ptr<Object>> objects;
  HANDLE next = kFirstHandle;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives every static destructor
  return *table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<Object> obj) {
  if (!obj) return 0;
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  if (t.objects.size() >= kMaxHandles) return 0;
  for (;;) {
    HANDLE h = t.next;
    t.next = t.next >= kLastHandle ? kFirstHandle : t.next + 4;
    if (t.objects.emplace(h, obj).second) return h;
  }
}

std::shared_ptr<Object> GetHandle(HANDLE h) {
  if (h == 0) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(h);
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE h) {
  std::shared_ptr<Object> dying;  // released after the table lock
  Table& t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(h);
  if (it == t.objects.end()) return false;
  dying = std::move(it->second);
  t.objects.erase(it);
  return true;
}

}  // namespace w32::kernel
