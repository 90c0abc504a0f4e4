// The tree sheet through the test kit: placement, the tree column, and the
// progress bar drawn by the worker on posts from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "config/tree_prop_sheet.h"
#include "core/app_state.h"
#include "w32/resources.h"
#include "w32/testkit_dialogs.h"

namespace {

using namespace w32;

constexpr UINT kPage = 9301;
constexpr COLORREF kBarFace = 0xFF6400, kFillFace = 0x00FFC4, kFillLight = 0x008064,
                   kFillDark = 0x00FFFF;

TEST(SheetPlacement, BesideCentredOrAlone) {
  struct Case {
    RECT main, sheet;
    int workW, workH;
    bool mainSet;
    POINT mainAt, sheetAt;
  };
  const RECT sheet{0, 0, 550, 380};
  const std::vector<Case> cases = {
      {{0, 0, 722, 608}, sheet, 1280, 1024, true, {0, 0}, {720, 0}},
      {{100, 50, 822, 658}, sheet, 1280, 1024, true, {4, 208}, {724, 208}},
      {{100, 50, 822, 658}, sheet, 1024, 768, false, {100, 50}, {237, 194}},
      {{100, 50, 822, 658}, {0, 0, 1101, 380}, 1024, 768, false, {100, 50}, {-39, 194}},
      {{100, 50, 822, 658}, {0, 0, 550, 900}, 1024, 768, false, {100, 50}, {237, 0}},
  };
  for (const Case& c : cases) {
    POINT m, s;
    EXPECT_EQ(PlaceSheetBesideMain(c.main, c.sheet, c.workW, c.workH, &m, &s), c.mainSet);
    EXPECT_EQ(m.x, c.mainAt.x);
    EXPECT_EQ(m.y, c.mainAt.y);
    EXPECT_EQ(s.x, c.sheetAt.x);
    EXPECT_EQ(s.y, c.sheetAt.y);
  }
}

// A sheet whose bar is 300 pixels wide at a known place.
class CBarSheet : public CTreePropSheet {
 public:
  using CTreePropSheet::CTreePropSheet;
  BOOL OnInitDialog() override {
    const BOOL r = CTreePropSheet::OnInitDialog();
    m_rcProgressBar = {200, 300, 500, 325};
    PublishProgressBlock(&m_ProgressRequest);
    return r;
  }
};

class TreeSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DialogTemplate t;
    t.id = kPage;
    t.caption = "General";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    RegisterDialogTemplate(t);
    g_lpApp = &app_;
  }
  void TearDown() override { g_lpApp = nullptr; }
  // Opens a modeless sheet on a UI thread; the thread ends when it closes.
  HWND Open(CTreePropSheet* sheet, const char* caption) {
    sheet->AddPage(&page_);
    ui_ = std::make_unique<testkit::UiThread>([sheet] {
      if (!sheet->Create()) return INT_PTR(-1);
      MSG msg;
      while (sheet->m_hWnd != 0 && GetMessage(&msg, 0, 0, 0) > 0) {
        if (sheet->PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      return INT_PTR(0);
    });
    HWND h = desk_.WaitFor("#32770", caption);
    desk_.WaitIdle();
    return h;
  }
  void Close(HWND h) {
    PostMessage(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(ui_->Join(), 0);
  }
  // Posts a command that does nothing: it returns once the previous one is done.
  static void Sync() { SendProgressRequest(5); }
  int Row() const { return 312; }

  testkit::Desktop desk_;
  CAppState app_;
  CPropertyPage page_{kPage};
  std::unique_ptr<testkit::UiThread> ui_;
};

TEST_F(TreeSheetTest, TreeColumnFollowsTheScale) {
  struct Case {
    float scale;
    int below;
  };
  for (const Case& c : {Case{1.0f, 28}, Case{1.25f, 35}, Case{1.01f, 28}}) {
    app_.fl_UIScale = c.scale;
    CTreePropSheet sheet("Tree sheet");
    HWND h = Open(&sheet, "Tree sheet");
    ASSERT_NE(h, 0u);
    HWND tree = desk_.Child(h, 0x7EEE);
    ASSERT_NE(tree, 0u);
    EXPECT_EQ(desk_.Text(tree), "PageTree");
    HWND tab = static_cast<HWND>(SendMessage(h, PSM_GETTABCONTROL, 0, 0));
    EXPECT_FALSE(desk_.Visible(tab));
    const RECT tr = desk_.WindowRect(tree), tabr = desk_.WindowRect(tab);
    EXPECT_EQ(tr.bottom - tabr.bottom, c.below) << c.scale;
    EXPECT_EQ(tr.right - tr.left, 145);
    EXPECT_EQ(tabr.left - tr.left, 150);  // every child moved by the tree's width
    Close(h);
  }
}

TEST_F(TreeSheetTest, BarDrawnByTheWorker) {
  CBarSheet sheet("Progress");
  HWND h = Open(&sheet, "Progress");
  ASSERT_NE(h, 0u);
  const int l = 200, y = Row();
  // Show: the frame and 0 % without fill.
  SendProgressRequest(kProgressShow);
  Sync();
  EXPECT_EQ(desk_.Pixel(h, l + 3, y), kBarFace);
  EXPECT_TRUE(sheet.m_bProgressShown);
  // Range 3, position 1: 98 pixels of fill, " 33 %" after it at +102.
  SendProgressRequest(kProgressSetRange, 3);
  SendProgressRequest(kProgressSetPosition, 1);
  Sync();
  EXPECT_EQ(desk_.Pixel(h, l + 2, 303), kFillLight);
  EXPECT_EQ(desk_.Pixel(h, l + 50, y), kFillFace);
  EXPECT_EQ(desk_.Pixel(h, l + 98, y), kFillFace);
  EXPECT_EQ(desk_.Pixel(h, l + 99, y), kFillDark);
  auto textIn = [&](int from, int to, COLORREF colour) {
    for (int x = from; x < to; ++x)
      for (int yy = 303; yy < 322; ++yy)
        if (desk_.Pixel(h, x, yy) == colour) return x;
    return -1;
  };
  EXPECT_EQ(textIn(l + 100, l + 102, kFillFace), -1);
  EXPECT_GE(textIn(l + 102, l + 160, kFillFace), l + 102);
  // Range 100: 50 draws 148 pixels with the text after; 51 draws 150 with it inside.
  SendProgressRequest(kProgressSetRange, 100);
  SendProgressRequest(kProgressSetPosition, 50);
  Sync();
  EXPECT_EQ(desk_.Pixel(h, l + 149, y), kFillDark);
  EXPECT_GE(textIn(l + 152, l + 200, kFillFace), l + 152);
  SendProgressRequest(kProgressSetPosition, 51);
  Sync();
  EXPECT_EQ(desk_.Pixel(h, l + 151, y), kFillDark);
  EXPECT_GE(textIn(l + 107, l + 150, kBarFace), l + 107);
  // A range change alone draws nothing; a repaint shows the frame at 0 %.
  SendProgressRequest(kProgressSetRange, 10);
  Sync();
  EXPECT_EQ(desk_.Pixel(h, l + 50, y), kFillFace);
  InvalidateRect(h, nullptr, TRUE);
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Pixel(h, l + 50, y), kBarFace);
  // Hide: the next repaint leaves the bar out.
  SendProgressRequest(kProgressHide);
  Sync();
  desk_.WaitIdle();
  EXPECT_FALSE(sheet.m_bProgressShown);
  EXPECT_NE(desk_.Pixel(h, l + 50, y), kBarFace);
  Close(h);
}

TEST_F(TreeSheetTest, NoRangeDrawsTheFrameAndZero) {
  CBarSheet sheet("No range");
  HWND h = Open(&sheet, "No range");
  ASSERT_NE(h, 0u);
  SendProgressRequest(kProgressShow);
  SendProgressRequest(kProgressSetPosition, 5);
  Sync();
  EXPECT_EQ(desk_.Pixel(h, 200 + 10, Row()), kBarFace);
  InvalidateRect(h, nullptr, TRUE);
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Pixel(h, 200 + 10, Row()), kBarFace);
  Close(h);
}

