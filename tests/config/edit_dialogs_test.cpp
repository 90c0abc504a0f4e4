// The per-channel edit dialogs run as their pages run them: the PTZ device
// dialog's lists and ID, and the motion area editor over frames handed to
// it through the shared state's capture hand-off, here given by the test
// in the frame drawing's place (the end-to-end test of the settings pages
// takes them from the main window).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "config/detection_edit_dlg.h"
#include "config/device_edit_dlg.h"
#include "core/app_state.h"
#include "resources/strings.h"
#include "w32/controls.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

class EditDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
    app_.p_CaptureBuffer = new BYTE[IMAGE_BUFFER_SIZE]();
    app_.h_CaptureSemaphore = CreateSemaphore(nullptr, 0, 1, nullptr);
    app_.w_FrameWidth = 320;
    app_.w_FrameHeight = 228;
  }
  void TearDown() override {
    if (ui_) ui_->Join();
    ui_.reset();
    CloseHandle(app_.h_CaptureSemaphore);
    delete[] app_.p_CaptureBuffer;
    g_lpApp = nullptr;
  }
  HWND Run(CDialog* dlg) {
    ui_ = std::make_unique<testkit::UiThread>([dlg] { return dlg->DoModal(); });
    HWND h = desk_.WaitFor("#32770", "Edit");
    desk_.WaitIdle();
    dlg_ = h;
    return h;
  }
  INT_PTR Result() {
    const INT_PTR r = ui_->Join();
    ui_.reset();
    return r;
  }
  void SetText(HWND edit, const char* text) {
    SetWindowText(edit, text);
    desk_.WaitIdle();
  }
  void Choose(HWND combo, int index) {
    desk_.Click(combo);
    desk_.Press(VK_HOME);
    for (int i = 0; i < index; ++i) desk_.Press(VK_DOWN);
    desk_.Press(VK_RETURN);
  }
  static int Sel(HWND combo) { return static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0)); }

  testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<testkit::UiThread> ui_;
  HWND dlg_ = 0;
};

// ---------------------------------------------------------------- PTZ device

TEST_F(EditDialogTest, DeviceDialogListsAndId) {
  struct Case {
    int device, protocol, rate, id;
    int chooseRate;  // -1: leave the list as it opened
    const char* idText;
    int wantRate;
  };
  for (const Case& c : {Case{5, 7, -1, 12, -1, "12", -1},  // kind, protocol and rate unknown
                        Case{1, 1, 2, 3, 6, "200", 6}}) {
    CDeviceEditDlg dlg;
    dlg.m_strChannelNo = " 4";
    dlg.m_iDevice = c.device;
    dlg.m_iProtocol = c.protocol;
    dlg.m_iRate = c.rate;
    dlg.m_iDeviceId = c.id;
    HWND h = Run(&dlg);
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1406)), " 4");
    EXPECT_EQ(Sel(GetDlgItem(h, 1412)), c.rate);
    if (c.chooseRate >= 0) Choose(GetDlgItem(h, 1412), c.chooseRate);
    SetText(GetDlgItem(h, 1040), c.idText);
    desk_.Click(GetDlgItem(h, IDOK));
    EXPECT_EQ(Result(), IDOK);
    // Lists left unselected give back what they were given.
    EXPECT_EQ(dlg.m_iDevice, c.device);
    EXPECT_EQ(dlg.m_iProtocol, c.protocol);
    EXPECT_EQ(dlg.m_iRate, c.wantRate);
    EXPECT_EQ(dlg.m_iDeviceId, atoi(c.idText));
  }
  EXPECT_EQ(CDeviceEditDlg::kRates[6], 115200u);
  EXPECT_EQ(CDeviceEditDlg::RateIndex(1200), -1);
  EXPECT_EQ(CDeviceEditDlg::RateIndex(19200), 3);
}

