#include "liveview/control_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "resources/strings.h"

namespace {

class ControlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
  }
  void TearDown() override {
    g_lpApp = nullptr;
    SetRetrButtonUpdater(nullptr);
  }
  CAppState app_;
  CControlDevice& list_ = app_.C_ControlD;
};

// Two recorders, then two external units, then a third recorder.
void AddMixed(CControlDevice& list) {
  ASSERT_EQ(list.AddDevice(0, 0, 19, UNIT_KIND_DVR), 0);
  ASSERT_EQ(list.AddDevice(2400, 1, 11, UNIT_KIND_DVR), 0);
  ASSERT_EQ(list.AddDevice(2400, 7, 18, UNIT_KIND_EXTERNAL), 0);
  ASSERT_EQ(list.AddDevice(2400, 8, 11, UNIT_KIND_EXTERNAL), 0);
  ASSERT_EQ(list.AddDevice(2400, 2, 14, UNIT_KIND_DVR), 0);
}

TEST_F(ControlDeviceTest, AddsUpToThirtyUnitsAndMarksThemValid) {
  for (int i = 0; i < MAX_LINKED_UNITS; ++i) {
    ASSERT_EQ(list_.AddDevice(i, static_cast<w32::BYTE>(i), 3, UNIT_KIND_DVR), 0);
  }
  EXPECT_EQ(list_.AddDevice(99, 99, 9, UNIT_KIND_DVR), -1);
  EXPECT_EQ(list_.GetState().count, 30);
  EXPECT_EQ(g_LinkedUnits[29].bId, 29);
  EXPECT_EQ(g_LinkedUnits[29].wFlags, UNIT_VALID | UNIT_KIND_DVR);
  EXPECT_EQ(list_.GetState().current, 0);  // adding never changes the current unit
}

TEST_F(ControlDeviceTest, MakeCurrentByKindAndPosition) {
  AddMixed(list_);
  struct Case {
    w32::WORD mask;
    w32::BYTE n;
    int result;
    w32::BYTE type, id;
  };
  const std::vector<Case> cases = {
      {UNIT_KIND_DVR, 2, 0, 14, 2},      {UNIT_KIND_EXTERNAL, 1, 0, 11, 8},
      {UNIT_KIND_EXTERNAL, 0, 0, 18, 7}, {UNIT_KIND_DVR | UNIT_KIND_EXTERNAL, 3, 0, 11, 8},
      {UNIT_KIND_DVR, 3, -1, 11, 8},     {UNIT_KIND_EXTERNAL, 2, -1, 11, 8},
  };
  for (const Case& c : cases) {
    const auto before = list_.GetState();
    EXPECT_EQ(list_.MakeCurrent(c.mask, c.n), c.result) << int(c.mask) << "/" << int(c.n);
    EXPECT_EQ(list_.GetCurrentType(), c.type);
    EXPECT_EQ(list_.GetCurrentId(), c.id);
    if (c.result < 0) {
      const auto after = list_.GetState();
      EXPECT_EQ(after.current, before.current);
      EXPECT_EQ(after.previous, before.previous);
      EXPECT_EQ(after.lastDvr, before.lastDvr);
      EXPECT_EQ(after.lastExternal, before.lastExternal);
    }
  }
  EXPECT_EQ(list_.GetCurrentDvrId(), 2);
  EXPECT_EQ(list_.GetCurrentDvrType(), 14);
  EXPECT_EQ(list_.GetCurrentExternalId(), 8);
  EXPECT_EQ(list_.IsCurrentDvr(), 0);
  EXPECT_EQ(list_.GetCurrentIndexInKind(), 1);
}

TEST_F(ControlDeviceTest, SameUnitTwiceKeepsPrevious) {
  AddMixed(list_);
  ASSERT_EQ(list_.MakeCurrent(UNIT_KIND_DVR, 1), 0);
  ASSERT_EQ(list_.MakeCurrent(UNIT_KIND_EXTERNAL, 0), 0);
  EXPECT_EQ(list_.GetState().previous, 1);
  ASSERT_EQ(list_.MakeCurrent(UNIT_KIND_EXTERNAL, 0), 0);
  EXPECT_EQ(list_.GetState().previous, 1);
  EXPECT_EQ(list_.GetPreviousId(), 1);
}

