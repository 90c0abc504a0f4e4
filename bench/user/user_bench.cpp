// Window system speed: posted and sent messages, and drawing a frame into a
// window from a foreign thread against the same blit into memory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>

#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/user.h"

using namespace w32;

namespace {

LRESULT CountProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) return static_cast<LRESULT>(wp + 1);
  return DefWindowProc(h, m, wp, lp);
}

const char* ClassName() {
  static bool registered = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = CountProc;
    wc.lpszClassName = "BenchWindow";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return "BenchWindow";
}

// A thread that owns one window and reads its messages until told to stop.
struct Owner {
  HANDLE thread = 0;
  HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND hwnd = 0;
  DWORD style;
  int w, h;
  std::function<void(HWND)> setup;
  Owner(DWORD s, int width, int height, std::function<void(HWND)> f = {})
      : style(s), w(width), h(height), setup(std::move(f)) {
    thread = CreateThread(nullptr, 0, Main, this, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);
  }
  ~Owner() {
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(ready);
  }
  static DWORD Main(LPVOID p) {
    auto* o = static_cast<Owner*>(p);
    o->hwnd = CreateWindowEx(0, ClassName(), "owner", o->style, 0, 0, o->w, o->h, 0, 0, 0, nullptr);
    if (o->setup) o->setup(o->hwnd);
    SetEvent(o->ready);
    MSG m;
    while (IsWindow(o->hwnd) && GetMessage(&m, 0, 0, 0) > 0) DispatchMessage(&m);
    return 0;
  }
};

void BM_PostGetDispatch(benchmark::State& state) {
  HWND h = CreateWindowEx(0, ClassName(), "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  MSG m;
  for (auto _ : state) {
    PostMessage(h, WM_USER, 1, 0);
    GetMessage(&m, 0, 0, 0);
    benchmark::DoNotOptimize(DispatchMessage(&m));
  }
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(h);
}
BENCHMARK(BM_PostGetDispatch);

void BM_SendAcrossThreads(benchmark::State& state) {
  Owner owner(WS_POPUP, 10, 10);
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(owner.hwnd, WM_USER, 1, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendAcrossThreads)->UseRealTime();

// The live picture's path: a 720x576 frame from a memory bitmap.
struct Frame {
  HDC mem = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(mem, 720, 576);
  HGDIOBJ old = SelectObject(mem, bmp);
  Frame() {
    RECT r{0, 0, 720, 576};
    HBRUSH b = CreateSolidBrush(RGB(20, 120, 220));
    FillRect(mem, &r, b);
    DeleteObject(b);
  }
  ~Frame() {
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
};

void BM_BlitFrameToMemory(benchmark::State& state) {
  Frame f;
  HDC dst = CreateCompatibleDC(0);
  HBITMAP target = CreateCompatibleBitmap(dst, 800, 700);
  HGDIOBJ old = SelectObject(dst, target);
  for (auto _ : state) BitBlt(dst, 40, 60, 720, 576, f.mem, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations());
  SelectObject(dst, old);
  DeleteObject(target);
  DeleteDC(dst);
}
BENCHMARK(BM_BlitFrameToMemory);

// The owner repaints its skin every 40 ms while this thread draws frames.
LRESULT SkinProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_TIMER) {
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  }
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    ExcludeClipRect(dc, 40, 60, 760, 636);
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    EndPaint(h, &ps);
    return 0;
  }
  return CountProc(h, m, wp, lp);
}

void BM_BlitFrameToWindowFromForeignThread(benchmark::State& state) {
  Frame f;
  Owner owner(WS_POPUP | WS_VISIBLE, 800, 700, [](HWND h) {
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SkinProc));
    SetTimer(h, 1, 40, nullptr);
  });
  for (auto _ : state) {
    HDC dc = GetDC(owner.hwnd);
    BitBlt(dc, 40, 60, 720, 576, f.mem, 0, 0, SRCCOPY);
    ReleaseDC(owner.hwnd, dc);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlitFrameToWindowFromForeignThread)->UseRealTime();

}  // namespace