TEST_F(EditDialogTest, DeviceIdOutOfRangeOrEmptyKeepsTheDialogOpen) {
  CDeviceEditDlg dlg;
  dlg.m_iDevice = 0;
  HWND h = Run(&dlg);
  testkit::MessageBoxRecorder boxes;
  for (const char* text : {"300", ""}) {
    SetText(GetDlgItem(h, 1040), text);
    desk_.Click(GetDlgItem(h, IDOK));
    EXPECT_TRUE(IsWindow(h)) << text;
  }
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Please enter an integer between 0 and 255.",
                                                     "Please enter an integer."}));
  SetText(GetDlgItem(h, 1040), "255");
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(Result(), IDOK);
  EXPECT_EQ(dlg.m_iDeviceId, 255);
}

// ---------------------------------------------------------------- motion area

class MotionEditorTest : public EditDialogTest {
 protected:
  // The frame drawing's side of the hand-off: waits until the editor asks
  // for a frame, copies a flat picture of w x h into the capture buffer,
  // clears the request and releases the semaphore; then waits until the
  // editor has taken it (it asks again) and its paint is done.
  void Deliver(COLORREF colour, int w = 320, int h = 228) {
    ASSERT_TRUE(WaitRequest());
    BYTE* p = app_.p_CaptureBuffer;
    for (int i = 0; i < w * h; ++i) {
      p[3 * i] = GetBValue(colour);
      p[3 * i + 1] = GetGValue(colour);
      p[3 * i + 2] = GetRValue(colour);
    }
    app_.w_CaptureWidth = static_cast<WORD>(w);
    app_.w_CaptureHeight = static_cast<WORD>(h);
    InterlockedExchange(reinterpret_cast<volatile LONG*>(&app_.f_CaptureRequest), 0);
    ReleaseSemaphore(app_.h_CaptureSemaphore, 1, nullptr);
    ASSERT_TRUE(WaitRequest());
    desk_.WaitIdle();
  }
  bool WaitRequest() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&app_.f_CaptureRequest), 0,
                                       0)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
    return true;
  }
  HWND Open(CDetectionEditDlg* dlg) {
    HWND h = Run(dlg);
    desk_.Click(GetDlgItem(h, 1068));  // Setup
    return h;
  }
  // The client point in the middle of a cell.
  POINT CellPoint(const CDetectionEditDlg& d, int column, int row, int rowHeight = 19) {
    return {d.m_wViewX + 20 * column + 10, d.m_wViewY + rowHeight * row + rowHeight / 2};
  }
  void Ok() {
    desk_.Click(GetDlgItem(dlg_, IDOK));
    EXPECT_EQ(Result(), IDOK);
  }
  static std::vector<BYTE> Bytes(const MotionAreaMask& m) {
    return std::vector<BYTE>(m.bytes, m.bytes + 24);
  }
};

TEST_F(MotionEditorTest, ClicksInvertTheirCellsBits) {
  CDetectionEditDlg dlg;
  HWND h = Open(&dlg);
  Deliver(RGB(40, 80, 120));
  for (POINT cell : {POINT{0, 0}, POINT{8, 0}, POINT{15, 11}})
    desk_.Click(h, CellPoint(dlg, cell.x, cell.y));
  Ok();
  std::vector<BYTE> want(24, 0);
  want[1] = 0x01;   // column 0 of row 0
  want[0] = 0x01;   // column 8 of row 0
  want[22] = 0x80;  // column 15 of row 11
  EXPECT_EQ(Bytes(dlg.m_AreaMask), want);
}

