// Adapters between the two layouts of the disc-writing library's ISO track
// objects: libraries below 5.5.9.16 know a table of 20 operations, newer
// ones (and the client) one of 30. CIsoTrackNewLayoutAdapter shows the newer
// table over a track of an older library; CIsoTrackOldLayoutAdapter shows
// the older table over a track in the newer form. Both keep the order of
// discapi::IsoTrack and discapi::OldIsoTrack; operation 0 deletes.
#pragma once

#include <cstdint>

#include "w32/discapi.h"

// Default answers of the newer table (operations 5 to 20).
class CIsoTrackNewLayoutBase : public discapi::IsoTrack {
 public:
  int Default5() override { return 0; }
  int Default6() override { return 0; }
  int Default7(void*) override { return 0; }
  int Default8() override { return 0; }
  std::uint32_t* Default9(std::uint32_t* a, std::uint32_t* b) override;
  int Default12() override { return 0; }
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
class CIsoTrackOldLayoutBase : public discapi::OldIsoTrack {
 public:
  int Default5() override { return 0; }
  int Default6() override { return 0; }
  int Default7(void*) override { return 0; }
  int Default8() override { return 0; }
  std::uint32_t* Default9(std::uint32_t* a, std::uint32_t* b) override;
  int Default12() override { return 0; }

 protected:
  ~CIsoTrackOldLayoutBase() = default;
};

// The newer table over an older track. Forwarded operations of an adapter
// that holds no track answer 0 (null for texts and items).
class CIsoTrackNewLayoutAdapter final : public CIsoTrackNewLayoutBase {
 public:
  // Owns the track; null when no memory is left. The track may be null.
  static CIsoTrackNewLayoutAdapter* Create(discapi::OldIsoTrack* track);

  void Destroy() override;
  const char* GetName() override;
  const discapi::IsoItem* GetRoot() override;
  std::uint32_t GetFlags() override;
  const char* GetPublisher() override;
  int UseJoliet() override;
  int UseRockRidge() override;
  const char* GetAbstract() override;
  const char* GetBibliographic() override;
  const char* GetCopyright() override;
  const char* GetDataPreparer() override;
  const char* GetApplicationId() override;
  const char* GetSystemId() override;
  const char* GetVolumeSetId() override;
  int Default28() override { return 0; }
  void Default29(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d,
                 std::uint32_t* e, std::uint32_t* f, std::uint32_t* g, std::uint32_t* h) override;

  discapi::OldIsoTrack* m_pInner = nullptr;
  std::uint32_t m_bOwnsInner = 0;

 private:
  CIsoTrackNewLayoutAdapter() = default;
  ~CIsoTrackNewLayoutAdapter() = default;
};

// The older table over a newer track.
class CIsoTrackOldLayoutAdapter final : public CIsoTrackOldLayoutBase {
 public:
  // Null when no memory is left.
  static CIsoTrackOldLayoutAdapter* Create(discapi::IsoTrack* track, bool owning);

  void Destroy() override;
  const char* GetName() override;
  const discapi::IsoItem* GetRoot() override;
  std::uint32_t GetFlags() override;
  const char* GetPublisher() override;
  int UseJoliet() override;
  int UseRockRidge() override;
  const char* GetAbstract() override;
  const char* GetBibliographic() override;
  const char* GetCopyright() override;
  const char* GetDataPreparer() override;
  const char* GetApplicationId() override;
  const char* GetSystemId() override;
  const char* GetVolumeSetId() override;

  discapi::IsoTrack* m_pInner = nullptr;
  std::uint32_t m_bOwnsInner = 0;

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
