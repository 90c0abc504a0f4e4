#include "core/app_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/system_config.h"
#include "resources/strings.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/testkit_msgbox.h"

namespace fs = std::filesystem;

namespace {

// Semaphore counts read without changing them: take all, then give them back.
int Count(w32::HANDLE h) {
  int n = 0;
  while (w32::WaitForSingleObject(h, 0) == w32::WAIT_OBJECT_0) ++n;
  if (n) w32::ReleaseSemaphore(h, n, nullptr);
  return n;
}
// The maximum: how many releases succeed from the current count.
int Room(w32::HANDLE h) {
  int n = 0;
  while (w32::ReleaseSemaphore(h, 1, nullptr)) ++n;
  for (int i = 0; i < n; ++i) w32::WaitForSingleObject(h, 0);
  return n;
}

class AppStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nvr_state_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    w32::fs::OverrideModuleFileName(w32::fs::ToWindowsPath((dir_ / "nvr.exe").string()));
    RegisterSystemStrings();
  }
  void TearDown() override {
    FreeSemaphore();
    FreeSystemBuffer();
    DeleteKernelObject();
    w32::fs::OverrideModuleFileName("");
    fs::remove_all(dir_);
  }
  void WriteKeyFile() {
    std::ofstream(dir_ / "CtrlFile.ini", std::ios::binary)
        << "[DEVICE NUMBER]\n1\n[DEVICE NAME]\nPTZ\n[POWER]\n0x01 0x57\n[EOF]\nEND\n";
  }
  fs::path dir_;
  w32::testkit::MessageBoxRecorder boxes_;
};

TEST_F(AppStateTest, CreationSetsInitialValuesAndLoadsKeyFile) {
  WriteKeyFile();
  std::memcpy(g_szSessionCookie, "stale", 5);
  ASSERT_EQ(InitKernelObject(), 1);
  CAppState* app = g_lpApp;
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->str_AppVersion, "1.0.5.7");
  EXPECT_NE(app->h_DetectServerEvent, 0u);
  EXPECT_EQ(w32::WaitForSingleObject(app->h_DetectServerEvent, 0), w32::WAIT_TIMEOUT);
  EXPECT_EQ(app->C_FrameTimer.PeriodMs(), 1u);
  EXPECT_EQ(g_szSessionCookie[0], 0);
  EXPECT_EQ(app->dw_CtrlRecordCount, 1u);
  EXPECT_EQ(GetDeviceKeyRecord(8), &app->p_CtrlRecords[0]);
  // Initial values that differ from zero, and a sample of those that are zero.
  EXPECT_EQ(app->b_HotPointState, 1);
  for (w32::WORD v : app->w_HotPointRect) EXPECT_EQ(v, 50);
  EXPECT_EQ(app->dw_LifeTime, -1);
  EXPECT_EQ(app->b_TurboRepeatStep, 5);
  EXPECT_EQ(app->b_FrameCodec, 4);
  EXPECT_EQ(app->h_Process_KernelMessageThread, 0u);
  EXPECT_EQ(app->h_KernelMailboxSemaphore, 0u);
  EXPECT_EQ(app->p_SocketBuffer, nullptr);
  EXPECT_EQ(app->f_Connected, 0);
  EXPECT_EQ(app->dw_CapabilityBits, 0u);
  EXPECT_TRUE(app->str_ProductID.IsEmpty());
  EXPECT_EQ(app->SysCfgBlocks.INF[20], 0);
  // The member objects as their constructors leave them.
  EXPECT_NE(app->C_AlarmRecord.m_lpFrameBuffer, nullptr);
  EXPECT_NE(app->C_UserRecord.m_lpFrameBuffer, nullptr);
  EXPECT_EQ(app->C_AlarmRecord.m_bInfoPending, 0xFF);
  EXPECT_EQ(app->C_SchRecord.m_bInfoPending, 0xFF);
  EXPECT_EQ(app->C_UserRecord.m_fNeedHeader, 1);
  EXPECT_EQ(app->C_AlarmRecord.m_hRecordFile, 0u);
  EXPECT_EQ(app->C_PreAlarmBuffer.m_wWriteIndex, 0);
  EXPECT_EQ(app->C_PreAlarmBuffer.m_pFrames, nullptr);
  EXPECT_EQ(sizeof(app->SysCfgBlocks), 24u + 196 + 12 + 440 + 104 + 68 + 68 + 36 + 36 + 12 + 24 +
                                           124 + 44 + 240 + 772 + 132 + 20 + 16);
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(AppStateTest, MissingKeyFileFailsButLeavesTheObject) {
  EXPECT_EQ(InitKernelObject(), 0);
  EXPECT_NE(g_lpApp, nullptr);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Open device control file is failed"});
}