TEST_F(MotionEditorTest, SetupGeometryByVideoStandard) {
  struct Case {
    BYTE mode;
    int frameHeight, grow, rowHeight, selectY, clearY;
  };
  for (const Case& c : {Case{0, 228, 248, 19, 88, 202}, Case{1, 276, 296, 23, 94, 232}}) {
    app_.b_VideoMode = c.mode;
    app_.b_VideoStandard = c.mode;
    app_.w_FrameHeight = static_cast<WORD>(c.frameHeight);
    CDetectionEditDlg dlg;
    HWND h = Run(&dlg);
    const RECT before = desk_.WindowRect(h);
    EXPECT_FALSE(desk_.Visible(GetDlgItem(h, 1423)));
    desk_.Click(GetDlgItem(h, 1068));
    const RECT after = desk_.WindowRect(h);
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), c.grow);
    EXPECT_FALSE(desk_.Enabled(GetDlgItem(h, 1068)));
    const RECT client = desk_.ClientRect(h);
    for (auto [id, y] : {std::pair{1423, c.selectY}, std::pair{1424, c.clearY}}) {
      const RECT b = desk_.WindowRect(GetDlgItem(h, id));
      EXPECT_TRUE(desk_.Visible(GetDlgItem(h, id)));
      EXPECT_EQ(b.top - client.top, y) << id;
      EXPECT_EQ(b.left - client.left, dlg.m_wViewX + 325);
      EXPECT_EQ(b.right - b.left, 65);
      EXPECT_LE(b.right, client.right);  // the buttons lie in the window
    }
    Deliver(RGB(10, 10, 10), 320, c.frameHeight);
    // The first cell of row 1 starts rowHeight pixels below the grid's top.
    desk_.Click(h, POINT{dlg.m_wViewX + 5, dlg.m_wViewY + c.rowHeight + 1});
    Ok();
    EXPECT_TRUE(dlg.m_AreaMask.Get(16)) << int(c.mode);
    EXPECT_EQ(dlg.m_wViewHeight, c.mode ? 276 : 228);
  }
}

TEST_F(MotionEditorTest, SetupFollowsTheDisplayScale) {
  app_.fl_UIScale = 1.25f;  // 120 dots per inch
  CDetectionEditDlg dlg;
  HWND h = Open(&dlg);
  EXPECT_EQ(dlg.m_wViewY, 75);
  const RECT client = desk_.ClientRect(h);
  const RECT b = desk_.WindowRect(GetDlgItem(h, 1423));
  EXPECT_EQ(b.right - b.left, 81);
  EXPECT_EQ(b.bottom - b.top, 75);
  EXPECT_EQ(b.top - client.top, 75 + 228 / 8);
  EXPECT_LE(b.right, client.right);
  Ok();
}

TEST_F(MotionEditorTest, NothingBeforeTheFirstFrameAndTheAllButtons) {
  CDetectionEditDlg dlg;
  std::memset(dlg.m_AreaMask.bytes, 0x5A, 24);
  HWND h = Open(&dlg);
  desk_.Click(h, CellPoint(dlg, 3, 3));
  const RECT client = desk_.ClientRect(h);
  desk_.Drag(POINT{client.left + dlg.m_wViewX + 5, client.top + dlg.m_wViewY + 5},
             POINT{client.left + dlg.m_wViewX + 100, client.top + dlg.m_wViewY + 100});
  EXPECT_EQ(Bytes(dlg.m_AreaMask), std::vector<BYTE>(24, 0x5A));
  const COLORREF grey = RGB(100, 100, 100);
  Deliver(grey);
  desk_.Click(GetDlgItem(h, 1423));  // SELECT ALL: no cell set
  EXPECT_EQ(Bytes(dlg.m_AreaMask), std::vector<BYTE>(24, 0));
  const POINT corner{dlg.m_wViewX, dlg.m_wViewY};
  EXPECT_EQ(desk_.Pixel(h, corner.x + 10, corner.y + 10), grey);
  desk_.Click(GetDlgItem(h, 1424));  // CLEAR ALL: every cell set, drawn at once
  EXPECT_EQ(Bytes(dlg.m_AreaMask), std::vector<BYTE>(24, 0xFF));
  EXPECT_EQ(desk_.Pixel(h, corner.x, corner.y + 10), RGB(255, 255, 0));
  Ok();
}

