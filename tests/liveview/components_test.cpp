// The live view's pieces without a device: the JPEG library facade, frame
// drawing through the kernel mailbox, snapshots, the layout mode, the frame
// timer and the field filters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/app_state.h"
#include "core/process_threads.h"
#include "liveview/field_filters.h"
#include "liveview/live_threads.h"
#include "liveview/snapshot.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/fs.h"
#include "w32/jpeg.h"
#include "w32/kernel.h"
#include "w32/testkit_cfg.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

namespace {

using Bytes = std::vector<w32::BYTE>;

// Encodes a picture (top-down rows, `channels` bytes a pixel) into a JPEG in memory.
Bytes Encode(const Bytes& pixels, int width, int height, int channels, const std::string& file) {
  w32::JpegProperties p;
  std::memset(&p, 0, sizeof p);
  EXPECT_EQ(w32::JpegInit(&p), w32::JPEG_OK);
  p.DIBBytes = const_cast<w32::BYTE*>(pixels.data());
  p.DIBWidth = width;
  p.DIBHeight = height;
  p.DIBChannels = channels;
  p.JPGFile = file.c_str();
  p.JPGQuality = 95;
  EXPECT_EQ(w32::JpegWrite(&p, w32::JPEG_WRITEWHOLEIMAGE), w32::JPEG_OK);
  w32::JpegFree(&p);
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

TEST(JpegFacade, DecodesBottomUpGreyToThreeChannelsAndRefusesWhatDoesNotFit) {
  // A colour picture: decoding bottom-up gives the reversed rows of a top-down decode.
  const int w = 48, h = 32;
  Bytes rgb(w * h * 3);
  for (int i = 0; i < w * h * 3; ++i) rgb[i] = static_cast<w32::BYTE>((i * 7) % 251);
  const Bytes jpeg = Encode(rgb, w, h, 3, TempFile("nvr_live_colour.jpg"));
  Bytes bottomUp(IMAGE_BUFFER_SIZE);
  w32::WORD dw = 0, dh = 0;
  ASSERT_EQ(DecodeJpegToBgr(jpeg.data(), w32::DWORD(jpeg.size()), bottomUp.data(), 0, &dw, &dh), 1);
  EXPECT_EQ(dw, w);
  EXPECT_EQ(dh, h);
  Bytes topDown(w * h * 3);
  w32::JpegProperties p;
  std::memset(&p, 0, sizeof p);
  w32::JpegInit(&p);
  p.JPGBytes = jpeg.data();
  p.JPGSizeBytes = w32::DWORD(jpeg.size());
  p.DIBBytes = topDown.data();
  p.DIBWidth = w;
  p.DIBHeight = h;
  p.DIBChannels = 3;
  ASSERT_EQ(w32::JpegRead(&p, w32::JPEG_READWHOLEIMAGE), w32::JPEG_OK);
  w32::JpegFree(&p);
  for (int r = 0; r < h; ++r)
    ASSERT_EQ(std::memcmp(bottomUp.data() + r * w * 3, topDown.data() + (h - 1 - r) * w * 3, w * 3),
              0)
        << r;

  // A grey picture comes out as three equal channels.
  Bytes grey(w * h, 0x80);
  const Bytes greyJpeg = Encode(grey, w, h, 1, TempFile("nvr_live_grey.jpg"));
  ASSERT_EQ(
      DecodeJpegToBgr(greyJpeg.data(), w32::DWORD(greyJpeg.size()), bottomUp.data(), 0, &dw, &dh),
      1);
  for (int i = 0; i < w * h * 3; i += 3) {
    ASSERT_EQ(bottomUp[i], bottomUp[i + 1]);
    ASSERT_EQ(bottomUp[i], bottomUp[i + 2]);
    ASSERT_NEAR(bottomUp[i], 0x80, 2);
  }

  // Larger than an image slot: refused, nothing written, the size still read.
  const int bw = 1024, bh = 520;  // 1597440 bytes > 1572864
  const Bytes big = Encode(Bytes(bw * bh * 3, 9), bw, bh, 3, TempFile("nvr_live_big.jpg"));
  std::memset(bottomUp.data(), 0x5A, 16);
  EXPECT_EQ(DecodeJpegToBgr(big.data(), w32::DWORD(big.size()), bottomUp.data(), 0, &dw, &dh), 0);
  EXPECT_EQ(dw, bw);
  EXPECT_EQ(dh, bh);
  EXPECT_EQ(bottomUp[0], 0x5A);

  // Not a JPEG at all.
  const Bytes junk(200, 0x33);
  EXPECT_EQ(DecodeJpegToBgr(junk.data(), 200, bottomUp.data(), 0, &dw, &dh), 0);
  EXPECT_EQ(DecodeJpegToBgrSized(jpeg.data(), w32::DWORD(jpeg.size()), bottomUp.data(), w, h), 1);
  EXPECT_EQ(DecodeJpegToBgrSized(jpeg.data(), w32::DWORD(jpeg.size()), bottomUp.data(), w, h + 1),
            0);
}

// ---- frame drawing on the dispatch thread ----

std::vector<std::pair<w32::UINT, w32::WPARAM>> g_posted;
w32::BOOL Record(w32::HWND, w32::UINT m, w32::WPARAM w, w32::LPARAM) {
  g_posted.push_back({m, w});
  return w32::TRUE;
}

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::clock::UseManual();
    desktop_ = std::make_unique<w32::testkit::Desktop>();
    g_lpApp = &app_;
    ASSERT_EQ(AllocateSystemBuffer(), 1);
    InitialSemaphore();
    ASSERT_EQ(InitProcessResource(), 1);
    app_.h_FinishShowImageJobEvent = w32::CreateEvent(nullptr, 0, 0, nullptr);
    // No device answers: the window's start stops after the device
    // information and leaves the bare window, which these tests draw into.
    app_.C_SettingINI.m_strServerName = "127.0.0.1";
    app_.C_SettingINI.m_wWebPort = 1;
    dlg_ = std::make_unique<CVelmoranDlg>();
    ASSERT_EQ(dlg_->Create(), 1);
    // The failed start's box, which would close the window once answered,
    // is taken off the queue: these tests keep the bare window.
    w32::MSG failed;
    ASSERT_TRUE(w32::PeekMessage(&failed, dlg_->m_hWnd, WM_STARTFAILED, WM_STARTFAILED,
                                 w32::PM_REMOVE));
    // The drawing tests use the large NTSC row: a 722 x 608 window, read
    // to its edges, so without the rounded corners.
    app_.w_LayoutIndex = 0;
    dlg_->ApplyLayout();
    w32::SetWindowRgn(dlg_->m_hWnd, 0, w32::TRUE);
    ASSERT_TRUE(desktop_->WaitIdle());  // the first paint is behind us
    app_.f_VideoActive = 1;
    app_.dw_StatStartTick = static_cast<w32::LONG>(w32::GetTickCount());
  }
  void TearDown() override {
    w32::clock::UseReal();  // the stop steps wait real milliseconds
    ExitProcessResource();
    w32::CloseHandle(app_.h_FinishShowImageJobEvent);
    app_.h_FinishShowImageJobEvent = 0;
    FreeSemaphore();
    dlg_.reset();
    desktop_.reset();
    FreeSystemBuffer();
    g_lpApp = nullptr;
  }
  // A frame of one colour (blue, green, red) of the given size in the image slot.
  void Frame(int w, int h, w32::BYTE b, w32::BYTE g, w32::BYTE r) {
    for (int i = 0; i < w * h; ++i) {
      app_.p_ImageBuffer[i * 3] = b;
      app_.p_ImageBuffer[i * 3 + 1] = g;
      app_.p_ImageBuffer[i * 3 + 2] = r;
    }
    app_.w_FrameWidth = static_cast<w32::WORD>(w);
    app_.w_FrameHeight = static_cast<w32::WORD>(h);
    app_.p_ShowImage = app_.p_ImageBuffer;
  }
  // Has the dispatch thread draw the frame, as the display thread does.
  void Draw() {
    PostKernelMessage(KERNEL_DRAW_FRAME);
    ASSERT_EQ(w32::WaitForSingleObject(app_.h_FinishShowImageJobEvent, w32::INFINITE),
              w32::WAIT_OBJECT_0);
  }
  // A pixel of the picture area as 0x00RRGGBB.
  std::uint32_t At(int x, int y) {
    return w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, 42 + x, 96 + y));
  }
  // The private messages the window has received by now.
  bool Received(w32::UINT msg, w32::WPARAM w) {
    w32::testkit::PumpMessages();
    for (auto& m : dlg_->ReceivedMessages())
      if (m.first == msg && m.second == w) return true;
    return false;
  }
  std::unique_ptr<w32::testkit::Desktop> desktop_;
  w32::testkit::MessageBoxRecorder boxes_;
  CAppState app_;
  std::unique_ptr<CVelmoranDlg> dlg_;
};

