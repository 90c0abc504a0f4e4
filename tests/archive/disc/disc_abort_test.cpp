// The abort request crosses threads: the user interface sets it while the
// download thread's burn asks for it through the library's callback.
#include <gtest/gtest.h>

#include <thread>

#include "archive/disc_burner.h"
#include "disc_fixture.h"
#include "w32/user.h"

using disctest::DiscFixture;

TEST(DiscBurnerAbort, ExitDuringTheBurnStopsItFromAnotherThread) {
  DiscFixture f(MOCK_FULL_PATH);
  MockControl* m = f.Mock();
  m->burnUntilAborted = 1;
  ASSERT_EQ(f.Burner().Init("C:\\a.dvr", nullptr), 1);
  int burned = -1;
  std::thread download([&] { burned = f.Burner().Burn(); });
  while (!m->burnEntered) std::this_thread::yield();
  f.Burner().m_bAbort = 1;  // the progress dialog's Exit
  download.join();
  EXPECT_EQ(burned, 1);
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Write CD Error : user aborted"});
  EXPECT_EQ(f.Burner().m_bAbort, 0);
}

namespace {
int g_delivered = 0;
w32::LRESULT CountingProc(w32::HWND h, w32::UINT msg, w32::WPARAM wp, w32::LPARAM lp) {
  if (msg == w32::WM_USER + 5) ++g_delivered;
  return w32::DefWindowProc(h, msg, wp, lp);
}
}  // namespace

TEST(DiscBurnerAbort, IdleLetsTheBurningThreadsMessagesThroughUntilTheEnd) {
  DiscFixture f(MOCK_FULL_PATH);
  MockControl* m = f.Mock();
  m->callIdle = 1;
  ASSERT_EQ(f.Burner().Init("C:\\a.dvr", nullptr), 1);
  w32::WNDCLASSA wc{};
  wc.lpfnWndProc = &CountingProc;
  wc.lpszClassName = "DiscIdleTarget";
  w32::RegisterClass(&wc);
  struct Case {
    int abort, quit, delivered, answer;
    bool quitLeft;
  } cases[] = {{0, 0, 2, 0, false},
               {0, 1, 2, 0, true},
               {1, 0, 0, 1, false}};  // the end comes after what was posted
  for (const Case& c : cases) {
    g_delivered = 0;
    bool quitLeft = false;
    // The burn runs on a thread that owns a window with messages waiting.
    std::thread download([&] {
      w32::HWND target =
          w32::CreateWindowEx(0, "DiscIdleTarget", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
      w32::PostMessage(target, w32::WM_USER + 5, 0, 0);
      if (c.quit) w32::PostQuitMessage(3);
      w32::PostMessage(target, w32::WM_USER + 5, 0, 0);
      f.Burner().m_bAbort = std::uint8_t(c.abort);
      f.Burner().Burn();
      w32::MSG msg;
      quitLeft = w32::PeekMessage(&msg, 0, w32::WM_QUIT, w32::WM_QUIT, w32::PM_REMOVE) != 0;
      while (w32::PeekMessage(&msg, 0, 0, 0, w32::PM_REMOVE)) {
      }
      w32::DestroyWindow(target);
    });
    download.join();
    EXPECT_EQ(g_delivered, c.delivered) << c.abort << c.quit;
    EXPECT_EQ(m->idleAnswer, c.answer);
    EXPECT_EQ(quitLeft, c.quitLeft);
  }
}
