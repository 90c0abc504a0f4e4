// The main window's connection handling: CONNECT/DISCONNECT and the
// re-login thread's status codes, the alarm sound, RECORD, SNAPSHOT and
// SYSTEM CONFIG, the messages worker threads post for the controls, and the
// two ways the window ends (orderly destruction, or the window manager's
// close request).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "archive/network_backup.h"
#include "archive/system_config.h"
#include "config/system_sheet.h"
#include "core/app_state.h"
#include "core/process_threads.h"
#include "core/text_helpers.h"
#include "core/utilities.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/user.h"

namespace {

constexpr w32::UINT IDS_CONNECT_FIRST = 4085;  // "You should connect the video server first"
constexpr w32::UINT IDS_RECORD_FILE_FAILED = 4018;
constexpr w32::UINT IDS_LOAD_AUDIO_FAILED = 4096;  // "Load alarm audio file is failed"
constexpr w32::DWORD kReloginStack = 512;
constexpr char kSettingsNotSavedText[] = "Setting.ini could not be saved!!";

void CloseAndClear(w32::HANDLE& h) {
  if (h) {
    w32::CloseHandle(h);
    h = 0;
  }
}

// The window the recorders report to: the last main window started. The
// recorders' threads read it while a window's thread sets it.
std::atomic<w32::HWND> g_RecorderReportWindow{0};

// Waits until every recording asked to stop (alarm, manual, schedule) has
// finished its file, however long a slow disk takes over the index and
// header, up to CRecorderResources::kEndWaitMs. The files still unfinished
// then.
std::vector<CString> WaitForTheRecordingsToFinish(CAppState& app) {
  const std::uint64_t deadline = w32::clock::NowMs() + CRecorderResources::kEndWaitMs;
  std::vector<CString> unfinished;
  for (const CString& left :
       {app.C_AlarmRecord.FinishForEnd(deadline), app.C_UserRecord.FinishForEnd(deadline),
        app.C_SchRecord.FinishForEnd(deadline)})
    if (!left.IsEmpty()) unfinished.push_back(left);
  return unfinished;
}

// The end of the session: every open recording finishes its file, all asked
// at once, and is waited for; a file still unfinished then is named on
// standard error. True when every file was finished.
bool FinishRecordingsAtTheEnd(CAppState& app) {
  app.C_AlarmRecord.StopForEnd();
  app.C_UserRecord.StopForEnd();
  app.C_SchRecord.StopForEnd();
  const std::vector<CString> unfinished = WaitForTheRecordingsToFinish(app);
  for (const CString& left : unfinished)
    std::fprintf(stderr, "recording: \"%s\" is not finished: its disk took longer than %u s\n",
                 w32::fs::ResolvePath(left.GetString()).c_str(),
                 unsigned(CRecorderResources::kEndWaitMs / 1000));
  return unfinished.empty();
}

const LayoutRow& Row() {
  const int index = g_lpApp ? g_lpApp->w_LayoutIndex.load() : 0;
  return LayoutTable[index >= 0 && index < kLayoutRowCount ? index : 0];
}

}  // namespace

int RetrButtonImage(w32::BYTE heldState) { return heldState ? 0 : 1; }

void CVelmoranDlg::StopReloginThread() {
  // The layer ends a thread at its next blocking call (its socket waits
  // among them) and joins it; nothing is cut off in the middle of a call.
  if (g_lpApp) StopThreadWithin(g_lpApp->h_ReLoginThread, 30);
}

void CVelmoranDlg::StopSoundThread() {
  CAppState* app = g_lpApp;
  if (!app || !app->h_PlayAudioWavThread) return;
  // The alarm sound's own stop: the stop event, the wait, the device reset
  // and closed; then the handle goes.
  app->C_AlarmWave.StopPlayback();
  StopThreadWithin(app->h_PlayAudioWavThread, 10);
}

w32::LRESULT CVelmoranDlg::OnShowStatusMessage(w32::WPARAM wParam, w32::LPARAM lParam) {
  return OnShowStatus(wParam, lParam);
}

