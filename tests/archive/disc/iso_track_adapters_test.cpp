// The two ISO track adapters: slot mapping through the tables themselves,
// ownership, empty adapters and the default operations.
#include "archive/iso_track_adapters.h"

#include <gtest/gtest.h>

#include <cstring>

using discapi::IsoItem;
using discapi::IsoTrack;
using discapi::OldIsoTrack;

namespace {

// Texts name the operation that answered.
class NewTrack final : public CIsoTrackNewLayoutBase {
 public:
  explicit NewTrack(int* deleted) : deleted_(deleted) {}
  void Destroy() override {
    ++*deleted_;
    delete this;
  }
  const char* GetName() override { return "new1"; }
  const IsoItem* GetRoot() override { return nullptr; }
  std::uint32_t GetFlags() override { return 3; }
  const char* GetPublisher() override { return "new4"; }
  int UseJoliet() override { return 10; }
  int UseRockRidge() override { return 11; }
  const char* GetAbstract() override { return "new21"; }
  const char* GetBibliographic() override { return "new22"; }
  const char* GetCopyright() override { return "new23"; }
  const char* GetDataPreparer() override { return "new24"; }
  const char* GetApplicationId() override { return "new25"; }
  const char* GetSystemId() override { return "new26"; }
  const char* GetVolumeSetId() override { return "new27"; }
  int Default28() override { return 0; }
  void Default29(std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*,
                 std::uint32_t*, std::uint32_t*, std::uint32_t*) override {}

 private:
  ~NewTrack() = default;
  int* deleted_;
};

class OldTrack final : public CIsoTrackOldLayoutBase {
 public:
  explicit OldTrack(int* deleted) : deleted_(deleted) {}
  void Destroy() override {
    ++*deleted_;
    delete this;
  }
  const char* GetName() override { return "old1"; }
  const IsoItem* GetRoot() override { return nullptr; }
  std::uint32_t GetFlags() override { return 3; }
  const char* GetPublisher() override { return "old4"; }
  int UseJoliet() override { return 10; }
  int UseRockRidge() override { return 11; }
  const char* GetAbstract() override { return "old13"; }
  const char* GetBibliographic() override { return "old14"; }
  const char* GetCopyright() override { return "old15"; }
  const char* GetDataPreparer() override { return "old16"; }
  const char* GetApplicationId() override { return "old17"; }
  const char* GetSystemId() override { return "old18"; }
  const char* GetVolumeSetId() override { return "old19"; }

 private:
  ~OldTrack() = default;
  int* deleted_;
};

// Calls table entry `slot` of an object as a text operation without
// arguments, the way the library calls it.
const char* CallTextSlot(void* object, int slot) {
  using Fn = const char* (*)(void*);
  return reinterpret_cast<Fn*>(*static_cast<void***>(object))[slot](object);
}
void CallDestroySlot(void* object) {
  using Fn = void (*)(void*);
  reinterpret_cast<Fn*>(*static_cast<void***>(object))[0](object);
}

}  // namespace

TEST(IsoTrackAdapters, NewerTableForwardsOneToFourTenElevenAndTwentyOneOnToOlderThirteen) {
  int deleted = 0;
  auto* adapter = CIsoTrackNewLayoutAdapter::Create(new OldTrack(&deleted));
  ASSERT_NE(adapter, nullptr);
  void* object = static_cast<IsoTrack*>(adapter);
  EXPECT_STREQ(CallTextSlot(object, 1), "old1");
  EXPECT_STREQ(CallTextSlot(object, 4), "old4");
  for (int slot = 21; slot <= 27; ++slot)
    EXPECT_EQ(std::string(CallTextSlot(object, slot)), "old" + std::to_string(slot - 8)) << slot;
  EXPECT_EQ(adapter->UseJoliet(), 10);
  EXPECT_EQ(adapter->UseRockRidge(), 11);
  // Defaults of the newer table, never the wrapped track's.
  EXPECT_EQ(adapter->Default12(), 0);
  EXPECT_EQ(adapter->Default20(), 0);
  EXPECT_EQ(adapter->Default28(), 0);
  std::uint32_t v[8];
  std::memset(v, 0xFF, sizeof v);
  adapter->Default29(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
  for (std::uint32_t x : v) EXPECT_EQ(x, 0u);
  CallDestroySlot(object);  // owning: the wrapped track goes with it, once
  EXPECT_EQ(deleted, 1);
}

TEST(IsoTrackAdapters, OlderTableForwardsThirteenOnToNewerTwentyOne) {
  int deleted = 0;
  NewTrack* track = new NewTrack(&deleted);
  auto* adapter = CIsoTrackOldLayoutAdapter::Create(track, false);
  ASSERT_NE(adapter, nullptr);
  void* object = static_cast<OldIsoTrack*>(adapter);
  EXPECT_STREQ(CallTextSlot(object, 1), "new1");
  for (int slot = 13; slot <= 19; ++slot)
    EXPECT_EQ(std::string(CallTextSlot(object, slot)), "new" + std::to_string(slot + 8)) << slot;
  EXPECT_EQ(adapter->Default12(), 0);
  CallDestroySlot(object);  // not owning: the track lives on
  EXPECT_EQ(deleted, 0);
  auto* owning = CIsoTrackOldLayoutAdapter::Create(track, true);
  DestroyIsoTrackObject(static_cast<OldIsoTrack*>(owning));
  EXPECT_EQ(deleted, 1);
}

TEST(IsoTrackAdapters, EmptyAdapterAnswersDefaultsAndZeroAndDeletesNothing) {
  auto* adapter = CIsoTrackNewLayoutAdapter::Create(nullptr);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->GetName(), nullptr);
  EXPECT_EQ(adapter->GetRoot(), nullptr);
  EXPECT_EQ(adapter->GetAbstract(), nullptr);
  EXPECT_EQ(adapter->UseJoliet(), 0);
  EXPECT_EQ(adapter->Default5(), 0);
  DestroyIsoTrackObject(static_cast<IsoTrack*>(adapter));
  DestroyIsoTrackObject(static_cast<IsoTrack*>(nullptr));
  auto* old = CIsoTrackOldLayoutAdapter::Create(nullptr, true);
  EXPECT_EQ(old->GetVolumeSetId(), nullptr);
  DestroyIsoTrackObject(static_cast<OldIsoTrack*>(old));
}

TEST(IsoTrackAdapters, SlotNineOfBothBasesZeroesBothAndAnswersTheFirst) {
  int deleted = 0;
  auto* n = new NewTrack(&deleted);
  auto* o = new OldTrack(&deleted);
  std::uint32_t a = 7, b = 8;
  EXPECT_EQ(n->Default9(&a, &b), &a);
  EXPECT_EQ(a + b, 0u);
  a = 7, b = 8;
  EXPECT_EQ(o->Default9(&a, &b), &a);
  EXPECT_EQ(a + b, 0u);
  n->Destroy();
  o->Destroy();
}

TEST(IsoTrackAdapters, ArgumentCopyForOlderLibrariesClearsOnlyTheFirstField) {
  std::uint8_t record[20];
  for (int i = 0; i < 20; ++i) record[i] = std::uint8_t(i + 1);
  std::uint8_t* copy = CopyIsoTrackArgsForOldApi(record);
  ASSERT_NE(copy, nullptr);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(copy[i], i < 4 ? 0 : i + 1) << i;
    EXPECT_EQ(record[i], i + 1) << i;
  }
  delete[] copy;
  EXPECT_EQ(CopyIsoTrackArgsForOldApi(nullptr), nullptr);
}