TEST_F(DrawingTest, FullWidthFramesAreLineDoubledExceptOnTheSensorUnit) {
  struct Case {
    const char* model;
    int w, h, drawnRows;
  };
  for (const Case& c : {Case{"626M", 640, 228, 456}, Case{"626M", 320, 240, 240},
                        Case{"830T", 640, 480, 480}, Case{"652M", 704, 240, 480},
                        // Doubled it would not fit the drawing buffer: drawn as it is.
                        Case{"652M", 1024, 512, 512}}) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.w));
    app_.str_ProductID = c.model;
    Frame(704, 576, 0, 0, 0);  // clear what an earlier frame left
    app_.str_ProductID = "830T";
    Draw();
    app_.str_ProductID = c.model;
    Frame(c.w, c.h, 0x10, 0x20, 0xF0);
    Draw();
    EXPECT_EQ(At(5, 0), 0xF02010u);
    EXPECT_EQ(At(5, c.drawnRows - 1), 0xF02010u);
    if (96 + c.drawnRows < 608) {
      EXPECT_EQ(At(5, c.drawnRows), 0u);
    }
  }
}

TEST_F(DrawingTest, PictureOriginFollowsTheLayoutRow) {
  struct Case {
    int row, x, y;
  };
  app_.str_ProductID = "830T";  // drawn as it is, without line doubling
  for (const Case& c : {Case{6, 8, 86}, Case{13, 24, 84}, Case{1, 24, 90}, Case{0, 42, 96}}) {
    SCOPED_TRACE(c.row);
    app_.w_LayoutIndex = static_cast<w32::WORD>(c.row);
    Frame(320, 240, 0, 0, 0);
    Draw();
    Frame(16, 16, 0x10, 0x20, 0xF0);
    Draw();
    EXPECT_EQ(w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, c.x, c.y)), 0xF02010u);
    EXPECT_EQ(w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, c.x + 15, c.y + 15)),
              0xF02010u);
    EXPECT_EQ(w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, c.x + 16, c.y + 16)), 0u);
  }
}