w32::LRESULT CVelmoranDlg::OnShowStatus(w32::WPARAM wParam, w32::LPARAM lParam) {
  CAppState* app = g_lpApp;
  switch (lParam) {
    case 0: {
      CString text = "ESCAPED TIME:  ";
      text += FormatTwoDigits(static_cast<int>(wParam / 60));
      text += ":";
      text += FormatTwoDigits(static_cast<int>(wParam % 60));
      SetStatusText(text);
      break;
    }
    case 1:
      SetStatusText("Start login");
      break;
    case 2:
      SetStatusText("Server is too busy!! Try later !!");
      break;
    case 3:
      SetStatusText("Login process is failed,wait a moment !!");
      break;
    case 5:
      if (app) app->C_FunctionButtonGroup.SetButtonPressed(CFunctionButtonGroup::kLinkButton, 0);
      break;
    case 6:
      if (app) app->C_FunctionButtonGroup.SetButtonPressed(CFunctionButtonGroup::kLinkButton, 1);
      break;
    case 7:
      SetStatusText("System relogin too many user.Wait for 40 sec!!\nApplication will try again.");
      break;
    case 8:
      if (!m_bFullScreen && app) {
        app->f_StatusRepaint = 1;
        const auto& w = Row().w;
        const w32::RECT status{w[16], w[17], w[18], w[19]};
        if (m_hWnd) InvalidateRect(&status, w32::TRUE);
      }
      break;
    default:  // 4 and the others: nothing
      break;
  }
  return 0;
}

void CVelmoranDlg::OnLogin() {
  CAppState* app = g_lpApp;
  if (!app) return;
  if (!app->f_Connected) {
    StopReloginThread();
    app->h_ReLoginThread =
        w32::CreateThread(nullptr, kReloginStack, ReLoginThread, this, 0, &app->dw_ReLoginThreadId);
    if (!app->h_ReLoginThread) return;
    SetStatusText("CONNECT!!");
    app->C_FunctionButtonGroup.SetButtonPressed(CFunctionButtonGroup::kLinkButton, 0);
    return;
  }
  if (app->f_SheetOpen) {
    delete app->p_SystemSheet;
    app->p_SystemSheet = nullptr;
    w32::InterlockedExchange(reinterpret_cast<volatile w32::LONG*>(&app->f_SheetOpen), 0);
  }
  app->C_FunctionButtonGroup.SetButtonPressed(CFunctionButtonGroup::kLinkButton, 1);
  SetStatusText("DISCONNECT!!");
  StopReloginThread();
  if (app->f_SessionRunning) {
    if (app->h_NotifyGetJPEGImageThreadResetEvent) {
      w32::SetEvent(app->h_NotifyGetJPEGImageThreadResetEvent);
      if (app->h_FeedBackForNotifyResetEvent)
        w32::WaitForSingleObject(app->h_FeedBackForNotifyResetEvent, 5000);
    }
    if (app->h_Process_Notify_TerminateEvent) {
      w32::SetEvent(app->h_Process_Notify_TerminateEvent);
      if (app->h_Process_Reply_TerminateEvent)
        w32::WaitForSingleObject(app->h_Process_Reply_TerminateEvent, 10000);
    }
  }
  app->f_Connected = 0;
  ClearStatusTexts();
}

void CVelmoranDlg::OnAvSwitch() {}

w32::LRESULT CVelmoranDlg::OnPlayAlarmAudioMessage(w32::WPARAM wParam, w32::LPARAM lParam) {
  return OnPlayAlarmAudio(wParam, lParam);
}