TEST_F(MotionEditorTest, TintAndFramesOfThePicture) {
  CDetectionEditDlg dlg;
  dlg.m_AreaMask.Set(0, true);
  HWND h = Open(&dlg);
  const COLORREF c = RGB(60, 120, 180);
  Deliver(c);
  const int x = dlg.m_wViewX, y = dlg.m_wViewY;
  // A set cell: tinted towards red inside, framed in yellow.
  const COLORREF tinted = RGB(100 + 60 * 155 / 255, 120 * 155 / 255, 180 * 155 / 255);
  EXPECT_EQ(desk_.Pixel(h, x + 10, y + 9), tinted);
  EXPECT_EQ(desk_.Pixel(h, x, y + 9), RGB(255, 255, 0));
  EXPECT_EQ(desk_.Pixel(h, x + 19, y + 9), RGB(255, 255, 0));
  // A clear cell shows the picture; under the pointer it is framed in blue.
  EXPECT_EQ(desk_.Pixel(h, x + 30, y + 9), c);
  desk_.MoveTo(h, CellPoint(dlg, 1, 0));
  EXPECT_EQ(desk_.Pixel(h, x + 20, y + 9), RGB(0, 0, 255));
  EXPECT_EQ(desk_.Pixel(h, x + 30, y + 9), c);
  // Moving off the grid takes the mark away.
  desk_.MoveTo(h, POINT{x - 20, y + 9});
  EXPECT_EQ(desk_.Pixel(h, x + 20, y + 9), c);
  Ok();
}

TEST_F(MotionEditorTest, DragsInvertTheMarkedCells) {
  CDetectionEditDlg dlg;
  HWND h = Open(&dlg);
  Deliver(RGB(0, 0, 0));
  const RECT client = desk_.ClientRect(h);
  auto screen = [&](POINT p) { return POINT{client.left + p.x, client.top + p.y}; };
  const int x = dlg.m_wViewX, y = dlg.m_wViewY;
  // A drag from cell (0, 0) to the border it shares with cell (1, 0).
  desk_.Drag(screen({x + 5, y + 5}), screen({x + 20, y + 8}));
  EXPECT_TRUE(dlg.m_AreaMask.Get(0));
  EXPECT_TRUE(dlg.m_AreaMask.Get(1));
  EXPECT_FALSE(dlg.m_AreaMask.Get(2));
  // Released outside the grid: the marked cells are still inverted.
  desk_.MouseDown(screen({x + 45, y + 45}));
  desk_.MoveTo(screen({x + 50, y + 50}));
  desk_.MoveTo(screen({x + 70, y + 50}));
  desk_.MouseUp(screen({x - 30, y + 50}));
  EXPECT_TRUE(dlg.m_AreaMask.Get(2 * 16 + 2));
  EXPECT_TRUE(dlg.m_AreaMask.Get(2 * 16 + 3));
  // Back on its start point: the marks of the previous position stay.
  desk_.MouseDown(screen({x + 105, y + 105}));
  desk_.MoveTo(screen({x + 106, y + 105}));
  desk_.MoveTo(screen({x + 130, y + 105}));
  desk_.MoveTo(screen({x + 106, y + 105}));
  desk_.MouseUp(screen({x + 106, y + 105}));
  EXPECT_TRUE(dlg.m_AreaMask.Get(5 * 16 + 5));
  EXPECT_TRUE(dlg.m_AreaMask.Get(5 * 16 + 6));
  // Pressed inside, released outside unmoved: still pressed; the next move
  // inside starts a drag from there.
  const auto before = Bytes(dlg.m_AreaMask);
  desk_.MouseDown(screen({x + 205, y + 5}));
  desk_.MouseUp(screen({x + 205, y - 30}));
  EXPECT_EQ(Bytes(dlg.m_AreaMask), before);
  desk_.MoveTo(screen({x + 225, y + 5}));
  desk_.MoveTo(screen({x + 245, y + 5}));
  desk_.MouseUp(screen({x + 245, y + 5}));
  EXPECT_TRUE(dlg.m_AreaMask.Get(11));
  EXPECT_TRUE(dlg.m_AreaMask.Get(12));
  Ok();
}

