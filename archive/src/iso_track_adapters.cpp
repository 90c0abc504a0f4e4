#include "archive/iso_track_adapters.h"

#include <cstring>
#include <initializer_list>
#include <new>

using discapi::IsoItem;
using Text = const char*;
using ItemPtr = const IsoItem*;

namespace {

std::uint32_t* ZeroBoth(std::uint32_t* a, std::uint32_t* b) {
  if (a) *a = 0;
  if (b) *b = 0;
  return a;
}

}  // namespace

std::uint32_t* CIsoTrackNewLayoutBase::Default9(std::uint32_t* a, std::uint32_t* b) {
  return ZeroBoth(a, b);
}
std::uint32_t* CIsoTrackOldLayoutBase::Default9(std::uint32_t* a, std::uint32_t* b) {
  return ZeroBoth(a, b);
}

// ---- newer table over an older track ----

CIsoTrackNewLayoutAdapter* CIsoTrackNewLayoutAdapter::Create(discapi::OldIsoTrack* track) {
  auto* adapter = new (std::nothrow) CIsoTrackNewLayoutAdapter();
  if (!adapter) return nullptr;
  adapter->m_pInner = track;
  adapter->m_bOwnsInner = 1;
  return adapter;
}

void CIsoTrackNewLayoutAdapter::Destroy() {
  if (m_bOwnsInner && m_pInner) m_pInner->Destroy();
  m_pInner = nullptr;
  delete this;
}

#define FORWARD(Adapter, Type, Op, InnerOp) \
  Type Adapter::Op() { return m_pInner ? m_pInner->InnerOp() : Type(0); }

FORWARD(CIsoTrackNewLayoutAdapter, Text, GetName, GetName)
FORWARD(CIsoTrackNewLayoutAdapter, ItemPtr, GetRoot, GetRoot)
FORWARD(CIsoTrackNewLayoutAdapter, std::uint32_t, GetFlags, GetFlags)
FORWARD(CIsoTrackNewLayoutAdapter, Text, GetPublisher, GetPublisher)
FORWARD(CIsoTrackNewLayoutAdapter, int, UseJoliet, UseJoliet)
FORWARD(CIsoTrackNewLayoutAdapter, int, UseRockRidge, UseRockRidge)
FORWARD(CIsoTrackNewLayoutAdapter, Text, GetAbstract, GetAbstract)
FORWARD(CIsoTrackNewLayoutAdapter, Text, GetBibliographic, GetBibliographic)
FORWARD(CIsoTrackNewLayoutAdapter, Text, GetCopyright, GetCopyright)
FORWARD(CIsoTrackNewLayoutAdapter, Text, GetDataPreparer, GetDataPreparer)
FORWARD(CIsoTrackNewLayoutAdapter, Text, GetApplicationId, GetApplicationId)
FORWARD(CIsoTrackNewLayoutAdapter, Text, GetSystemId, GetSystemId)
FORWARD(CIsoTrackNewLayoutAdapter, Text, GetVolumeSetId, GetVolumeSetId)

void CIsoTrackNewLayoutAdapter::Default29(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c,
                                          std::uint32_t* d, std::uint32_t* e, std::uint32_t* f,
                                          std::uint32_t* g, std::uint32_t* h) {
  for (std::uint32_t* p : {a, b, c, d, e, f, g, h})
    if (p) *p = 0;
}

// ---- older table over a newer track ----

CIsoTrackOldLayoutAdapter* CIsoTrackOldLayoutAdapter::Create(discapi::IsoTrack* track,
                                                             bool owning) {
  auto* adapter = new (std::nothrow) CIsoTrackOldLayoutAdapter();
  if (!adapter) return nullptr;
  adapter->m_pInner = track;
  adapter->m_bOwnsInner = owning ? 1 : 0;
  return adapter;
}

void CIsoTrackOldLayoutAdapter::Destroy() {
  if (m_bOwnsInner && m_pInner) m_pInner->Destroy();
  m_pInner = nullptr;
  delete this;
}

FORWARD(CIsoTrackOldLayoutAdapter, Text, GetName, GetName)
FORWARD(CIsoTrackOldLayoutAdapter, ItemPtr, GetRoot, GetRoot)
FORWARD(CIsoTrackOldLayoutAdapter, std::uint32_t, GetFlags, GetFlags)
FORWARD(CIsoTrackOldLayoutAdapter, Text, GetPublisher, GetPublisher)
FORWARD(CIsoTrackOldLayoutAdapter, int, UseJoliet, UseJoliet)
FORWARD(CIsoTrackOldLayoutAdapter, int, UseRockRidge, UseRockRidge)
FORWARD(CIsoTrackOldLayoutAdapter, Text, GetAbstract, GetAbstract)
FORWARD(CIsoTrackOldLayoutAdapter, Text, GetBibliographic, GetBibliographic)
FORWARD(CIsoTrackOldLayoutAdapter, Text, GetCopyright, GetCopyright)
FORWARD(CIsoTrackOldLayoutAdapter, Text, GetDataPreparer, GetDataPreparer)
FORWARD(CIsoTrackOldLayoutAdapter, Text, GetApplicationId, GetApplicationId)
FORWARD(CIsoTrackOldLayoutAdapter, Text, GetSystemId, GetSystemId)
FORWARD(CIsoTrackOldLayoutAdapter, Text, GetVolumeSetId, GetVolumeSetId)

#undef FORWARD

void DestroyIsoTrackObject(discapi::IsoTrack* track) {
  if (track) track->Destroy();
}
void DestroyIsoTrackObject(discapi::OldIsoTrack* track) {
  if (track) track->Destroy();
}

std::uint8_t* CopyIsoTrackArgsForOldApi(const void* record) {
  if (!record) return nullptr;
  auto* copy = new (std::nothrow) std::uint8_t[20];
  if (!copy) return nullptr;
  std::memcpy(copy, record, 20);
  std::memset(copy, 0, 4);
  return copy;
}