TEST_F(TreeSheetTest, PostsFromThreadsAndASheetClosedWhileClientsPost) {
  auto sheet = std::make_unique<CBarSheet>("Posting");
  HWND h = Open(sheet.get(), "Posting");
  ASSERT_NE(h, 0u);
  std::atomic<bool> stop{false};
  std::atomic<int> posts{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 3; ++i) {
    clients.emplace_back([&, i] {
      SendProgressRequest(kProgressShow);
      SendProgressRequest(kProgressSetRange, 100);
      for (int n = 0; !stop; n = (n + 7) % 101) {
        SendProgressRequest(kProgressSetPosition, static_cast<DWORD>(n + i));
        ++posts;
      }
      SendProgressRequest(kProgressHide);
    });
  }
  while (posts < 50) std::this_thread::yield();
  // The window goes first, the object (and its worker) while clients still post.
  Close(h);
  sheet.reset();
  EXPECT_EQ(g_pProgressBlock, nullptr);
  const int after = posts;
  while (posts < after + 10) std::this_thread::yield();  // posts without a sheet do nothing
  stop = true;
  for (auto& t : clients) t.join();
}

// A page that may refuse to be left.
class CRefusingPage : public CPropertyPage {
 public:
  explicit CRefusingPage(UINT id) : CPropertyPage(id) {}
  std::atomic<bool> refuse{false};
  BOOL OnKillActive() override { return refuse ? FALSE : CPropertyPage::OnKillActive(); }
};

