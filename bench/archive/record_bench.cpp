// The decode thread's cost of pooling a frame, with no recorder recording
// and with the manual recorder writing every frame to a record file (one
// write per frame, on a temporary drive).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "archive/user_record.h"
#include "core/app_state.h"
#include "w32/kernel.h"
#include "w32/testkit_fs.h"

namespace {

struct Live {
  w32::testkit::TempDrive drive;
  std::unique_ptr<CAppState> app = std::make_unique<CAppState>();
  Live() {
    g_lpApp = app.get();
    drive.Write("rec/.keep", "");
    app->C_SettingINI.m_strRecordPath = "C:\\rec";
    app->C_PreAlarmBuffer.AllocateBuffer();
    app->h_EndofGetJpegImageEvent = w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr);
    app->C_AlarmRecord.CreateResource();
    app->C_UserRecord.CreateResource();
    app->C_AlarmRecord.CreateThread(0);
    app->C_UserRecord.CreateThread(0);
  }
  ~Live() {
    app->C_UserRecord.StopRecord();
    w32::SetEvent(app->h_EndofGetJpegImageEvent);
    for (w32::HANDLE h : {app->C_AlarmRecord.m_hThread, app->C_UserRecord.m_hThread})
      w32::WaitForSingleObject(h, w32::INFINITE);
    app->C_AlarmRecord.ExitThread();
    app->C_UserRecord.ExitThread();
    w32::CloseHandle(app->h_EndofGetJpegImageEvent);
    g_lpApp = nullptr;
  }
};

void PoolFrames(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  const std::vector<w32::BYTE> frame(20000, 0x5A);  // a typical 704x240 JPEG
  Live live;
  if (recording) {
    CString folder = "C:\\rec";
    live.app->C_UserRecord.StartRecord(folder, 0);
  }
  w32::DWORD stamp = 0;
  for (auto _ : state) {
    live.app->C_PreAlarmBuffer.PutFrame(frame.data(), w32::DWORD(frame.size()), ++stamp, 0,
                                        {0, 704, 240});
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * std::int64_t(frame.size()));
}
BENCHMARK(PoolFrames)->Arg(0)->Arg(1)->ArgName("recording")->Iterations(2000)->UseRealTime();

}  // namespace
