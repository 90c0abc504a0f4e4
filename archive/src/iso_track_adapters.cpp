#include "archive/iso_track_adapters.h"

#include <cstring>
#include <initializer_list>
#include <new>

CIsoTrackNewLayoutAdapter* CIsoTrackNewLayoutAdapter::Create(discapi::OldIsoTrack* track) {
  auto* adapter = new (std::nothrow) CIsoTrackNewLayoutAdapter();
  if (adapter) adapter->Hold(track, true);
  return adapter;
}

void CIsoTrackNewLayoutAdapter::Default29(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c,
                                          std::uint32_t* d, std::uint32_t* e, std::uint32_t* f,
                                          std::uint32_t* g, std::uint32_t* h) {
  for (std::uint32_t* p : {a, b, c, d, e, f, g, h})
    if (p) *p = 0;
}

CIsoTrackOldLayoutAdapter* CIsoTrackOldLayoutAdapter::Create(discapi::IsoTrack* track,
                                                             bool owning) {
  auto* adapter = new (std::nothrow) CIsoTrackOldLayoutAdapter();
  if (adapter) adapter->Hold(track, owning);
  return adapter;
}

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