w32::LRESULT CVelmoranDlg::OnPlayAlarmAudio(w32::WPARAM, w32::LPARAM lParam) {
  CAppState* app = g_lpApp;
  if (!app) return 0;
  if (lParam == 2) {
    // The alarm is over: the next one may sound again.
    m_bAlarmAudioRequested = 0;
    if (app->f_AlarmAudioPlaying) {
      if (app->h_AudioStopEvent) w32::SetEvent(app->h_AudioStopEvent);
      app->f_AlarmAudioPlaying = 0;
    }
    StopSoundThread();
    return 0;
  }
  if (m_bAlarmAudioRequested) return 0;  // one sound per alarm
  // The receive thread asks again with every frame of the alarm: a sound
  // that cannot be loaded is said once for the alarm (it is tried again only
  // once the alarm is over), and a request that the box's own message loop
  // takes meanwhile, also one of a new alarm, is answered by the box already
  // up, so boxes never pile up inside each other.
  m_bAlarmAudioRequested = 1;
  if (m_bAlarmAudioBoxUp) return 0;
  if (app->h_AudioStopEvent) w32::SetEvent(app->h_AudioStopEvent);
  // Loading stops a playback still running before it replaces the clip.
  if (!app->C_AlarmWave.LoadWaveFile(app->C_SettingINI.m_strTriggerWavPath)) {
    m_bAlarmAudioBoxUp = true;
    AfxMessageBox(IDS_LOAD_AUDIO_FAILED);
    m_bAlarmAudioBoxUp = false;
    return 0;
  }
  StopSoundThread();
  CloseAndClear(app->h_AudioBufferDoneEvent);
  CloseAndClear(app->h_AudioStopEvent);
  app->h_AudioBufferDoneEvent = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
  app->h_AudioStopEvent = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
  if (AlarmWaveBlock* block = app->C_AlarmWave.Block())
    block->hBufferDoneEvent = app->h_AudioBufferDoneEvent;
  app->h_PlayAudioWavThread = w32::CreateThread(nullptr, 512, PlayAudioWavThread, nullptr, 0,
                                                &app->dw_PlayAudioWavThreadId);
  if (!app->h_PlayAudioWavThread) {
    m_bAlarmAudioRequested = 0;
    return -1;
  }
  app->f_AlarmAudioPlaying = 1;
  return 0;
}

w32::LRESULT CVelmoranDlg::OnShowRecording(w32::WPARAM, w32::LPARAM) {
  if (CVtxButton* b = GroupButton(IDC_RECORD)) b->SetImageIndex(1);
  return 0;
}

w32::LRESULT CVelmoranDlg::OnReconnect(w32::WPARAM, w32::LPARAM) {
  w32::Sleep(w32::GetTickCount() % 2000);
  OnLogin();
  OnLogin();
  return 0;
}

w32::LRESULT CVelmoranDlg::OnNothing(w32::WPARAM, w32::LPARAM) { return 0; }

w32::LRESULT CVelmoranDlg::OnCloseRequest(w32::WPARAM, w32::LPARAM) {
  OnCloseButton();
  return 0;
}

void CVelmoranDlg::InstallRecorderHooks() {
  // The recorders run on threads of their own: their reports are posted to
  // this window and acted on here.
  g_RecorderReportWindow.store(m_hWnd);
  CRecorderResources::s_pfnRecordingEnded.store([](int recorder, bool writeFailed) {
    PostWindowMessage(g_RecorderReportWindow.load(), WM_RECORDINGENDED, w32::WPARAM(recorder),
                      writeFailed ? 1 : 0);
  });
  CAlarmRecord::s_pfnClearAlarmText.store(
      [] { PostWindowMessage(g_RecorderReportWindow.load(), WM_CLEARALARMTEXT, 0, 0); });
  CAlarmRecord::s_pfnAlarmListFailed.store([](int result) {
    PostWindowMessage(g_RecorderReportWindow.load(), WM_ALARMLISTFAILED,
                      w32::WPARAM(w32::INT_PTR(result)), 0);
  });
  CAlarmRecord::s_pfnAlarmNotRecorded.store(
      [] { PostWindowMessage(g_RecorderReportWindow.load(), WM_ALARMNOTRECORDED, 0, 0); });
}