TEST_F(TreeSheetTest, TreeWalksVetoesAndCaptions) {
  const std::vector<std::pair<UINT, const char*>> titles = {
      {9311, "Network"}, {9312, "DDNS"}, {9313, "DVR"}, {9314, "Record Setting"}};
  for (const auto& [id, title] : titles) {
    DialogTemplate t;
    t.id = id;
    t.caption = title;
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    RegisterDialogTemplate(t);
  }
  CRefusingPage network(9311), ddns(9312), dvr(9313), record(9314);
  struct Case {
    const char* model;
    const char* recordCaption;
  };
  for (const Case& c : {Case{"626M", "DVR-Record"}, Case{"652M", "Record Setting"}}) {
    app_.str_ProductID = c.model;
    CTreePropSheet sheet("Walks");
    for (CRefusingPage* p : {&network, &ddns, &dvr, &record}) sheet.AddPage(p);
    ui_ = std::make_unique<testkit::UiThread>([&sheet] {
      if (!sheet.Create()) return INT_PTR(-1);
      MSG msg;
      while (sheet.m_hWnd != 0 && GetMessage(&msg, 0, 0, 0) > 0) {
        if (sheet.PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      return INT_PTR(0);
    });
    HWND h = desk_.WaitFor("#32770", "Walks");
    ASSERT_NE(h, 0u);
    desk_.WaitIdle();
    CTreeCtrl* tree = sheet.GetTreeControl();
    auto selected = [&] { return std::string(tree->GetItemText(tree->GetSelectedItem())); };
    auto current = [&] { return static_cast<HWND>(SendMessage(h, PSM_GETCURRENTPAGEHWND, 0, 0)); };
    EXPECT_EQ(selected(), "Network");
    // Ctrl+Shift+Tab on the first root item: the deepest last item.
    desk_.Press(VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(selected(), "Record Setting");
    EXPECT_EQ(current(), record.m_hWnd);
    EXPECT_EQ(std::string(sheet.GetPageFrame()->GetCaption()), c.recordCaption);
    // Ctrl+Tab on the last item wraps to the first root item.
    desk_.Press(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(selected(), "Network");
    desk_.Press(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(selected(), "DDNS");
    // A page that refuses to be left keeps the tree's selection.
    ddns.refuse = true;
    desk_.Press(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(selected(), "DDNS");
    EXPECT_EQ(current(), ddns.m_hWnd);
    ddns.refuse = false;
    desk_.Press(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(selected(), "DVR");
    Close(h);
  }
}

HICON MakeIcon(COLORREF colour) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  ICONINFO info;
  info.hbmMask = CreateCompatibleBitmap(screen, 16, 16);
  info.hbmColor = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(dc, info.hbmColor);
  const RECT all{0, 0, 16, 16};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(0, screen);
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  return icon;
}

TEST_F(TreeSheetTest, TreeIconsFromTabsAndDefaults) {
  for (const auto& [id, title] :
       std::vector<std::pair<UINT, const char*>>{{9321, "Network"}, {9322, "DDNS"}}) {
    DialogTemplate t;
    t.id = id;
    t.caption = title;
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    RegisterDialogTemplate(t);
  }
  app_.str_ProductID = "652M";
  CPropertyPage network(9321), ddns(9322);
  ASSERT_TRUE(CTreePropSheet::AssignPageIcon(&network, MakeIcon(RGB(200, 0, 0))));
  CTreePropSheet sheet("Icons");
  ASSERT_TRUE(sheet.SetTreeMode(TRUE, TRUE, TRUE));
  CImageList defaults;
  defaults.Create(16, 16, ILC_COLOR | ILC_MASK, 0, 1);
  EXPECT_FALSE(sheet.SetDefaultTreeImages(&defaults));  // not two images
  for (COLORREF c : {RGB(0, 200, 0), RGB(0, 0, 200)}) {
    HICON icon = MakeIcon(c);
    defaults.Add(icon);
    DestroyIcon(icon);
  }
  ASSERT_TRUE(sheet.SetDefaultTreeImages(&defaults));
  sheet.AddPage(&network);
  sheet.AddPage(&ddns);
  ui_ = std::make_unique<testkit::UiThread>([&sheet] {
    if (!sheet.Create()) return INT_PTR(-1);
    MSG msg;
    while (sheet.m_hWnd != 0 && GetMessage(&msg, 0, 0, 0) > 0) {
      if (sheet.PreTranslateMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return INT_PTR(0);
  });
  HWND h = desk_.WaitFor("#32770", "Icons");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();
  EXPECT_FALSE(sheet.SetTreeMode(FALSE));  // the window exists
  // The tab's icon keeps its index; the two defaults come last.
  ASSERT_EQ(sheet.m_TreeIcons.GetImageCount(), 3);
  CTreeCtrl* tree = sheet.GetTreeControl();
  auto imageOf = [&](HTREEITEM item) {
    int image = -2, selected = -2;
    tree->GetItemImage(item, image, selected);
    return image;
  };
  HTREEITEM first = tree->GetRootItem();
  EXPECT_EQ(std::string(tree->GetItemText(first)), "Network");
  EXPECT_EQ(imageOf(first), 0);
  HTREEITEM second = tree->GetChildItem(first);
  EXPECT_EQ(std::string(tree->GetItemText(second)), "DDNS");
  EXPECT_EQ(imageOf(second), 2);  // no icon of its own
  // A node that only a page path makes shows the first default icon.
  HTREEITEM leaf = sheet.CreatePageTreeItem("Group::Leaf", TVI_ROOT);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(imageOf(tree->GetParentItem(leaf)), 1);
  // The caption band carries the selected item's icon.
  auto* frame = dynamic_cast<CPageFrameWnd*>(sheet.GetPageFrame());
  ASSERT_NE(frame, nullptr);
  HICON captionIcon = 0;
  EXPECT_EQ(std::string(frame->GetCaption(&captionIcon)), "Network");
  EXPECT_EQ(frame->m_CaptionImages.GetImageCount(), 1);
  Close(h);
  EXPECT_TRUE(CTreePropSheet::ReleasePageIcon(&network));
  EXPECT_FALSE(CTreePropSheet::ReleasePageIcon(&network));
}

// Once the window is gone the worker draws into no window: the sheet object
// (and its worker) stays until SYSTEM CONFIG deletes it.
TEST_F(TreeSheetTest, TheWorkerForgetsTheWindowThatWent) {
  CBarSheet sheet("Gone");
  HWND h = Open(&sheet, "Gone");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(sheet.m_hProgressWindow.load(), h);
  Close(h);
  EXPECT_EQ(sheet.m_hProgressWindow.load(), 0u);
  SendProgressRequest(kProgressShow);
  Sync();
  EXPECT_TRUE(sheet.m_bProgressShown);
}

}  // namespace