TEST_F(DrawingTest, WindowTakesTheLayoutRowsSizeAndRoundCorners) {
  struct Case {
    int row, expanded, w, h;
  };
  for (const Case& c : {Case{1, 0, 370, 366}, Case{2, 0, 722, 705}, Case{3, 1, 370, 509},
                        Case{0, 1, 722, 680}, Case{0, 0, 722, 608}}) {
    SCOPED_TRACE(c.row);
    app_.w_LayoutIndex = static_cast<w32::WORD>(c.row);
    dlg_->m_bPanelExpanded = c.expanded;
    dlg_->ApplyLayout();
    ASSERT_TRUE(desktop_->WaitIdle());
    const w32::RECT r = desktop_->WindowRect(dlg_->m_hWnd);
    EXPECT_EQ(r.right - r.left, c.w);
    EXPECT_EQ(r.bottom - r.top, c.h);
  }
}

TEST_F(DrawingTest, PaintsFrameAroundPictureAlarmNumberAndAddressBox) {
  auto count = [&](int l, int t, int r, int b, std::uint32_t colour) {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        if (w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, x, y)) == colour) ++n;
    return n;
  };
  app_.w_LayoutIndex = 0;
  app_.C_SettingINI.m_strServerName = "10.1.2.3";
  dlg_->m_strAlarmText = "7";
  w32::InvalidateRect(dlg_->m_hWnd, nullptr, w32::TRUE);
  ASSERT_TRUE(desktop_->WaitIdle());
  // Picture (42, 96)-(682, 552): dark grey above, grey right, white outside right.
  EXPECT_EQ(w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, 300, 95)), 0x333333u);
  EXPECT_EQ(w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, 682, 300)), 0x666666u);
  EXPECT_EQ(w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, 683, 300)), 0xFFFFFFu);
  EXPECT_EQ(w32::gdi::PixelFromColor(desktop_->Pixel(dlg_->m_hWnd, 300, 553)), 0xFFFFFFu);
  EXPECT_GT(count(655, 65, 700, 83, 0xFF0000u), 0) << "alarm number in red";
  EXPECT_GT(count(542, 7, 662, 21, 0x00FFFFu), 0) << "address in cyan";

  // A host name is no address: the box stays empty; no alarm, no red.
  app_.C_SettingINI.m_strServerName = "nvr.local";
  dlg_->m_strAlarmText.Empty();
  w32::InvalidateRect(dlg_->m_hWnd, nullptr, w32::TRUE);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(count(542, 7, 662, 21, 0x00FFFFu), 0);
  EXPECT_EQ(count(655, 65, 700, 83, 0xFF0000u), 0);
}