w32::LRESULT CVelmoranDlg::OnRecordingEnded(w32::WPARAM recorder, w32::LPARAM writeFailed) {
  if (writeFailed) SetFailureText(CRecorderResources::kWriteFailedText);
  if (recorder == CRecorderResources::kManualRecorder) ShowRecordButtonState();
  return 0;
}

w32::LRESULT CVelmoranDlg::OnAlarmListFailed(w32::WPARAM result, w32::LPARAM) {
  SetFailureText(int(w32::INT_PTR(result)) == kAlarmDbUnreadable ? kAlarmDbReadFailedText
                                                                 : kAlarmDbWriteFailedText);
  return 0;
}

w32::LRESULT CVelmoranDlg::OnAlarmNotRecorded(w32::WPARAM, w32::LPARAM) {
  SetFailureText(CAlarmRecord::kNotRecordedText);
  return 0;
}

w32::LRESULT CVelmoranDlg::OnClearAlarmText(w32::WPARAM, w32::LPARAM) {
  SetAlarmText(CString());
  return 0;
}

void CVelmoranDlg::ShowRecordButtonState() {
  ShowRecordButton(g_lpApp && g_lpApp->C_UserRecord.RecordFileOpen());
}

void CVelmoranDlg::ShowRecordButton(bool recording) {
  CVtxButton* button = GroupButton(IDC_RECORD);
  if (!button) return;
  char idleText[50], recordingText[50];
  LoadToggleCaptions(IDC_RECORD, idleText, recordingText);
  button->SetImageIndex(recording ? 1 : 0);
  UpdateTooltip(button, recording ? recordingText : idleText);
}

void CVelmoranDlg::OnRecord() {
  CAppState* app = g_lpApp;
  if (!app) return;
  if (!app->f_VideoActive) {
    AfxMessageBox(IDS_CONNECT_FIRST);
    return;
  }
  CUserRecord& recorder = app->C_UserRecord;
  if (!recorder.RecordFileOpen()) {
    // "Record Path" is shared with the recorders' threads: completed under
    // its lock, the recorder gets a copy.
    CString folder = app->C_SettingINI.CompleteRecordPath();
    if (!recorder.StartRecord(folder, 0)) {
      AfxMessageBox(IDS_RECORD_FILE_FAILED);
      return;
    }
    ShowRecordButton(true);
  } else {
    // Idle at once; a recording that takes longer to close reports its end.
    ShowRecordButton(false);
    recorder.StopRecord();
  }
}

void CVelmoranDlg::OnSnapshoot() {
  CAppState* app = g_lpApp;
  if (!app) return;
  if (!app->f_VideoActive) {
    AfxMessageBox(IDS_CONNECT_FIRST);
    return;
  }
  app->f_SnapshotRequest = 1;
}

void CVelmoranDlg::OnSystemConfig() { OpenSystemSheet(this); }

w32::BOOL CVelmoranDlg::ShowPtzControlOff() {
  if (CWnd* ptz = GetDlgItem(IDC_PTZ_CONTROL)) {
    PostMessage(WM_BUTTONIMAGE, IDC_PTZ_CONTROL, 0);
    return ptz != nullptr;
  }
  return w32::FALSE;
}

w32::LRESULT CVelmoranDlg::OnButtonImage(w32::WPARAM wParam, w32::LPARAM lParam) {
  const int id = static_cast<int>(wParam);
  if (CVtxButton* b = GroupButton(id)) {
    b->SetImageIndex(static_cast<int>(lParam));
    return 0;
  }
  for (CVtxButton& b : m_ModelButtons)
    if (b.m_hWnd && b.GetDlgCtrlID() == id) b.SetImageIndex(static_cast<int>(lParam));
  return 0;
}

w32::LRESULT CVelmoranDlg::OnReloginDone(w32::WPARAM, w32::LPARAM) {
  UpdateControlButtons();
  ApplyLayout();
  InvalidateAll();
  return 0;
}

