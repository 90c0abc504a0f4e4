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
#include "w32/kernel.h"

using w32::BYTE;
using w32::DWORD;

volatile w32::LONG g_dwImageError = 0;
DWORD GetImageError() {
  return static_cast<DWORD>(w32::InterlockedCompareExchange(&g_dwImageError, 0, 0));
}

namespace {
volatile w32::LONG g_dwMalformedFrames = 0;

constexpr int kPacketSize = 1400;      // one read: a TCP segment of a typical link
constexpr int kReceiveSeconds = 20;
constexpr int kWriteSeconds = 10;
constexpr DWORD kFreeBufferWaitMs = 10000;

void SetImageError(DWORD code) { w32::InterlockedExchange(&g_dwImageError, static_cast<w32::LONG>(code)); }

// Closes the stream socket on every way out, also when the thread is
// terminated while it waits.
struct StreamSocket {
  CBlockingSocket socket;
  ~StreamSocket() {
    socket.Close();
    socket.Cleanup();
  }
};

// The receive state of one connection: the bytes read but not yet used
// (the start of the next header, or the rest of a frame being skipped).
class StreamCutter {
 public:
  StreamCutter(CBlockingSocket& socket, bool newLayout) : socket_(socket), newLayout_(newLayout) {}

  enum class Result { kFrame, kReadFailed, kClosed };

  // Fills `slot` with the next well-formed frame and `desc` with its
  // descriptor; the header is parsed only once it is whole.
  Result NextFrame(BYTE* slot, SocketBufferDescriptor* desc);

 private:
  // Reads more bytes behind those held; false when the read failed.
  bool ReadMore(int* result);
  void Drop(int count) {
    std::memmove(buf_, buf_ + count, have_ - count);
    have_ -= count;
  }
  void Malformed() { w32::InterlockedIncrement(&g_dwMalformedFrames); }
  // Looks for FF D9 in the held bytes; true when found (the bytes through it
  // are dropped). A final FF is kept: its D9 may come with the next read.
  bool FindEndOfImage() {
    for (int i = 0; i + 1 < have_; ++i) {
      if (buf_[i] == 0xFF && buf_[i + 1] == 0xD9) {
        Drop(i + 2);
        return true;
      }
    }
    Drop(have_ > 0 && buf_[have_ - 1] == 0xFF ? have_ - 1 : have_);
    return false;
  }

  CBlockingSocket& socket_;
  const bool newLayout_;
  BYTE buf_[kPacketSize];
  int have_ = 0;
  bool resync_ = false;
  DWORD skip_ = 0;  // bytes of a dropped frame still to pass over
};

bool StreamCutter::ReadMore(int* result) {
  *result = socket_.Receive(reinterpret_cast<char*>(buf_ + have_), kPacketSize - have_,
                            kReceiveSeconds);
  if (*result <= 0) return false;
  have_ += *result;
  return true;
}

StreamCutter::Result StreamCutter::NextFrame(BYTE* slot, SocketBufferDescriptor* desc) {
  CRtphParser& parser = g_lpApp->C_RtphParser;
  for (;;) {
    *desc = SocketBufferDescriptor{};
    if (skip_) {
      const DWORD n = skip_ < DWORD(have_) ? skip_ : DWORD(have_);
      Drop(static_cast<int>(n));
      skip_ -= n;
    }
    if (!skip_ && resync_ && have_ > 0 && FindEndOfImage()) resync_ = false;
    if (!skip_ && !resync_ && have_ > 0) {
      const int hl = CRtphParser::RequiredHeaderLength(buf_, have_, newLayout_);
      if (hl < 0) {  // a version this client does not know: find the end of its image
        Malformed();
        Drop(2);
        resync_ = true;
        continue;
      }
      // The header is parsed once it is whole and the image's first four
      // bytes are there.
      if (hl > 0 && hl + 4 <= have_) {
        int h = 0;
        parser.ParseHeader(buf_, &h, desc);
        const DWORD size = desc->dwFrameSize;
        if (size == 0) {  // no image: what follows is the next header
          Drop(h);
          continue;
        }
        const BYTE* image = buf_ + h;
        if (size < 4 || size > SOCKET_BUFFER_SIZE || image[0] != 0xFF || image[1] != 0xD8) {
          // Not a JPEG image that fits a slot: the header is not to be
          // trusted, so the stream is searched for the end of an image.
          Malformed();
          Drop(h);
          resync_ = true;
          continue;
        }
        if (!IsJpegFrame(image, size)) {
          // A JPEG start without the quantisation table first: the frame is
          // passed over whole, and the next header follows it.
          Malformed();
          Drop(h);
          skip_ = size;
          continue;
        }
        // Accepted: the image part goes to the slot and the rest is read
        // into it, never past the frame's end.
        const DWORD first = DWORD(have_ - h) < size ? DWORD(have_ - h) : size;
        std::memcpy(slot, image, first);
        Drop(h + static_cast<int>(first));
        DWORD stored = first;
        while (stored < size) {
          const DWORD want = size - stored < DWORD(kPacketSize) ? size - stored : kPacketSize;
          const int n = socket_.Receive(reinterpret_cast<char*>(slot + stored),
                                        static_cast<int>(want), kReceiveSeconds);
          if (n < 0) return Result::kReadFailed;
          if (n == 0) return Result::kClosed;
          stored += static_cast<DWORD>(n);
        }
        w32::InterlockedExchangeAdd(&g_lpApp->dw_StatBytes, static_cast<w32::LONG>(h + size));
        return Result::kFrame;
      }
    }
    int n = 0;
    if (!ReadMore(&n)) return n < 0 ? Result::kReadFailed : Result::kClosed;
  }
}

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
  if (w32::WaitForSingleObject(app->h_StartToGetJpegImageEvent, w32::INFINITE) != w32::WAIT_OBJECT_0)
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
    const int length = BuildLiveStreamRequest(request, sizeof request, GetSessionCookie(), local,
                                              false);
    sock.Write(request, length, kWriteSeconds);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    sock.Close();
    app->f_Connected = app->f_SessionRunning = 0;
    endWithTimeout("sClient.Write failed");
    return 0;
  }

  StreamCutter cutter(sock, app->f_NewFrameHeader != 0);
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
    if (!app->f_VideoActive) app->f_VideoActive = 1;
    const int index = app->w_SocketWriteIndex;
    switch (cutter.NextFrame(SocketSlot(index), SocketDescriptor(index))) {
      case StreamCutter::Result::kFrame: break;
      case StreamCutter::Result::kReadFailed:
        sock.Close();
        endWithTimeout("RtpRecvLength == SOCKET_ERROR");
        return 0;
      case StreamCutter::Result::kClosed:
        SetImageError(IMAGE_ERROR_NO_DATA);
        sock.Close();
        endWithTimeout("RtpRecvLength <= 0 2");
        return 0;
    }
    app->w_SocketWriteIndex =
        static_cast<w32::WORD>(index + 1 < app->w_SocketBufferCount ? index + 1 : 0);
    w32::ReleaseSemaphore(app->h_FilledSocketBufferSemaphore, 1, nullptr);
  }
}