TEST_F(AppStateTest, BuffersAndSemaphoresHaveTheirSizesAndCounts) {
  WriteKeyFile();
  ASSERT_EQ(InitKernelObject(), 1);
  CAppState* app = g_lpApp;
  ASSERT_EQ(AllocateSystemBuffer(), 1);
  EXPECT_EQ(app->w_SocketBufferCount, 2);
  EXPECT_EQ(app->w_ImageBufferCount, 1);
  for (w32::BYTE* p : {app->p_SocketBuffer, app->p_Mp4DecodeBuffer, app->p_ImageBuffer,
                       app->p_SocketDescriptors, app->p_DrawBuffer, app->p_CaptureBuffer}) {
    EXPECT_NE(p, nullptr);
  }
  // The sizes: the last byte of each block is writable (checked by the sanitizer build).
  app->p_SocketBuffer[204800 - 1] = 1;
  app->p_Mp4DecodeBuffer[1572864 - 1] = 1;
  app->p_ImageBuffer[1572864 - 1] = 1;
  app->p_SocketDescriptors[144 - 1] = 1;
  app->p_DrawBuffer[1572864 - 1] = 1;
  app->p_CaptureBuffer[1572864 - 1] = 1;
  EXPECT_NE(app->C_PreAlarmBuffer.m_pFrames, nullptr);
  EXPECT_NE(app->C_AlarmRecord.m_lpIndexTable, nullptr);
  EXPECT_NE(app->C_SchRecord.m_lpIndexTable, nullptr);

  for (int round = 0; round < 2; ++round) {  // start-up, then a rebuild
    app->w_SocketWriteIndex = app->w_SocketReadIndex = app->w_ImageWriteIndex = 1;
    ASSERT_EQ(InitialSemaphore(), 1);
    EXPECT_EQ(Count(app->h_FreeSocketBufferSemaphore), 1);
    EXPECT_EQ(Room(app->h_FreeSocketBufferSemaphore), 0);
    EXPECT_EQ(Count(app->h_FilledSocketBufferSemaphore), 0);
    EXPECT_EQ(Room(app->h_FilledSocketBufferSemaphore), 1);
    EXPECT_EQ(Count(app->h_FreeImageBufferSemaphore), 1);
    EXPECT_EQ(Room(app->h_FreeImageBufferSemaphore), 0);
    EXPECT_EQ(Count(app->h_FilledImageBufferSemaphore), 0);
    EXPECT_EQ(Room(app->h_FilledImageBufferSemaphore), 1);
    EXPECT_EQ(Count(app->h_CaptureSemaphore), 0);
    EXPECT_EQ(Room(app->h_CaptureSemaphore), 1);
    EXPECT_EQ(Count(app->C_AlarmRecord.m_hPoolFreeSemaphore), 1);
    EXPECT_EQ(Room(app->C_AlarmRecord.m_hPoolFreeSemaphore), 0);
    EXPECT_EQ(Count(app->C_UserRecord.m_hFrameReadySemaphore), 0);
    EXPECT_EQ(Room(app->C_UserRecord.m_hFrameReadySemaphore), 1);
    for (const CRecorderResources* r :
         {static_cast<const CRecorderResources*>(&app->C_AlarmRecord),
          static_cast<const CRecorderResources*>(&app->C_UserRecord)}) {
      EXPECT_NE(r->m_hStartEvent, 0u);
      EXPECT_EQ(w32::WaitForSingleObject(r->m_hStoppedEvent, 0), w32::WAIT_TIMEOUT);
    }
    // The schedule recorder has only the stop and stopped events.
    EXPECT_EQ(app->C_SchRecord.m_hStartEvent, 0u);
    EXPECT_NE(app->C_SchRecord.m_hStoppedEvent, 0u);
    EXPECT_EQ(app->w_SocketWriteIndex + app->w_SocketReadIndex + app->w_ImageWriteIndex, 0);
    // Tear-down as the image time-out does it.
    const w32::HANDLE old = app->h_FreeSocketBufferSemaphore;
    ASSERT_EQ(FreeSemaphore(), 1);
    EXPECT_EQ(app->h_FreeSocketBufferSemaphore, 0u);
    EXPECT_EQ(w32::WaitForSingleObject(old, 0), w32::WAIT_FAILED);
  }
}

TEST_F(AppStateTest, ReleasingTwiceIsHarmless) {
  WriteKeyFile();
  ASSERT_EQ(InitKernelObject(), 1);
  CAppState* app = g_lpApp;
  ASSERT_EQ(AllocateSystemBuffer(), 1);
  ASSERT_EQ(InitialSemaphore(), 1);
  app->p_DisplayBuffer = new w32::BYTE[16];
  g_SystemConfig.m_lpAlarmDBItem_Struct = new w32::BYTE[316];
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(FreeSystemBuffer(), 1);
    EXPECT_EQ(FreeSemaphore(), 1);
  }
  EXPECT_EQ(app->p_SocketBuffer, nullptr);
  EXPECT_EQ(app->p_DisplayBuffer, nullptr);
  EXPECT_EQ(app->C_PreAlarmBuffer.m_pFrames, nullptr);
  EXPECT_EQ(app->C_UserRecord.m_lpIndexTable, nullptr);
  EXPECT_EQ(g_SystemConfig.m_lpAlarmDBItem_Struct, nullptr);
  EXPECT_EQ(app->h_FilledImageBufferSemaphore, 0u);
  EXPECT_EQ(app->C_AlarmRecord.m_hFrameReadySemaphore, 0u);
}

TEST(SessionCookieTest, KeepsAtMostSixtyThreeBytesTerminated) {
  const std::string longId(100, 'C');
  SetSessionCookie(longId.data(), longId.size());
  EXPECT_EQ(std::string(GetSessionCookie()), std::string(63, 'C'));
  EXPECT_EQ(g_szSessionCookie[63], 0);
  SetSessionCookie("AB12", 4);
  EXPECT_STREQ(g_szSessionCookie, "AB12");
  SetSessionCookie(nullptr, 0);  // an empty identifier
  EXPECT_TRUE(GetSessionCookie().IsEmpty());
  SetSessionCookie("AB12", 4);
  ClearSessionCookie();
  EXPECT_TRUE(GetSessionCookie().IsEmpty());
}

}  // namespace
