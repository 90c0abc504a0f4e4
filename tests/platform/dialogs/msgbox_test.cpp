// Message boxes shown as real dialogs.

#include "w32/msgbox.h"

#include <gtest/gtest.h>

#include "w32/dialogs.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace w32 {
namespace {

TEST(MessageBoxDialog, ButtonsIconAndAnswers) {
  testkit::Desktop desk;
  dialogs::UseDialogMessageBoxes();
  struct Case {
    UINT type;
    const char* click;  // a button text, or null for Escape
    int expected;
  };
  for (const Case& c : std::vector<Case>{{MB_OK, "OK", IDOK},
                                         {MB_OK, nullptr, IDOK},
                                         {MB_YESNO | MB_ICONQUESTION, "No", IDNO},
                                         {MB_YESNOCANCEL, nullptr, IDCANCEL},
                                         {MB_OKCANCEL | MB_ICONHAND, "Cancel", IDCANCEL},
                                         {MB_RETRYCANCEL | MB_ICONEXCLAMATION, "Retry", IDRETRY},
                                         {MB_ABORTRETRYIGNORE, "Ignore", IDIGNORE}}) {
    SCOPED_TRACE(c.type);
    testkit::UiThread ui(
        [&] { return static_cast<INT_PTR>(MessageBox(0, "Some text", "Caption", c.type)); });
    HWND box = desk.WaitFor("#32770", "Caption");
    desk.WaitIdle();
    ASSERT_NE(box, 0u);
    EXPECT_NE(testkit::ChildByText(box, "Some text"), 0u);
    if (c.click != nullptr)
      ASSERT_TRUE(testkit::ClickButton(desk, box, c.click));
    else
      desk.Press(VK_ESCAPE);
    EXPECT_EQ(ui.Join(), c.expected);
  }
  // Escape does not answer a Yes/No question; Enter takes the default button.
  testkit::UiThread ui(
      [] { return static_cast<INT_PTR>(MessageBox(0, "Sure?", "Q", MB_YESNO | MB_DEFBUTTON2)); });
  HWND box = desk.WaitFor("#32770", "Q");
  desk.WaitIdle();
  ASSERT_NE(box, 0u);
  desk.Press(VK_ESCAPE);
  EXPECT_FALSE(ui.Done());
  desk.Press(VK_RETURN);
  EXPECT_EQ(ui.Join(), IDNO);
}

TEST(MessageBoxDialog, WorkerBoxLeavesTheUiThreadRunning) {
  testkit::Desktop desk;
  dialogs::UseDialogMessageBoxes();
  // A window on this (the test's) thread keeps handling messages while a
  // worker's box waits for its answer.
  testkit::UiThread worker(
      [] { return static_cast<INT_PTR>(AfxMessageBox("From a worker", MB_OKCANCEL)); });
  HWND box = desk.WaitFor("#32770");
  desk.WaitIdle();
  ASSERT_NE(box, 0u);
  HWND mine =
      CreateWindowEx(0, "Static", "ui", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, 0, 0, 0, nullptr);
  ASSERT_NE(mine, 0u);
  SetWindowText(mine, "still running");
  EXPECT_EQ(desk.Text(mine), "still running");
  EXPECT_TRUE(IsWindowEnabled(mine));
  ASSERT_TRUE(testkit::ClickButton(desk, box, "OK"));
  EXPECT_EQ(worker.Join(), IDOK);
  DestroyWindow(mine);
}

TEST(MessageBoxDialog, RecorderAnswersOrLetsTheBoxShow) {
  testkit::Desktop desk;
  dialogs::UseDialogMessageBoxes();
  testkit::MessageBoxRecorder boxes;
  boxes.Answer({IDNO});
  EXPECT_EQ(MessageBox(0, "recorded", "R", MB_YESNO), IDNO);
  EXPECT_EQ(desk.Find("#32770"), 0u);
  boxes.LetBoxesShow(true);
  testkit::UiThread ui([] { return static_cast<INT_PTR>(MessageBox(0, "real", "R2", MB_YESNO)); });
  HWND box = desk.WaitFor("#32770", "R2");
  desk.WaitIdle();
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(testkit::ClickButton(desk, box, "Yes"));
  EXPECT_EQ(ui.Join(), IDYES);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"recorded", "real"}));
}

TEST(MessageBoxDialog, TerminatedThreadLeavesNoBox) {
  testkit::Desktop desk;
  dialogs::UseDialogMessageBoxes();
  testkit::UiThread worker(
      [] { return static_cast<INT_PTR>(MessageBox(0, "doomed", "T", MB_OK)); });
  HWND box = desk.WaitFor("#32770", "T");
  desk.WaitIdle();
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(TerminateThread(worker.Handle(), 31));
  DWORD code = 0;
  GetExitCodeThread(worker.Handle(), &code);
  EXPECT_EQ(code, 31u);
  EXPECT_FALSE(IsWindow(box));
}

}  // namespace
}  // namespace w32
