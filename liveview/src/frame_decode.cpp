// JPEG decoding and the decode and display threads of the live picture.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "archive/pre_alarm_buffer.h"
#include "core/app_state.h"
#include "core/process_threads.h"
#include "liveview/live_threads.h"
#include "w32/jpeg.h"
#include "w32/kernel.h"

using w32::BYTE;
using w32::DWORD;
using w32::WORD;

int IsJpegFrame(const BYTE* b, DWORD /*length*/) {
  return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xDB ? 1 : 0;
}

namespace {

// Reads the picture's size; false when the library cannot read it.
bool ReadSize(w32::JpegProperties& p, const BYTE* jpeg, DWORD length) {
  p.JPGBytes = jpeg;
  p.JPGSizeBytes = length;
  return w32::JpegRead(&p, w32::JPEG_READPARAMS) == w32::JPEG_OK;
}

// Decodes straight into bottom-up rows: the library writes row i of the
// picture at row height - 1 - i, the same bytes as decoding top-down and
// copying the rows in reverse, without the scratch picture.
bool DecodeBottomUp(w32::JpegProperties& p, BYTE* destination, int width, int height) {
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
  if (width <= 0 || height <= 0 || bytes > IMAGE_BUFFER_SIZE) return false;
  p.DIBBytes = destination;
  p.DIBWidth = width;
  p.DIBHeight = -height;
  p.DIBChannels = 3;
  p.DIBColor = w32::JPEG_COLOR_BGR;
  p.DIBPadBytes = 0;
  return w32::JpegRead(&p, w32::JPEG_READWHOLEIMAGE) == w32::JPEG_OK;
}

}  // namespace

int DecodeJpegToBgr(const BYTE* jpeg, DWORD length, BYTE* destination, int /*unused*/, WORD* width,
                    WORD* height) {
  w32::JpegProperties p;
  std::memset(&p, 0, sizeof p);
  if (w32::JpegInit(&p) != w32::JPEG_OK) {
    w32::JpegFree(&p);
    return 0;
  }
  if (!ReadSize(p, jpeg, length)) {
    w32::JpegFree(&p);
    return 0;
  }
  // The size is read on other threads (the motion area editor's Setup).
  std::atomic_ref<WORD>(*width).store(static_cast<WORD>(p.JPGWidth), std::memory_order_relaxed);
  std::atomic_ref<WORD>(*height).store(static_cast<WORD>(p.JPGHeight), std::memory_order_relaxed);
  const bool ok = DecodeBottomUp(p, destination, p.JPGWidth, p.JPGHeight);
  w32::JpegFree(&p);
  return ok ? 1 : 0;
}

int DecodeJpegToBgrSized(const BYTE* jpeg, DWORD length, BYTE* destination, int width, int height) {
  w32::JpegProperties p;
  std::memset(&p, 0, sizeof p);
  if (w32::JpegInit(&p) != w32::JPEG_OK) return 0;
  const bool ok = ReadSize(p, jpeg, length) && p.JPGWidth == width && p.JPGHeight == height &&
                  DecodeBottomUp(p, destination, width, height);
  w32::JpegFree(&p);
  return ok ? 1 : 0;
}

