// The live stream receiver: one connection per login, cut into frames.
#include <cstdio>
#include <cstring>

#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/process_threads.h"
#include "core/trace_log.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/live_threads.h"
#include "liveview/stream_cutter.h"
#include "w32/kernel.h"

using w32::BYTE;
using w32::DWORD;

volatile w32::LONG g_dwImageError = 0;
DWORD GetImageError() {
  return static_cast<DWORD>(w32::InterlockedCompareExchange(&g_dwImageError, 0, 0));
}

namespace {
volatile w32::LONG g_dwMalformedFrames = 0;

constexpr int kReceiveSeconds = 20;
constexpr int kWriteSeconds = 10;
constexpr DWORD kFreeBufferWaitMs = 10000;

void SetImageError(DWORD code) {
  w32::InterlockedExchange(&g_dwImageError, static_cast<w32::LONG>(code));
}

// Closes the stream socket on every way out, also when the thread is
// terminated while it waits.
struct StreamSocket {
  CBlockingSocket socket;
  ~StreamSocket() {
    socket.Close();
    socket.Cleanup();
  }
};

// The stream socket as the cutter's byte source.
class SocketSource : public StreamSource {
 public:
  explicit SocketSource(CBlockingSocket& socket) : socket_(socket) {}
  int Read(BYTE* into, int max) override {
    return socket_.Receive(reinterpret_cast<char*>(into), max, kReceiveSeconds);
  }

 private:
  CBlockingSocket& socket_;
};

}  // namespace

DWORD GetMalformedFrameCount() {
  return static_cast<DWORD>(w32::InterlockedCompareExchange(&g_dwMalformedFrames, 0, 0));
}

BYTE* SocketSlot(int index) {
  return g_lpApp->p_SocketBuffer + static_cast<std::size_t>(index) * SOCKET_BUFFER_SIZE;
}

SocketBufferDescriptor* SocketDescriptor(int index) {
  return reinterpret_cast<SocketBufferDescriptor*>(g_lpApp->p_SocketDescriptors +
                                                   index * SOCKET_DESCRIPTOR_SIZE);
}

int BuildLiveStreamRequest(char* buffer, int size, const char* cookie, const char* localAddress,
                           bool fake) {
  char query[128];
  std::snprintf(query, sizeof query, fake ? "Cookie=%s&Fake=1" : "Cookie=%s", cookie);
  const int n = std::snprintf(
      buffer, size,
      "GET /Getvideo.cgi?%s HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw/r/nAccept-Encoding: "
      "gzip, deflate\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET "
      "CLR 1.1.4322)\r\nHost: %s\r\nConnection: Keep-Alive\r\n\r\n",
      query, localAddress);
  return n < 0 ? 0 : (n < size ? n : size - 1);
}

