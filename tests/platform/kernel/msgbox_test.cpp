// Message boxes: default answers, the recorder, string-table texts.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "afx/cstring.h"
#include "w32/kernel.h"
#include "w32/testkit_msgbox.h"

namespace w32 {
namespace {

TEST(MessageBoxes, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first answers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(DefaultMessageBoxAnswer(c.type), c.answer);
  }
  // Without a handler the box goes to the standard error and answers the default.
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(0, "Disk \xe9t\xe9 full", "Caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: Disk \xc3\xa9t\xc3\xa9 full\n");
}

TEST(MessageBoxes, RecorderRecordsAnswersAndRestoresThePreviousHandler) {
  int outerCalls = 0;
  auto outer = SetMessageBoxHandler([&](HWND, const std::string&, const std::string&, UINT) {
    ++outerCalls;
    return IDCANCEL;
  });
  {
    testkit::MessageBoxRecorder boxes;
    boxes.Answer({IDNO});
    SetMessageBoxAppName("Viewer");
    RegisterString(64001, "Login error !!");
    EXPECT_EQ(AfxMessageBox(64001, MB_YESNO), IDNO);         // scripted
    EXPECT_EQ(MessageBox(42, "b", "c", MB_OKCANCEL), IDOK);  // then the default
    DWORD otherId = 0;
    std::thread t([&] {
      otherId = GetCurrentThreadId();
      AfxMessageBox("from a worker");
    });
    ASSERT_TRUE(boxes.WaitForCount(3));
    t.join();
    auto all = boxes.Boxes();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "Login error !!");
    EXPECT_EQ(all[0].caption, "Viewer");
    EXPECT_EQ(all[0].type, MB_YESNO);
    EXPECT_EQ(all[0].threadId, GetCurrentThreadId());
    EXPECT_EQ(all[1].owner, 42u);
    EXPECT_EQ(all[1].caption, "c");
    EXPECT_EQ(all[2].text, "from a worker");
    EXPECT_EQ(all[2].threadId, otherId);
    EXPECT_NE(otherId, GetCurrentThreadId());
    // A missing string still gives a box that says which one.
    AfxMessageBox(64999);
    EXPECT_EQ(boxes.At(3).text, "(missing string 64999)");
    SetMessageBoxAppName("");
  }
  EXPECT_EQ(MessageBox(0, "x", "y", MB_OK), IDCANCEL);
  EXPECT_EQ(outerCalls, 1);
  SetMessageBoxHandler(outer);
}

// Boxes keep coming from another thread while recorders come and go: a box
// already on its way to a recorder that has just gone must not touch it.
TEST(MessageBoxes, RecorderMayGoWhileAnotherThreadShowsABox) {
  testkit::MessageBoxRecorder outer;  // takes the boxes between the inner recorders
  std::atomic<bool> stop{false};
  std::thread shower([&] {
    while (!stop) MessageBox(0, "Connection lost", "Live", MB_OK);
  });
  for (int i = 0; i < 2000; ++i) {
    testkit::MessageBoxRecorder boxes;
    boxes.Answer({IDCANCEL});
  }
  stop = true;
  shower.join();
}

}  // namespace
}  // namespace w32