DWORD Jpeg_Compose_Image_Data_Thread(w32::LPVOID) {
  CAppState* app = g_lpApp;
  DWORD previousStamp = 0;
  for (;;) {
    const w32::HANDLE filled[2] = {app->h_EndofGetJpegImageEvent,
                                   app->h_FilledSocketBufferSemaphore};
    if (w32::WaitForMultipleObjects(2, filled, w32::FALSE, w32::INFINITE) != w32::WAIT_OBJECT_0 + 1)
      return 0;
    const int socketIndex = app->w_SocketReadIndex;
    const SocketBufferDescriptor& d = *SocketDescriptor(socketIndex);
    // A frame never exceeds its socket slot (the receiver drops such
    // frames); the bound keeps the copy inside both buffers regardless.
    const DWORD size = d.dwFrameSize < SOCKET_BUFFER_SIZE ? d.dwFrameSize : SOCKET_BUFFER_SIZE;
    const BYTE channel = d.bChannel;
    const DWORD stamp = d.dwTimeStamp;
    const bool noImage = d.bNoImage != 0;
    const BYTE resolution = d.bResolution;
    const DWORD interval =
        previousStamp
            ? static_cast<DWORD>(std::llabs(static_cast<long long>(stamp) - previousStamp))
            : 0;
    previousStamp = stamp;
    // The frame's own bytes, also for a frame without image, so the pool
    // never receives the previous frame's.
    BYTE* staging =
        app->p_Mp4DecodeBuffer + std::size_t(app->w_IxtalMp4DecodeIndex) * IMAGE_BUFFER_SIZE;
    std::memcpy(staging, SocketSlot(socketIndex), size);
    app->w_SocketReadIndex =
        static_cast<WORD>(socketIndex + 1 < app->w_SocketBufferCount ? socketIndex + 1 : 0);

    const w32::HANDLE freeImage[2] = {app->h_EndofGetJpegImageEvent,
                                      app->h_FreeImageBufferSemaphore};
    if (w32::WaitForMultipleObjects(2, freeImage, w32::FALSE, w32::INFINITE) !=
        w32::WAIT_OBJECT_0 + 1)
      return 0;
    const int imageIndex = app->w_ImageWriteIndex;
    BYTE* image = app->p_ImageBuffer + std::size_t(imageIndex) * IMAGE_BUFFER_SIZE;
    int decoded;
    if (!noImage) {
      w32::InterlockedExchange(&app->dw_VideoLossFlag, 0);
      decoded = DecodeJpegToBgr(staging, size, image, 0, &app->w_FrameWidth, &app->w_FrameHeight);
    } else {
      w32::InterlockedExchange(&app->dw_VideoLossFlag, 1);
      std::atomic_ref<WORD>(app->w_FrameWidth)
          .store(resolution == 0 ? 640 : 320, std::memory_order_relaxed);
      std::atomic_ref<WORD>(app->w_FrameHeight)
          .store(app->b_VideoMode == 0 ? 228 : 276, std::memory_order_relaxed);
      std::memset(image, 0, std::size_t(app->w_FrameWidth) * app->w_FrameHeight * 3);
      decoded = 1;
    }
    app->C_DisplayLayoutMode.SetFrameSize(app->w_FrameWidth, app->w_FrameHeight);
    app->C_ChannelBar.SetCurrentChannel(channel);
    if (decoded) {
      // Frames longer than a recorder's frame buffer can hold with its
      // record header are shown but not pooled (the pool refuses them).
      PutFrameToPreAlarmPool(staging, size, stamp, 3, 0, 0, noImage ? kFrameFlagNoImage : 0);
      app->a_FrameIntervals[imageIndex] = interval;
      app->w_ImageWriteIndex =
          static_cast<WORD>(imageIndex + 1 < app->w_ImageBufferCount ? imageIndex + 1 : 0);
      w32::ReleaseSemaphore(app->h_FilledImageBufferSemaphore, 1, nullptr);
    } else {
      w32::ReleaseSemaphore(app->h_FreeImageBufferSemaphore, 1, nullptr);
    }
    app->w_IxtalMp4DecodeIndex = static_cast<WORD>(
        app->w_IxtalMp4DecodeIndex + 1 < app->w_ImageBufferCount ? app->w_IxtalMp4DecodeIndex + 1
                                                                 : 0);
    w32::ReleaseSemaphore(app->h_FreeSocketBufferSemaphore, 1, nullptr);
  }
}

void ReleaseShownImageSlot() {
  CAppState* app = g_lpApp;
  if (w32::InterlockedExchange(&app->f_ShowSlotHeld, 0) != 0)
    w32::ReleaseSemaphore(app->h_FreeImageBufferSemaphore, 1, nullptr);
}

DWORD Jpeg_Show_Image_Data_Thread(w32::LPVOID) {
  CAppState* app = g_lpApp;
  // The tear-down's end event also ends a thread whose start never came.
  const w32::HANDLE start[2] = {app->h_StartToShowImageEvent, app->h_EndofShowImageEvent};
  if (w32::WaitForMultipleObjects(2, start, w32::FALSE, w32::INFINITE) != w32::WAIT_OBJECT_0)
    return 0;
  int index = 0;
  bool held = false;
  DWORD heldInterval = 0;
  DWORD lastShown = 0;
  bool lastShownSet = false;
  auto waitForFrame = [&]() -> bool {
    const w32::HANDLE waits[2] = {app->h_EndofShowImageEvent, app->h_FilledImageBufferSemaphore};
    if (w32::WaitForMultipleObjects(2, waits, w32::FALSE, w32::INFINITE) != w32::WAIT_OBJECT_0 + 1)
      return false;
    held = true;
    heldInterval = app->a_FrameIntervals[index];
    return true;
  };
  for (;;) {
    const int tick = app->C_FrameTimer.WaitTick();
    if (tick == 0) {
      if (!held && !waitForFrame()) return 0;
      const DWORD now = w32::GetTickCount();
      if (!lastShownSet) lastShown = now, lastShownSet = true;
      if (heldInterval != 0 && heldInterval < 200 && now - lastShown < heldInterval) continue;
      lastShown = now;
    } else if (!held && !waitForFrame()) {
      return 0;
    }
    // Show: the dispatch thread draws the slot and signals the job done.
    w32::InterlockedIncrement(&app->dw_StatFrames);
    app->p_ShowImage = app->p_ImageBuffer + std::size_t(index) * IMAGE_BUFFER_SIZE;
    index = index + 1 < app->w_ImageBufferCount ? index + 1 : 0;
    w32::InterlockedExchange(&app->f_ShowSlotHeld, 1);
    PostKernelMessage(KERNEL_DRAW_FRAME, 0, 0);
    held = false;
    const w32::HANDLE waits[2] = {app->h_EndofShowImageEvent, app->h_FinishShowImageJobEvent};
    if (w32::WaitForMultipleObjects(2, waits, w32::FALSE, w32::INFINITE) != w32::WAIT_OBJECT_0 + 1)
      return 0;
    ReleaseShownImageSlot();
  }
}
