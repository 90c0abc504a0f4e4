// Adapters between the two layouts of the disc-writing library's ISO track
// objects: libraries below 5.5.9.16 know a table of 20 operations, newer
// ones (and the client) one of 30. CIsoTrackNewLayoutAdapter shows the newer
// table over a track of an older library; CIsoTrackOldLayoutAdapter shows
// the older table over a track in the newer form. Both keep the order of
// discapi::IsoTrack and discapi::OldIsoTrack; operation 0 deletes.
#pragma once

#include <cstdint>

#include "w32/discapi.h"

// Default answers that both tables hold (operations 5 to 9 and 12).
template <class Table>
class CIsoTrackSharedDefaults : public Table {
 public:
  int Default5() override { return 0; }
  int Default6() override { return 0; }
  int Default7(void*) override { return 0; }
  int Default8() override { return 0; }
  // Clears both values it is given and returns the first.
  std::uint32_t* Default9(std::uint32_t* a, std::uint32_t* b) override {
    if (a) *a = 0;
    if (b) *b = 0;
    return a;
  }
  int Default12() override { return 0; }

 protected:
  ~CIsoTrackSharedDefaults() = default;
};

// Default answers of the newer table (operations 5 to 20).
class CIsoTrackNewLayoutBase : public CIsoTrackSharedDefaults<discapi::IsoTrack> {
 public:
  int Default13(void*) override { return 0; }
  int Default14() override { return 0; }
  int Default15() override { return 0; }
  int Default16() override { return 0; }
  int Default17() override { return 0; }
  int Default18() override { return 0; }
  int Default19() override { return 0; }
  int Default20() override { return 0; }

 protected:
  ~CIsoTrackNewLayoutBase() = default;
};

// Default answers of the older table (operations 5 to 12).
class CIsoTrackOldLayoutBase : public CIsoTrackSharedDefaults<discapi::OldIsoTrack> {
 protected:
  ~CIsoTrackOldLayoutBase() = default;
};

// What both adapters do: hold the wrapped track (`Inner`, the other layout)
// and pass it the operations both tables have, with the caller's arguments
// and its answer unchanged. An adapter that holds no track answers 0 (null
// for texts and items).
template <class LayoutBase, class Inner>
class CIsoTrackAdapter : public LayoutBase {
 public:
  const char* GetName() override { return m_pInner ? m_pInner->GetName() : nullptr; }
  const discapi::IsoItem* GetRoot() override { return m_pInner ? m_pInner->GetRoot() : nullptr; }
  std::uint32_t GetFlags() override { return m_pInner ? m_pInner->GetFlags() : 0; }
  const char* GetPublisher() override { return m_pInner ? m_pInner->GetPublisher() : nullptr; }
  int UseJoliet() override { return m_pInner ? m_pInner->UseJoliet() : 0; }
  int UseRockRidge() override { return m_pInner ? m_pInner->UseRockRidge() : 0; }
  const char* GetAbstract() override { return m_pInner ? m_pInner->GetAbstract() : nullptr; }
  const char* GetBibliographic() override {
    return m_pInner ? m_pInner->GetBibliographic() : nullptr;
  }
  const char* GetCopyright() override { return m_pInner ? m_pInner->GetCopyright() : nullptr; }
  const char* GetDataPreparer() override {
    return m_pInner ? m_pInner->GetDataPreparer() : nullptr;
  }
  const char* GetApplicationId() override {
    return m_pInner ? m_pInner->GetApplicationId() : nullptr;
  }
  const char* GetSystemId() override { return m_pInner ? m_pInner->GetSystemId() : nullptr; }
  const char* GetVolumeSetId() override { return m_pInner ? m_pInner->GetVolumeSetId() : nullptr; }

  Inner* m_pInner = nullptr;
  std::uint32_t m_bOwnsInner = 0;

 protected:
  ~CIsoTrackAdapter() = default;
  void Hold(Inner* track, bool owning) {
    m_pInner = track;
    m_bOwnsInner = owning ? 1 : 0;
  }
  // The first half of operation 0: the wrapped track is deleted through its
  // own operation 0 when the adapter owns it, and let go.
  void ReleaseInner() {
    if (m_bOwnsInner && m_pInner) m_pInner->Destroy();
    m_pInner = nullptr;
  }
};

// The newer table over an older track.
class CIsoTrackNewLayoutAdapter final
    : public CIsoTrackAdapter<CIsoTrackNewLayoutBase, discapi::OldIsoTrack> {
 public:
  // Owns the track; null when no memory is left. The track may be null.
  static CIsoTrackNewLayoutAdapter* Create(discapi::OldIsoTrack* track);

  void Destroy() override {
    ReleaseInner();
    delete this;
  }
  int Default28() override { return 0; }
  // Clears all eight values it is given.
  void Default29(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d,
                 std::uint32_t* e, std::uint32_t* f, std::uint32_t* g, std::uint32_t* h) override;

 private:
  CIsoTrackNewLayoutAdapter() = default;
  ~CIsoTrackNewLayoutAdapter() = default;
};

// The older table over a newer track.
class CIsoTrackOldLayoutAdapter final
    : public CIsoTrackAdapter<CIsoTrackOldLayoutBase, discapi::IsoTrack> {
 public:
  // Null when no memory is left.
  static CIsoTrackOldLayoutAdapter* Create(discapi::IsoTrack* track, bool owning);

  void Destroy() override {
    ReleaseInner();
    delete this;
  }

 private:
  CIsoTrackOldLayoutAdapter() = default;
  ~CIsoTrackOldLayoutAdapter() = default;
};

// Deletes a track object of either layout through its operation 0; null is
// ignored.
void DestroyIsoTrackObject(discapi::IsoTrack* track);
void DestroyIsoTrackObject(discapi::OldIsoTrack* track);

// A new 20-byte copy of the record with its first 32-bit field 0; null when
// no memory is left. The caller frees it with delete[].
std::uint8_t* CopyIsoTrackArgsForOldApi(const void* record);