DWORD Jpeg_TCP_Get_Image_Data_Thread(w32::LPVOID) {
  CAppState* app = g_lpApp;
  // The tear-down's end event also ends a receiver whose start never came
  // (a main window whose start failed), so it is not waited for.
  const w32::HANDLE start[2] = {app->h_StartToGetJpegImageEvent, app->h_EndofGetJpegImageEvent};
  if (w32::WaitForMultipleObjects(2, start, w32::FALSE, w32::INFINITE) != w32::WAIT_OBJECT_0)
    return 0;
  TraceLogWrite("Got start event");
  app->f_Connected = 1;
  w32::ResetEvent(app->h_NotifyGetJPEGImageThreadResetEvent);
  w32::ResetEvent(app->h_Process_Reply_TerminateEvent);
  w32::SetEvent(app->h_StartToShowImageEvent);
  w32::InterlockedExchange(&app->dw_StatStartTick, static_cast<w32::LONG>(w32::GetTickCount()));
  w32::InterlockedExchange(&app->dw_StatBytes, 0);
  w32::InterlockedExchange(&app->dw_StatFrames, 0);
  w32::InterlockedExchange(reinterpret_cast<volatile w32::LONG*>(&app->dw_FpsLastFrames), 0);

  auto endWithTimeout = [&](const char* trace) {
    PostKernelMessage(Get_Image_TimeOut_Message);
    TraceLogWrite(trace);
  };

  StreamSocket stream;
  CBlockingSocket& sock = stream.socket;
  try {
    CString server;
    w32::WORD port;
    {
      std::lock_guard<std::mutex> guard(SessionTextLock());
      server = app->C_SettingINI.m_strServerName;
      port = app->C_SettingINI.m_wWebPort;
    }
    sock.Create(w32::SOCK_STREAM);
    sock.Connect(CSocketAddress(server, port));
  } catch (CBlockingSocketException* e) {
    e->Delete();
    sock.Close();
    SetImageError(IMAGE_ERROR_CONNECT);
    app->f_Connected = app->f_SessionRunning = 0;
    endWithTimeout("sClient.Connect failed");
    return 0;
  }
  try {
    char request[512];
    CString local;
    {
      std::lock_guard<std::mutex> guard(SessionTextLock());
      local = g_strLocalAddress;
    }
    const int length =
        BuildLiveStreamRequest(request, sizeof request, GetSessionCookie(), local, false);
    sock.Write(request, length, kWriteSeconds);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    sock.Close();
    app->f_Connected = app->f_SessionRunning = 0;
    endWithTimeout("sClient.Write failed");
    return 0;
  }

  SocketSource source(sock);
  CStreamCutter cutter(source, app->f_NewFrameHeader != 0, app->C_RtphParser, SOCKET_BUFFER_SIZE);
  DWORD malformedSeen = 0;
  for (;;) {
    if (w32::WaitForSingleObject(app->h_NotifyGetJPEGImageThreadResetEvent, 0) ==
        w32::WAIT_OBJECT_0) {
      app->f_Connected = app->f_SessionRunning = 0;
      sock.Close();
      w32::SetEvent(app->h_FeedBackForNotifyResetEvent);
      return 0;
    }
    const w32::HANDLE waits[2] = {app->h_FreeSocketBufferSemaphore, app->h_EndofGetJpegImageEvent};
    const DWORD result = w32::WaitForMultipleObjects(2, waits, w32::FALSE, kFreeBufferWaitMs);
    if (result == w32::WAIT_OBJECT_0 + 1 &&
        w32::WaitForSingleObject(app->h_NotifyGetJPEGImageThreadResetEvent, 0) ==
            w32::WAIT_OBJECT_0) {
      // The live view is being ended on purpose (shut-down, disconnect, life
      // time): answered as a reset request, without asking for a new login
      // that would build the live view again behind the one ending it.
      app->f_Connected = app->f_SessionRunning = 0;
      sock.Close();
      w32::SetEvent(app->h_FeedBackForNotifyResetEvent);
      return 0;
    }
    if (result != w32::WAIT_OBJECT_0) {
      const char* trace = "dwResult == else Get_Image_TimeOut_Message";
      if (result == w32::WAIT_OBJECT_0 + 1) {
        SetImageError(IMAGE_ERROR_ENDED);
        trace = "dwResult == (WAIT_OBJECT_0 + 1) Get_Image_TimeOut_Message";
      } else if (result == w32::WAIT_TIMEOUT) {
        SetImageError(IMAGE_ERROR_NO_BUFFER);
        trace = "dwResult == WAIT_TIMEOUT Get_Image_TimeOut_Message";
      }
      sock.Close();
      app->f_Connected = app->f_SessionRunning = 0;
      endWithTimeout(trace);
      return 0;
    }
    if (!app->f_SessionRunning) app->f_SessionRunning = 1;
    // Read by the recorders' threads and the tests while it changes.
    if (!app->f_VideoActive) app->f_VideoActive = 1;
    const int index = app->w_SocketWriteIndex;
    int headerLength = 0;
    const CStreamCutter::Result cut =
        cutter.NextFrame(SocketSlot(index), SocketDescriptor(index), &headerLength);
    w32::InterlockedExchangeAdd(&g_dwMalformedFrames,
                                static_cast<w32::LONG>(cutter.Malformed() - malformedSeen));
    malformedSeen = cutter.Malformed();
    switch (cut) {
      case CStreamCutter::Result::kFrame:
        w32::InterlockedExchangeAdd(
            &app->dw_StatBytes,
            static_cast<w32::LONG>(headerLength + SocketDescriptor(index)->dwFrameSize));
        break;
      // A read error or time-out (-1), and the peer's close (0), while
      // looking for a header or while reading an image.
      case CStreamCutter::Result::kReadFailed:
        sock.Close();
        endWithTimeout(cutter.FailedInImage() ? "RtpRecvLength == SOCKET_ERROR"
                                              : "if (RtpRecvLength == SOCKET_ERROR)");
        return 0;
      case CStreamCutter::Result::kClosed:
        SetImageError(IMAGE_ERROR_NO_DATA);
        sock.Close();
        endWithTimeout(cutter.FailedInImage() ? "RtpRecvLength <= 0 2" : "iReceiveLength <= 0");
        return 0;
    }
    app->w_SocketWriteIndex =
        static_cast<w32::WORD>(index + 1 < app->w_SocketBufferCount ? index + 1 : 0);
    w32::ReleaseSemaphore(app->h_FilledSocketBufferSemaphore, 1, nullptr);
  }
}