TEST_F(DrawingTest, RateTextsAlarmChannelVideoLossAndHeaderText) {
  app_.str_ProductID = "652M";
  Frame(320, 240, 1, 2, 3);
  app_.dw_StatFrames = 50;
  app_.dw_StatBytes = 1000000;
  w32::clock::Advance(1999);
  // Below two seconds no rate is computed: neither the kept rate text nor
  // the status text changes.
  const CString rateBefore = LastFrameRateText();
  const CString statusBefore = dlg_->StatusText();
  Draw();
  EXPECT_EQ(LastFrameRateText(), rateBefore);
  EXPECT_EQ(dlg_->StatusText(), statusBefore);
  EXPECT_NE(dlg_->StatusText().Left(2), "FR");
  EXPECT_EQ(app_.dw_StatBytes, 1000000);  // the period goes on
  w32::clock::Advance(1);
  // The parser's alarm word 0x0006 names channel 2; the header text shows.
  app_.f_NewFrameHeader = 1;
  const w32::BYTE header[] = {1, 0, 10, 0, 0, 0, 0x82, 0, 6, 0, 'H', 'I', 0,
                              0, 0, 0,  0, 0, 0, 0,    0, 0, 0, 0,   0,   0};
  int length = 0;
  SocketBufferDescriptor d{};
  app_.C_RtphParser.ParseHeader(header, &length, &d);
  Draw();
  EXPECT_EQ(dlg_->m_strStatusText, "FR:25.00 fps DR:3906 kbps ");
  EXPECT_EQ(dlg_->m_strAlarmText, "2");
  EXPECT_EQ(dlg_->m_strHeaderText, "HU: HI");
  EXPECT_EQ(app_.dw_StatBytes, 0);
  // Past what 32 bits hold once multiplied by 1000: the rate is still right.
  app_.dw_StatBytes = 10000000;
  app_.dw_VideoLossFlag = 1;
  w32::clock::Advance(2000);
  Draw();
  EXPECT_EQ(LastDataRateText(), "DR:39062 kbps ");
  EXPECT_EQ(dlg_->m_strStatusText, "Video Loss!");
}

TEST_F(DrawingTest, CrossMarkOnFourFramesInsideTheFrameOnly) {
  app_.str_ProductID = "652M";
  app_.b_HotPointState = 2;
  app_.w_HotPointShowFrames = 4;
  app_.w_HotPointRect[0] = 3;  // near the left edge: only what lies inside is drawn
  app_.w_HotPointRect[1] = 100;
  for (int frame = 1; frame <= 5; ++frame) {
    Frame(320, 240, 0, 0, 0);
    Draw();
    // Centre row r = height - y counted from the bottom: 100 rows from the top.
    const bool marked = At(3, 99) == 0xFF0000u;
    EXPECT_EQ(marked, frame <= 4) << frame;
    if (marked) {
      EXPECT_EQ(At(0, 99), 0xFF0000u);
    }
  }
}