TEST_F(MotionEditorTest, NumberEditsClampAndKeepTheListChoices) {
  CDetectionEditDlg dlg;
  dlg.m_iDetect = 0;
  dlg.m_iAlarmMode = 7;  // not in the list: no selection
  HWND h = Run(&dlg);
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1416)), "OFF");
  Choose(GetDlgItem(h, 1416), 1);  // DETECT "ON"
  SetText(GetDlgItem(h, 1417), "99");
  SetText(GetDlgItem(h, 1420), "99");
  SetText(GetDlgItem(h, 1418), "a1b2");
  SetText(GetDlgItem(h, 1419), "99999999999999999999");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1417)), "15");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1420)), "61");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1418)), "12");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1419)), "15");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1416)), "ON");
  Ok();
  EXPECT_EQ(dlg.m_iLS, 15);
  EXPECT_EQ(dlg.m_iRE, 61);
  EXPECT_EQ(dlg.m_iSS, 12);
  EXPECT_EQ(dlg.m_iTS, 15);
  EXPECT_EQ(dlg.m_iDetect, 1);
  EXPECT_EQ(dlg.m_iAlarmMode, 7);  // given back, not -1
}

TEST_F(MotionEditorTest, PointsBelowTheTwelfthRowAreOutside) {
  app_.b_VideoStandard = 0;  // NTSC rows of 19 pixels
  app_.w_FrameHeight = 276;  // over a PAL-high picture
  CDetectionEditDlg dlg;
  HWND h = Open(&dlg);
  Deliver(RGB(0, 0, 0), 320, 276);
  desk_.Click(h, POINT{dlg.m_wViewX + 5, dlg.m_wViewY + 240});
  desk_.Drag(POINT{desk_.ClientRect(h).left + dlg.m_wViewX + 5,
                   desk_.ClientRect(h).top + dlg.m_wViewY + 270},
             POINT{desk_.ClientRect(h).left + dlg.m_wViewX + 300,
                   desk_.ClientRect(h).top + dlg.m_wViewY + 250});
  Ok();
  EXPECT_EQ(Bytes(dlg.m_AreaMask), std::vector<BYTE>(24, 0));
}

TEST_F(MotionEditorTest, WideCapturesAreReducedWithinTheBuffers) {
  app_.w_FrameWidth = 640;
  CDetectionEditDlg dlg;
  HWND h = Open(&dlg);
  EXPECT_EQ(dlg.m_wPicWidth, 320);
  for (int w : {640, 700, 1000}) Deliver(RGB(30, 60, 90), w, 456);
  EXPECT_EQ(desk_.Pixel(h, dlg.m_wViewX + 100, dlg.m_wViewY + 100), RGB(30, 60, 90));
  Ok();
}

TEST_F(MotionEditorTest, ClosingWhileFramesFlow) {
  for (bool ok : {true, false}) {
    auto dlg = std::make_unique<CDetectionEditDlg>();
    HWND h = Open(dlg.get());
    std::atomic<bool> stop{false};
    std::thread drawing([&] {
      // The frame drawing: a frame whenever one is asked for.
      while (!stop) {
        if (InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&app_.f_CaptureRequest), 0,
                                       0)) {
          std::memset(app_.p_CaptureBuffer, 0x40, 320 * 228 * 3);
          app_.w_CaptureWidth = 320;
          app_.w_CaptureHeight = 228;
          InterlockedExchange(reinterpret_cast<volatile LONG*>(&app_.f_CaptureRequest), 0);
          ReleaseSemaphore(app_.h_CaptureSemaphore, 1, nullptr);
        }
        // Paced as a live stream is (the editor is not waited for here).
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    while (!dlg->m_fFrameReady) std::this_thread::yield();
    desk_.Click(h, POINT{dlg->m_wViewX + 5, dlg->m_wViewY + 5});
    if (ok)
      desk_.Press(VK_RETURN);
    else
      desk_.Press(VK_ESCAPE);
    EXPECT_EQ(Result(), ok ? IDOK : IDCANCEL);
    const HANDLE thread = dlg->m_hFrameThread;
    EXPECT_NE(thread, 0u);
    dlg.reset();  // joins the frame thread
    stop = true;
    drawing.join();
    EXPECT_EQ(app_.f_CaptureRequest, 0);
  }
}

}  // namespace