w32::LRESULT CVelmoranDlg::OnRetrStateChanged(w32::WPARAM, w32::LPARAM lParam) {
  char enable[50], disable[50];
  LoadToggleCaptions(IDC_RETR, enable, disable);
  const int image = RetrButtonImage(static_cast<w32::BYTE>(lParam));
  for (CVtxButton& b : m_ModelButtons)
    if (b.m_hWnd && b.GetDlgCtrlID() == IDC_RETR) {
      b.SetImageIndex(image);
      UpdateTooltip(&b, image == 0 ? disable : enable);
    }
  return 0;
}

w32::LRESULT CVelmoranDlg::OnChannelRequestFailed(w32::WPARAM wParam, w32::LPARAM) {
  AfxMessageBox(static_cast<w32::UINT>(wParam));
  if (g_lpApp) g_lpApp->C_ChannelBar.FailureBoxClosed();
  return 0;
}

w32::LRESULT CVelmoranDlg::OnChannelChanged(w32::WPARAM wParam, w32::LPARAM) {
  CAppState* app = g_lpApp;
  if (!app) return 0;
  const int channel = static_cast<int>(wParam);
  CChannelBar& bar = app->C_ChannelBar;
  for (int i = 0; i < bar.m_bCount && i < 19; ++i) {
    const int row = IsModel652M() ? i + 1 : i;
    if (m_ChannelButtons[i].m_hWnd) m_ChannelButtons[i].SetImageIndex(row == channel ? 0 : 1);
  }
  UpdateControlButtons();
  return 0;
}

w32::LRESULT CVelmoranDlg::OnSizeClassChanged(w32::WPARAM wParam, w32::LPARAM) {
  CAppState* app = g_lpApp;
  if (!app) return 0;
  if (IsModel626MFamily()) app->C_ChannelBar.LayoutButtons();
  UpdateControlButtons();
  // Only the four picture sizes of the layout rows re-skin the window (the
  // single-camera unit only its two); the quarter sizes keep the layout and
  // the skin they have.
  const bool singleCamera = IsModel830T();
  switch (wParam) {
    case 0:
      ApplySkinNtscVga();
      break;
    case 1:
      ApplySkinNtscQvga();
      break;
    case 2:
      if (!singleCamera) ApplySkinPalVga();
      break;
    case 3:
      if (!singleCamera) ApplySkinPalQvga();
      break;
    default:
      break;
  }
  return 0;
}

w32::BOOL CVelmoranDlg::DestroyWindow() {
  if (m_bClosing) return w32::FALSE;  // the close is asking the operator
  CAppState* app = g_lpApp;
  if (app) {
    app->C_AlarmRecord.ExitRecord();
    app->C_UserRecord.StopRecord();
    app->C_SchRecord.StopRecord();
    // A stop waits only briefly: on a slow disk the files are still being
    // finished then, and the tear-down would end the threads in the middle.
    WaitForTheRecordingsToFinish(*app);
    StopSoundThread();
    if (!ExitLoginResource()) return w32::FALSE;
    if (!ExitProcessResource()) return w32::FALSE;
    if (!app->C_SettingINI.SaveSetting() && m_hWnd) {
      // Said on standard error too. The operator learns that the settings
      // are lost from a box over the window, answered before it goes.
      SetStatusText(kSettingsNotSavedText);
      UpdateWindow();
      m_bClosing = true;
      MessageBox(kSettingsNotSavedText);
      m_bClosing = false;
    }
    if (app->h_EndofShowImageEvent) w32::SetEvent(app->h_EndofShowImageEvent);
    w32::Sleep(100);
  }
  DetachFromState();
  return CDialog::DestroyWindow();
}

void CVelmoranDlg::OnClose() {
  // A close request of the window manager ends the process at once without
  // saving "Setting.ini"; the open recordings are finished first, so none
  // loses its tail or its index, and a backup download under way is stopped
  // as its Cancel stops it, so its partial file does not stay to pass for a
  // whole download. A recording that could not be finished is a failure.
  const bool finished = !g_lpApp || FinishRecordingsAtTheEnd(*g_lpApp);
  EndBackupDownload();
  std::fflush(nullptr);
  std::_Exit(finished ? 0 : 1);
}
