// The shared application state: allocation, system buffers and semaphores.
#include "core/app_state.h"

#include <cstring>
#include <new>

#include "archive/system_config.h"
#include "w32/kernel.h"

using w32::BYTE;
using w32::HANDLE;

// The binary device information keeps its packed record's 48-byte size.
static_assert(sizeof(DeviceInfo) == 48);

CAppState* g_lpApp = nullptr;
char g_szSessionCookie[SESSION_COOKIE_SIZE] = {};

CAppState::CAppState() { C_SettingINI.AttachTurboRepeatStep(&b_TurboRepeatStep); }

CAppState::~CAppState() {
  // The key records normally go with the process clean-up; whatever is still
  // held when the state goes is freed with it, and no device type keeps a
  // link into them.
  FreeCtrlRecords(p_CtrlRecords, dw_CtrlRecordCount);
}

namespace {

void AllocateBlock(BYTE*& p, std::size_t size, bool& ok) {
  if (!p) p = new (std::nothrow) BYTE[size]();
  ok = ok && p != nullptr;
}

void FreeBlock(BYTE*& p) {
  delete[] p;
  p = nullptr;
}

void CloseAndClear(HANDLE& h) {
  if (h) {
    w32::CloseHandle(h);
    h = 0;
  }
}

}  // namespace

int InitKernelObject() {
  CAppState* app = new (std::nothrow) CAppState;
  if (!app) return 0;
  g_lpApp = app;
  app->h_DetectServerEvent = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
  app->C_FrameTimer.Init();
  app->dw_CtrlRecordCount = 0;
  app->p_CtrlRecords = nullptr;
  const int loaded = LoadCtrlFile();
  LinkCtrlFileProtocols();
  ClearSessionCookie();
  return loaded;
}

void DeleteKernelObject() {
  delete g_lpApp;
  g_lpApp = nullptr;
}

int AllocateSystemBuffer() {
  CAppState* app = g_lpApp;
  bool ok = true;
  AllocateBlock(app->p_SocketBuffer, SOCKET_BUFFER_BLOCK, ok);
  AllocateBlock(app->p_Mp4DecodeBuffer, IMAGE_BUFFER_SIZE, ok);
  AllocateBlock(app->p_ImageBuffer, IMAGE_BUFFER_SIZE, ok);
  AllocateBlock(app->p_SocketDescriptors, SOCKET_DESCRIPTOR_BLOCK, ok);
  ok = app->C_PreAlarmBuffer.AllocateBuffer() && ok;
  ok = app->C_AlarmRecord.AllocateBuffer() && ok;
  ok = app->C_UserRecord.AllocateBuffer() && ok;
  ok = app->C_SchRecord.AllocateBuffer() && ok;
  AllocateBlock(app->p_DrawBuffer, IMAGE_BUFFER_SIZE, ok);
  AllocateBlock(app->p_CaptureBuffer, IMAGE_BUFFER_SIZE, ok);
  if (!ok) return 0;
  app->w_SocketBufferCount = 2;
  app->w_ImageBufferCount = 1;
  app->w_SocketWriteIndex = app->w_SocketReadIndex = 0;
  app->w_IxtalMp4DecodeIndex = app->w_ImageWriteIndex = 0;
  return 1;
}

int FreeSystemBuffer() {
  CAppState* app = g_lpApp;
  if (!app) return 1;
  FreeBlock(app->p_Mp4DecodeBuffer);
  FreeBlock(app->p_ImageBuffer);
  FreeBlock(app->p_DisplayBuffer);
  FreeBlock(app->p_SocketBuffer);
  FreeBlock(app->p_SocketDescriptors);
  FreeBlock(app->p_CaptureBuffer);
  app->C_PreAlarmBuffer.FreeBuffer();
  app->C_AlarmRecord.FreeBuffer();
  app->C_UserRecord.FreeBuffer();
  app->C_SchRecord.FreeBuffer();
  g_SystemConfig.AlarmDB_FreeBuffer();
  FreeBlock(app->p_DrawBuffer);
  return 1;
}

int InitialSemaphore() {
  CAppState* app = g_lpApp;
  FreeSemaphore();  // never leave earlier objects behind
  const w32::LONG n = app->w_SocketBufferCount;
  const w32::LONG m = app->w_ImageBufferCount;
  // One socket buffer stays outside the free semaphore, so the receive thread
  // fills one while the decode thread works on the other.
  app->h_FreeSocketBufferSemaphore = w32::CreateSemaphore(nullptr, n - 1, n - 1, nullptr);
  app->h_FilledSocketBufferSemaphore = w32::CreateSemaphore(nullptr, 0, n - 1, nullptr);
  app->h_FreeImageBufferSemaphore = w32::CreateSemaphore(nullptr, m, m, nullptr);
  w32::InterlockedExchange(&app->f_ShowSlotHeld, 0);  // the new slots are all free
  app->h_FilledImageBufferSemaphore = w32::CreateSemaphore(nullptr, 0, m, nullptr);
  app->h_CaptureSemaphore = w32::CreateSemaphore(nullptr, 0, 1, nullptr);
  app->C_AlarmRecord.CreateResource();
  app->C_UserRecord.CreateResource();
  app->C_SchRecord.CreateResource();
  app->w_SocketWriteIndex = app->w_SocketReadIndex = 0;
  app->w_IxtalMp4DecodeIndex = app->w_ImageWriteIndex = 0;
  return 1;
}

int FreeSemaphore() {
  CAppState* app = g_lpApp;
  if (!app) return 1;
  CloseAndClear(app->h_FreeSocketBufferSemaphore);
  CloseAndClear(app->h_FilledSocketBufferSemaphore);
  CloseAndClear(app->h_FreeImageBufferSemaphore);
  CloseAndClear(app->h_FilledImageBufferSemaphore);
  CloseAndClear(app->h_CaptureSemaphore);
  // A recorder thread of an earlier build that was never torn down still
  // waits on the recorder's semaphores and events: it ends before they go.
  app->C_AlarmRecord.ExitThread();
  app->C_UserRecord.ExitThread();
  app->C_AlarmRecord.FreeResource();
  app->C_UserRecord.FreeResource();
  app->C_SchRecord.FreeResource();
  return 1;
}

std::mutex& SessionTextLock() {
  static std::mutex lock;
  return lock;
}

CString GetSessionCookie() {
  std::lock_guard<std::mutex> guard(SessionTextLock());
  return CString(g_szSessionCookie);
}

void SetSessionCookie(const char* value, std::size_t n) {
  std::lock_guard<std::mutex> guard(SessionTextLock());
  std::memset(g_szSessionCookie, 0, sizeof(g_szSessionCookie));
  if (n > SESSION_COOKIE_SIZE - 1) n = SESSION_COOKIE_SIZE - 1;
  if (n) std::memcpy(g_szSessionCookie, value, n);
}

void ClearSessionCookie() {
  std::lock_guard<std::mutex> guard(SessionTextLock());
  std::memset(g_szSessionCookie, 0, sizeof(g_szSessionCookie));
}