// In full screen the frame is scaled into the display buffer, whose rows are
// DIB rows padded to four bytes: a work area 1366 wide stays straight.
TEST_F(DrawingTest, FullScreenRowsArePaddedForAnyWidth) {
  delete[] app_.p_DisplayBuffer;
  app_.p_DisplayBuffer = new w32::BYTE[std::size_t(DibRowBytes24(1366)) * 768];
  dlg_->m_rcWorkArea = {0, 0, 1366, 768};
  dlg_->m_bFullScreen = 1;
  dlg_->m_bFullScreenPending = 1;
  app_.str_ProductID = "652M";
  const int w = 352, h = 240;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      w32::BYTE* p = app_.p_ImageBuffer + (y * w + x) * 3;
      p[0] = static_cast<w32::BYTE>(x);
      p[1] = 0;
      p[2] = 0;
    }
  app_.w_FrameWidth = w;
  app_.w_FrameHeight = h;
  app_.p_ShowImage = app_.p_ImageBuffer;
  Draw();
  const w32::HWND hwnd = dlg_->m_hWnd;
  for (int x : {0, 100, 500, 700})
    for (int y : {1, 200, 400, 600})
      EXPECT_EQ(desktop_->Pixel(hwnd, x, y), desktop_->Pixel(hwnd, x, 0)) << x << "," << y;
  EXPECT_NE(desktop_->Pixel(hwnd, 0, 0), desktop_->Pixel(hwnd, 700, 0));  // columns differ
  EXPECT_EQ(dlg_->m_bFullScreenPending, 0);
  EXPECT_TRUE(Received(WM_APPLYFULLSCREEN, 0));
}

// The drawing gives the image slot back to the decode thread once, as soon
// as it no longer reads it (a capture asked for is taken from it first), and
// the display thread then has nothing left to give back.
TEST_F(DrawingTest, ImageSlotGoesBackOnceWhenItsPixelsAreRead) {
  struct Case {
    const char* model;
    int w, h;
    bool capture;
  };
  const w32::HANDLE slot = app_.h_FreeImageBufferSemaphore;
  for (const Case& c : {Case{"652M", 704, 240, false}, Case{"652M", 704, 240, true},
                        Case{"830T", 640, 480, false}, Case{"830T", 640, 480, true}}) {
    SCOPED_TRACE(std::string(c.model) + (c.capture ? " with a capture" : ""));
    app_.str_ProductID = c.model;
    Frame(c.w, c.h, 0x11, 0x22, 0x33);
    ASSERT_EQ(w32::WaitForSingleObject(slot, 0), w32::WAIT_OBJECT_0);  // the decoder's
    app_.f_ShowSlotHeld = 1;  // handed over by the display thread
    app_.f_CaptureRequest = c.capture;
    Draw();
    EXPECT_EQ(app_.f_ShowSlotHeld, 0);
    EXPECT_EQ(w32::WaitForSingleObject(slot, 0), w32::WAIT_OBJECT_0);
    ReleaseShownImageSlot();
    EXPECT_EQ(w32::WaitForSingleObject(slot, 0), w32::WAIT_TIMEOUT);
    w32::ReleaseSemaphore(slot, 1, nullptr);
    if (c.capture) {
      EXPECT_EQ(app_.f_CaptureRequest, 0);
      EXPECT_EQ(w32::WaitForSingleObject(app_.h_CaptureSemaphore, 0), w32::WAIT_OBJECT_0);
      EXPECT_EQ(app_.p_CaptureBuffer[0], 0x11);
      EXPECT_EQ(app_.p_CaptureBuffer[2], 0x33);
    }
  }
}

TEST_F(DrawingTest, SnapshotFileDecodesToTheDrawnFrameAndCaptureIsBounded) {
  w32::testkit::TempDrive drive;
  std::filesystem::create_directories(w32::fs::ResolvePath("C:\\snaps"));
  app_.C_SettingINI.m_strSnapshotPath = "C:\\snaps";
  app_.str_ProductID = "626M";
  Frame(640, 228, 0x20, 0x80, 0xC0);
  app_.f_SnapshotRequest = 1;
  app_.f_CaptureRequest = 1;
  Draw();
  EXPECT_EQ(app_.f_SnapshotRequest, 0);
  EXPECT_EQ(app_.C_SettingINI.m_strSnapshotPath, "C:\\snaps\\");
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  const CString name = SnapshotFileName(now, SNAPSHOT_JPEG);
  EXPECT_EQ(name.GetLength(), 17);
  EXPECT_EQ(name[6], 'T');
  std::ifstream in(w32::fs::ResolvePath(std::string("C:\\snaps\\") + name.GetString()),
                   std::ios::binary);
  ASSERT_TRUE(in.good());
  const Bytes jpeg((std::istreambuf_iterator<char>(in)), {});
  Bytes decoded(IMAGE_BUFFER_SIZE);
  w32::WORD w = 0, h = 0;
  ASSERT_EQ(DecodeJpegToBgr(jpeg.data(), w32::DWORD(jpeg.size()), decoded.data(), 0, &w, &h), 1);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 456);  // as drawn: doubled
  EXPECT_NEAR(decoded[0], 0x20, 3);
  EXPECT_NEAR(decoded[1], 0x80, 3);
  EXPECT_NEAR(decoded[2], 0xC0, 3);
  EXPECT_EQ(app_.w_CaptureWidth, 640);
  EXPECT_EQ(app_.w_CaptureHeight, 456);
  EXPECT_EQ(app_.f_CaptureRequest, 0);
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_CaptureSemaphore, 0), w32::WAIT_OBJECT_0);
  // A folder that does not exist: the failure is posted as message 4116.
  app_.C_SettingINI.m_strSnapshotPath = "C:\\missing\\deeper";
  app_.f_SnapshotRequest = 1;
  Draw();
  EXPECT_TRUE(Received(WM_SHOWMESSAGEID, 4116));
}

