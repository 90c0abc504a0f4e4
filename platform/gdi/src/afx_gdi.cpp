// The framework drawing classes: handle ownership, temporary wrappers and
// the few members that do more than forward.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "afx/gdi.h"

namespace {

// Wrappers that own their handles, by handle (any thread).
std::mutex g_permMutex;
std::unordered_map<w32::HGDIOBJ, CGdiObject*>& Permanent() {
  static auto* m = new std::unordered_map<w32::HGDIOBJ, CGdiObject*>;
  return *m;
}

// Temporary wrappers of this thread, by handle and class.
thread_local std::map<std::pair<w32::HGDIOBJ, std::type_index>, std::unique_ptr<CGdiObject>>
    t_temps;
thread_local std::unordered_map<w32::HDC, std::unique_ptr<CDC>> t_tempDcs;

std::mutex g_permDcMutex;
std::unordered_map<w32::HDC, CDC*>& PermanentDcs() {
  static auto* m = new std::unordered_map<w32::HDC, CDC*>;
  return *m;
}

}  // namespace

CGdiObject::~CGdiObject() {
  if (temporary_) return;
  DeleteObject();
}

w32::BOOL CGdiObject::Attach(w32::HGDIOBJ h) {
  if (h == 0 || m_hObject != 0) return w32::FALSE;
  m_hObject = h;
  std::lock_guard lock(g_permMutex);
  Permanent()[h] = this;
  return w32::TRUE;
}

w32::HGDIOBJ CGdiObject::Detach() {
  w32::HGDIOBJ h = m_hObject;
  if (h && !temporary_) {
    std::lock_guard lock(g_permMutex);
    auto it = Permanent().find(h);
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  m_hObject = 0;
  return h;
}

w32::BOOL CGdiObject::DeleteObject() {
  if (m_hObject == 0) return w32::FALSE;
  return w32::DeleteObject(Detach());
}

w32::BOOL CGdiObject::CreateStockObject(int index) { return Attach(w32::GetStockObject(index)); }

CGdiObject* CGdiObject::FindWrapper(w32::HGDIOBJ h, const std::type_info& type) {
  {
    std::lock_guard lock(g_permMutex);
    auto it = Permanent().find(h);
    if (it != Permanent().end()) return it->second;
  }
  auto it = t_temps.find({h, std::type_index(type)});
  return it == t_temps.end() ? nullptr : it->second.get();
}

void CGdiObject::AddTemp(std::unique_ptr<CGdiObject> o, const std::type_info& type) {
  // Wrappers of handles that no longer exist are dropped as the map grows.
  if (t_temps.size() >= 1024) {
    std::erase_if(t_temps, [](const auto& e) { return w32::GetObjectType(e.first.first) == 0; });
  }
  w32::HGDIOBJ h = o->m_hObject;
  t_temps[{h, std::type_index(type)}] = std::move(o);
}

void CGdiObject::DeleteTempMap() { t_temps.clear(); }

w32::BOOL CFont::CreatePointFont(int tenthsOfPoint, const char* face) {
  w32::LOGFONTA lf;
  // Points to pixels at 96 dots per inch, rounded: height = -(pt * 96 / 72).
  lf.lfHeight = -((tenthsOfPoint * 96 + 360) / 720);
  lf.lfWeight = w32::FW_NORMAL;
  if (face) std::strncpy(lf.lfFaceName, face, w32::LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

w32::BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h) {
  return Attach(w32::CreateCompatibleBitmap(dc ? dc->m_hDC : 0, w, h));
}

// ---- CDC ----
CDC::~CDC() {
  if (!temporary_ && m_hDC) DeleteDC();
}

w32::BOOL CDC::Attach(w32::HDC h) {
  if (h == 0 || m_hDC != 0) return w32::FALSE;
  m_hDC = m_hAttribDC = h;
  std::lock_guard lock(g_permDcMutex);
  PermanentDcs()[h] = this;
  return w32::TRUE;
}

w32::HDC CDC::Detach() {
  w32::HDC h = m_hDC;
  if (h && !temporary_) {
    std::lock_guard lock(g_permDcMutex);
    auto it = PermanentDcs().find(h);
    if (it != PermanentDcs().end() && it->second == this) PermanentDcs().erase(it);
  }
  m_hDC = m_hAttribDC = 0;
  return h;
}

w32::BOOL CDC::DeleteDC() {
  if (m_hDC == 0) return w32::FALSE;
  return w32::DeleteDC(Detach());
}

CDC* CDC::FromHandle(w32::HDC h) {
  if (!h) return nullptr;
  {
    std::lock_guard lock(g_permDcMutex);
    auto it = PermanentDcs().find(h);
    if (it != PermanentDcs().end()) return it->second;
  }
  auto& slot = t_tempDcs[h];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->m_hDC = slot->m_hAttribDC = h;
    slot->temporary_ = true;
  }
  return slot.get();
}

void CDC::DeleteTempMap() { t_tempDcs.clear(); }

void CDC::FillSolidRect(const w32::RECT* rc, w32::COLORREF c) {
  w32::SetBkColor(m_hDC, c);
  w32::ExtTextOutA(m_hDC, 0, 0, w32::ETO_OPAQUE, rc, nullptr, 0, nullptr);
}

namespace {

// Corners and extents are added in 64 bits and held to the integer range.
int Clamp(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

void CDC::FillSolidRect(int x, int y, int cx, int cy, w32::COLORREF c) {
  // Negative extents are normalised, as the opaque rectangle of ExtTextOut is.
  CRect rc(x, y, Clamp(std::int64_t{x} + cx), Clamp(std::int64_t{y} + cy));
  rc.NormalizeRect();
  FillSolidRect(&rc, c);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, w32::COLORREF topLeft,
                     w32::COLORREF bottomRight) {
  using i64 = std::int64_t;
  FillSolidRect(x, y, Clamp(i64{cx} - 1), 1, topLeft);
  FillSolidRect(x, y, 1, Clamp(i64{cy} - 1), topLeft);
  FillSolidRect(Clamp(i64{x} + cx), y, -1, cy, bottomRight);
  FillSolidRect(x, Clamp(i64{y} + cy), cx, -1, bottomRight);
}
