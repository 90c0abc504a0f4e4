// The abort request crosses threads: the user interface sets it while the
// download thread's burn asks for it through the library's callback.
#include <gtest/gtest.h>

#include <thread>

#include "archive/disc_burner.h"
#include "disc_fixture.h"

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