TEST_F(DrawingTest, ReloginStatusCodesAndLifeTimeEnd) {
  struct Case {
    w32::WPARAM seconds;
    w32::LPARAM code;
    const char* text;
  };
  for (const Case& c :
       {Case{3725, 0, "ESCAPED TIME:  62:05"}, Case{6000, 0, "ESCAPED TIME:  00:00"},
        Case{59, 0, "ESCAPED TIME:  00:59"}, Case{0, 1, "Start login"},
        Case{0, 3, "Login process is failed,wait a moment !!"}}) {
    w32::PostMessage(dlg_->m_hWnd, WM_SHOWSTATUS, c.seconds, c.code);
    w32::testkit::PumpMessages();
    EXPECT_EQ(dlg_->m_strStatusText, c.text);
  }
  // The life time's end shuts the window down in order (and saves the settings).
  w32::testkit::TempHome home;  // a bare "Setting.ini" lives in the configuration folder
  w32::testkit::TempDrive drive;
  const w32::HWND hwnd = dlg_->m_hWnd;
  w32::clock::UseReal();  // the stop steps wait real milliseconds
  w32::PostMessage(hwnd, WM_LIFETIMEEXPIRED, 0, 0);
  w32::testkit::PumpMessages();
  EXPECT_FALSE(w32::IsWindow(hwnd));
  EXPECT_EQ(app_.h_Process_KernelMessageThread, 0u);
  EXPECT_EQ(app_.p_MainDialog, nullptr);
}

TEST(SnapshotFile, NamesAndBitmapForm) {
  w32::SYSTEMTIME t{};
  t.wYear = 2007;
  t.wMonth = 3;
  t.wDay = 5;
  t.wHour = 14;
  t.wMinute = 7;
  t.wSecond = 9;
  EXPECT_EQ(SnapshotFileName(t, SNAPSHOT_JPEG), "070305T140709.jpg");
  t.wYear = 2009;
  EXPECT_EQ(SnapshotFileName(t, SNAPSHOT_BMP), "090305T140709.bmp");
  w32::testkit::TempDrive drive;
  CString folder = "C:\\";
  const Bytes pixels(5 * 3 * 3, 0x44);  // 5 wide: rows are packed, not padded
  ASSERT_EQ(SaveSnapshot(folder, pixels.data(), 5, 3, SNAPSHOT_BMP), 1);
  EXPECT_EQ(folder, "C:\\");
  // Rows of 50 x 3 bytes are packed, not padded to four: the picture stays straight.
  const int w = 50, h = 20;
  Bytes stripes(w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) stripes[(y * w + x) * 3 + 1] = x < 25 ? 0 : 255;
  ASSERT_EQ(SaveSnapshot(folder, stripes.data(), w, h, SNAPSHOT_JPEG), 1);
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  std::ifstream in(w32::fs::ResolvePath(std::string("C:\\") + SnapshotFileName(now, 1).GetString()),
                   std::ios::binary);
  const Bytes jpeg((std::istreambuf_iterator<char>(in)), {});
  Bytes decoded(IMAGE_BUFFER_SIZE);
  w32::WORD dw = 0, dh = 0;
  ASSERT_EQ(DecodeJpegToBgr(jpeg.data(), w32::DWORD(jpeg.size()), decoded.data(), 0, &dw, &dh), 1);
  for (int y = 0; y < h; ++y) {
    EXPECT_LT(decoded[(y * w + 10) * 3 + 1], 40) << y;
    EXPECT_GT(decoded[(y * w + 40) * 3 + 1], 215) << y;
  }
}