TEST_F(ControlDeviceTest, KindLookupsAnswerZeroForMissingUnits) {
  AddMixed(list_);
  EXPECT_EQ(list_.GetDvrType(2), 14);
  EXPECT_EQ(list_.GetDvrType(3), 0);
  EXPECT_EQ(list_.GetExternalType(1), 11);
  EXPECT_EQ(list_.GetExternalType(2), 0);
  EXPECT_EQ(list_.SetExternalDevice(1, 25, 9), 1);
  EXPECT_EQ(list_.GetExternalType(1), 25);
  EXPECT_EQ(list_.SetExternalDevice(5, 25, 9), 1);  // none: nothing changes
  EXPECT_EQ(list_.HasZmxSeriesDvr(), 1);
}

TEST_F(ControlDeviceTest, RemoveExternalDevicesCompactsAndKeepsPosition) {
  AddMixed(list_);
  ASSERT_EQ(list_.MakeCurrent(UNIT_KIND_DVR, 2), 0);  // index 4, third recorder
  list_.RemoveExternalDevices();
  auto s = list_.GetState();
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.current, 2);
  EXPECT_EQ(s.lastDvr, 2);
  EXPECT_EQ(s.previous, 0);
  EXPECT_EQ(list_.GetCurrentType(), 14);
  EXPECT_EQ(g_LinkedUnits[3].wFlags, 0);

  // With an external unit current, the first unit becomes current.
  list_.Reset();
  AddMixed(list_);
  ASSERT_EQ(list_.MakeCurrent(UNIT_KIND_EXTERNAL, 1), 0);
  list_.RemoveExternalDevices();
  s = list_.GetState();
  EXPECT_EQ(s.current, 0);
  EXPECT_EQ(s.lastExternal, 0);
  EXPECT_EQ(list_.GetCurrentType(), 19);
}

TEST_F(ControlDeviceTest, EmptyListReadsAsTypeZeroIdZero) {
  EXPECT_EQ(list_.GetCurrentType(), 0);
  EXPECT_EQ(list_.GetCurrentId(), 0);
  EXPECT_EQ(list_.IsCurrentDvr(), 0);
  EXPECT_EQ(list_.HasZmxSeriesDvr(), 0);
}

std::vector<std::pair<int, std::string>> g_buttonCalls;
void RecordButton(int image, const char* tooltip) { g_buttonCalls.emplace_back(image, tooltip); }

TEST_F(ControlDeviceTest, RetrStateDrivesButtonAndAlarmRecordSetting) {
  g_buttonCalls.clear();
  SetRetrButtonUpdater(&RecordButton);
  CSettingINI& s = app_.C_SettingINI;
  s.m_bRETRAlarmRecord = 1;

  list_.SetRetrState(1);  // held 0: setting 0, button shows "enable" image
  EXPECT_EQ(s.m_bAlarmTriggerRecord, 0);
  ASSERT_EQ(g_buttonCalls.size(), 1u);
  EXPECT_EQ(g_buttonCalls[0], std::make_pair(1, std::string("R.E.T.R.(Enable)")));

  list_.SetRetrState(1);  // same state: no button change, setting from held state
  EXPECT_EQ(s.m_bAlarmTriggerRecord, 1);
  EXPECT_EQ(g_buttonCalls.size(), 1u);

  list_.SetRetrState(0);
  ASSERT_EQ(g_buttonCalls.size(), 2u);
  EXPECT_EQ(g_buttonCalls[1], std::make_pair(0, std::string("R.E.T.R.(Disable)")));
  EXPECT_EQ(list_.GetRetrState(), 0);

  list_.SetRetrState(3);
  list_.Reset();
  EXPECT_EQ(list_.GetRetrState(), 0);
}

}  // namespace