// ---- layout mode and frame timer ----

TEST(LayoutMode, FrameSizesFollowTheFamilyAndPostOnlyOnChange) {
  CAppState app;
  g_lpApp = &app;
  g_posted.clear();
  WindowMessagePoster previous = SetWindowMessagePoster(Record);
  struct Step {
    const char* model;
    int w, h;
    int mode, layout;
    bool posted;
  };
  const Step steps[] = {
      {"626M", 640, 276, 2, 2, true},  {"626M", 640, 276, 2, 2, false},
      {"626M", 320, 276, 3, 3, true},  {"652M", 640, 480, 3, 3, false},
      {"652M", 704, 240, 0, 6, true},  {"830T", 160, 120, 4, 6, true},
      {"830T", 640, 480, 0, 12, true},
  };
  for (const Step& s : steps) {
    app.str_ProductID = s.model;
    g_posted.clear();
    app.C_DisplayLayoutMode.SetFrameSize(static_cast<w32::WORD>(s.w), static_cast<w32::WORD>(s.h));
    EXPECT_EQ(app.b_SizeClass, s.mode) << s.model << " " << s.w;
    EXPECT_EQ(app.w_LayoutIndex, s.layout) << s.model << " " << s.w;
    EXPECT_EQ(!g_posted.empty(), s.posted) << s.model << " " << s.w;
  }
  app.str_ProductID = "652M";
  app.b_VideoStandard = 1;
  app.C_SettingINI.m_nImageResolution = 1;
  app.C_DisplayLayoutMode.ApplyResolutionSetting();
  EXPECT_EQ(app.w_LayoutIndex, 9);
  EXPECT_EQ(app.b_SizeClass, 3);
  SetWindowMessagePoster(previous);
  g_lpApp = nullptr;
}

TEST(FrameTimer, NeverEnabledSoEveryFrameIsShownAtOnce) {
  CFrameTimer timer;
  EXPECT_EQ(timer.Init(), 1);
  EXPECT_EQ(timer.PeriodMs(), 1u);
  for (const char* model : {"626M", "652M", "830T", "351H"}) {
    EXPECT_EQ(timer.Start(model), 1);
    EXPECT_EQ(timer.WaitTick(), -1) << model;
  }
  EXPECT_EQ(timer.m_hTimer, 0u);
  timer.Stop();
  EXPECT_EQ(timer.PeriodMs(), 0u);
}

// ---- field filters and stream utilities ----

TEST(FieldFilters, KnownValues) {
  // An IPv4 header with its right checksum sums to 0.
  const w32::BYTE ip[20] = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
                            0xb8, 0x61, 0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0xc7};
  EXPECT_EQ(ComputeIpChecksum(reinterpret_cast<const w32::WORD*>(ip), 20), 0);
  EXPECT_EQ(CPsStreamHelper::DecodeMuLaw(0xFF), 0);
  EXPECT_EQ(CPsStreamHelper::DecodeMuLaw(0x00), -32124);
  w32::BYTE be[4];
  WriteUInt32BigEndian(0x01020304, be);
  EXPECT_EQ(be[0], 1);
  EXPECT_EQ(be[3], 4);
  w32::DWORD v = 0x01020304;
  SwapUInt32(&v);
  EXPECT_EQ(v, 0x04030201u);
  // A uniform field doubles to a uniform frame; a frame without comb stays.
  const int w = 8, h = 10;
  const Bytes field(w * h * 3, 77);
  Bytes frame(w * h * 2 * 3, 0);
  FieldToFrame6Tap(field.data(), frame.data(), w, h, w, h * 2);
  for (w32::BYTE b : frame) ASSERT_EQ(b, 77);
  std::fill(frame.begin(), frame.end(), 0);
  FieldToFrame6TapMmx(field.data(), frame.data(), w, h, w, h * 2);
  for (w32::BYTE b : frame) ASSERT_EQ(b, 77);
  Bytes packed(w * h * 2, 0x90);
  const Bytes before = packed;
  DeinterlaceMmx(packed.data(), w, h);
  EXPECT_EQ(packed, before);
}

}  // namespace
