// The framework: application life, handle map, message maps, reflection and
// the PreTranslateMessage walk, driven through the headless screen.

#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

constexpr UINT kFrameDialog = 9101;
constexpr UINT WM_PRIVATE = WM_USER + 15;
constexpr UINT WM_ENTERSEEN = WM_USER + 33;

DialogItemTemplate Item(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                        DWORD style) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.text = text;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_VISIBLE;
  return it;
}

void RegisterFrameTemplate() {
  DialogTemplate t;
  t.id = kFrameDialog;
  t.caption = "Frame";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 200;
  t.cy = 120;
  t.items = {
      Item("Edit", 1040, "", 8, 8, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
      Item("Button", 400, "", 100, 8, 40, 20,
           BS_PUSHBUTTON | WS_TABSTOP),  // owner-drawn by its class
      Item("Button", 500, "Apply", 8, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
      Item("Button", IDOK, "OK", 80, 90, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
      Item("Button", IDCANCEL, "Cancel", 140, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
  };
  RegisterDialogTemplate(t);
}

// An owner-drawn button that records the draw requests it gets.
class CDrawButton : public CButton {
 public:
  struct Draw {
    UINT action;
    UINT state;
  };
  std::vector<Draw> draws;
  bool presubclassed = false;

  void PreSubclassWindow() override {
    CButton::PreSubclassWindow();
    presubclassed = true;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  }
  void DrawItem(DRAWITEMSTRUCT* dis) override {
    draws.push_back({dis->itemAction, dis->itemState});
    CDC* dc = CDC::FromHandle(dis->hDC);
    CBrush brush(dis->itemState & ODS_SELECTED ? RGB(200, 0, 0) : RGB(0, 0, 200));
    dc->FillRect(&dis->rcItem, &brush);
  }
};

class CFrameDlg : public CDialog {
 public:
  CFrameDlg() : CDialog(kFrameDialog) {}
  CDrawButton m_draw;
  std::vector<std::string> log;
  bool swallowEnter = false;

  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 400, m_draw); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    log.push_back("init");
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (swallowEnter && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
      PostMessage(WM_ENTERSEEN);
      return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
  }
  void OnOK() override {
    log.push_back("ok");
    CDialog::OnOK();
  }

 protected:
  afx_msg void OnApply() { log.push_back("apply"); }
  afx_msg LRESULT OnPrivate(WPARAM w, LPARAM l) {
    log.push_back("private " + std::to_string(w) + " " + std::to_string(l));
    return 77;
  }
  afx_msg LRESULT OnEnterSeen(WPARAM, LPARAM) {
    log.push_back("enter");
    return 0;
  }
  afx_msg void OnTimer(UINT_PTR id) {
    log.push_back("timer " + std::to_string(id));
    KillTimer(id);
  }
  afx_msg void OnEditChange() { log.push_back("change"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFrameDlg, CDialog)
ON_BN_CLICKED(500, &CFrameDlg::OnApply)
ON_MESSAGE(WM_PRIVATE, &CFrameDlg::OnPrivate)
ON_MESSAGE(WM_ENTERSEEN, &CFrameDlg::OnEnterSeen)
ON_WM_TIMER()
ON_EN_CHANGE(1040, &CFrameDlg::OnEditChange)
END_MESSAGE_MAP()

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterFrameTemplate(); }
  testkit::Desktop desk_;
};

TEST_F(FrameworkTest, MessageMapRoutesCommandsMessagesAndTimers) {
  CFrameDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Frame");
  desk_.WaitIdle();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), &dlg);
  desk_.Click(GetDlgItem(h, 500));
  EXPECT_EQ(SendMessage(h, WM_PRIVATE, 3, 4), 77);
  SetTimer(h, 9, 1000, nullptr);
  desk_.Advance(1000);
  desk_.Click(GetDlgItem(h, 1040));
  desk_.Type("x");
  desk_.Press(VK_RETURN);  // the default button: OnOK
  EXPECT_EQ(ui.Join(), IDOK);
  EXPECT_EQ(dlg.log,
            (std::vector<std::string>{"init", "apply", "private 3 4", "timer 9", "change", "ok"}));
  EXPECT_EQ(dlg.m_hWnd, 0u);  // detached when the window went
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(FrameworkTest, OwnerDrawnButtonGetsItsDrawRequestsWithStates) {
  CFrameDlg dlg;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Frame");
  desk_.WaitIdle();
  ASSERT_NE(h, 0u);
  HWND b = GetDlgItem(h, 400);
  desk_.WaitIdle();
  EXPECT_TRUE(dlg.m_draw.presubclassed);
  EXPECT_EQ(GetWindowLongPtr(b, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_OWNERDRAW));
  ASSERT_FALSE(dlg.m_draw.draws.empty());
  EXPECT_EQ(dlg.m_draw.draws.front().action, ODA_DRAWENTIRE);
  EXPECT_EQ(desk_.Pixel(b, 5, 5), RGB(0, 0, 200));
  dlg.m_draw.draws.clear();
  RECT rc = desk_.ClientRect(b);
  POINT mid{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  desk_.MouseDown(mid);
  EXPECT_EQ(desk_.Pixel(b, 5, 5), RGB(200, 0, 0));
  desk_.MouseUp(mid);
  // Pressed (selected and focused), then released (focused).
  bool sawSelected = false, sawReleased = false;
  for (const auto& d : dlg.m_draw.draws) {
    if (d.action == ODA_SELECT && (d.state & ODS_SELECTED) && (d.state & ODS_FOCUS))
      sawSelected = true;
    if (sawSelected && d.action == ODA_SELECT && !(d.state & ODS_SELECTED)) sawReleased = true;
  }
  EXPECT_TRUE(sawSelected);
  EXPECT_TRUE(sawReleased);
  EnableWindow(b, FALSE);
  desk_.WaitIdle();
  EXPECT_TRUE(dlg.m_draw.draws.back().state & ODS_DISABLED);
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), IDCANCEL);
}

TEST_F(FrameworkTest, PreTranslateWalkSeesKeysFirst) {
  CFrameDlg dlg;
  dlg.swallowEnter = true;
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Frame");
  desk_.WaitIdle();
  ASSERT_NE(h, 0u);
  desk_.Press(VK_RETURN);  // consumed by the dialog's PreTranslateMessage
  EXPECT_FALSE(ui.Done());
  desk_.Press(VK_ESCAPE);  // passed on: IsDialogMessage sends IDCANCEL
  EXPECT_EQ(ui.Join(), IDCANCEL);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "enter"}));
}

TEST_F(FrameworkTest, HandleMapAttachDetachAndTemporaries) {
  HWND h = CreateWindowEx(0, "Static", "plain", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  CWnd* temp = CWnd::FromHandle(h);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hWnd, h);
  EXPECT_EQ(CWnd::FromHandle(h), temp);  // the same wrapper until idle
  CString text;
  temp->GetWindowText(text);
  EXPECT_EQ(text, "plain");
  CWnd::DeleteTempMap();
  CWnd own;
  EXPECT_TRUE(own.Attach(h));
  EXPECT_EQ(CWnd::FromHandlePermanent(h), &own);
  CWnd other;
  EXPECT_FALSE(other.Attach(h));  // one object per window
  EXPECT_EQ(own.Detach(), h);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_EQ(CWnd::FromHandle(0), nullptr);
  DestroyWindow(h);
}

// A window of the framework's own class that deletes itself when destroyed.
std::atomic<int> g_selfDeleted{0};
class CSelfOwned : public CWnd {
 public:
  std::vector<std::string>* log = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    log->push_back("create");
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnDestroy() {
    log->push_back("destroy");
    CWnd::OnDestroy();
  }
  void PostNcDestroy() override {
    ++g_selfDeleted;
    delete this;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfOwned, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(FrameworkTest, CreateSeesCreationAndPostNcDestroyEndsTheObject) {
  g_selfDeleted = 0;
  std::vector<std::string> log;
  auto* w = new CSelfOwned;
  w->log = &log;
  ASSERT_TRUE(w->CreateEx(0, AfxRegisterWndClass(0), "self", WS_POPUP, 0, 0, 20, 20, 0, 0));
  HWND h = w->m_hWnd;
  EXPECT_TRUE(w->DestroyWindow());
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(g_selfDeleted.load(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "destroy"}));
}

// ---- the application object ----
struct AppLog {
  std::vector<std::string> steps;
};
class CTestApp : public CWinApp {
 public:
  CTestApp(AppLog* log, BOOL initResult) : CWinApp("Test App"), log_(log), init_(initResult) {
    log_->steps.push_back("construct");
  }
  BOOL InitInstance() override {
    log_->steps.push_back("init");
    SetRegistryKey("Test Company");
    Enable3dControls();
    AfxEnableControlContainer();
    if (init_) PostQuitMessage(5);
    return init_;
  }
  int Run() override {
    log_->steps.push_back("run");
    return CWinApp::Run();
  }
  int ExitInstance() override {
    log_->steps.push_back("exit");
    return 9;
  }

 private:
  AppLog* log_;
  BOOL init_;
};

TEST_F(FrameworkTest, ApplicationRunsOnlyAfterASuccessfulInit) {
  for (BOOL ok : {TRUE, FALSE}) {
    AppLog log;
    int code = -1;
    testkit::UiThread ui([&]() -> INT_PTR {
      CTestApp app(&log, ok);
      EXPECT_EQ(AfxGetApp(), &app);
      code = AfxWinMain();
      return 0;
    });
    ui.Join();
    EXPECT_EQ(code, 9);
    if (ok)
      EXPECT_EQ(log.steps, (std::vector<std::string>{"construct", "init", "run", "exit"}));
    else
      EXPECT_EQ(log.steps, (std::vector<std::string>{"construct", "init", "exit"}));
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_NE(AfxGetInstanceHandle(), 0u);
}

TEST_F(FrameworkTest, AfxMessageBoxUsesTheApplicationName) {
  testkit::MessageBoxRecorder boxes;
  AppLog log;
  CTestApp app(&log, FALSE);
  RegisterString(4081, "Username or password is not correct");
  AfxMessageBox(4081);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.At(0).caption, "Test App");
  EXPECT_EQ(boxes.At(0).text, "Username or password is not correct");
}

// ---- ownership: the main window, what it owns, boxes and dialogs ----

constexpr UINT kMainDialog = 9102, kToolDialog = 9104, kSheetPage = 9105;
constexpr UINT WM_OPENSHEET = WM_USER + 40, WM_ASK = WM_USER + 41, WM_CLOSEMAIN = WM_USER + 42,
               WM_OPENTOOL = WM_USER + 43, WM_OPENPANEL = WM_USER + 44;

void RegisterOwnershipTemplates() {
  DialogTemplate t;
  t.style = WS_POPUP;  // captionless, as the main window
  t.exStyle = WS_EX_APPWINDOW | WS_EX_TOOLWINDOW;
  t.id = kMainDialog;
  t.caption = "Main";
  t.x = 20;
  t.y = 20;
  t.cx = 300;
  t.cy = 200;
  RegisterDialogTemplate(t);
  t = DialogTemplate();
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.id = kToolDialog;
  t.caption = "Tool";
  t.x = 10;
  t.y = 10;
  t.cx = 100;
  t.cy = 50;
  t.items = {Item("Button", IDOK, "OK", 10, 30, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)};
  RegisterDialogTemplate(t);
  t = DialogTemplate();
  t.id = kSheetPage;
  t.caption = "Network";
  t.style = WS_CHILD | WS_CAPTION;
  t.cx = 200;
  t.cy = 100;
  RegisterDialogTemplate(t);
}

struct Ownership {
  std::atomic<int> boxAnswer{0};
  std::atomic<int> toolResult{0};
};

// A modeless settings sheet, as the main window's settings button opens it.
class CAskSheet : public CPropertySheet {
 public:
  explicit CAskSheet(Ownership* o) : CPropertySheet("Settings"), page_(kSheetPage), o_(o) {
    AddPage(&page_);
  }

 protected:
  afx_msg LRESULT OnAsk(WPARAM, LPARAM) {
    o_->boxAnswer = AfxMessageBox("Port number is wrong");
    return 0;
  }
  DECLARE_MESSAGE_MAP()
  CPropertyPage page_;
  Ownership* o_;
};
BEGIN_MESSAGE_MAP(CAskSheet, CPropertySheet)
ON_MESSAGE(WM_ASK, &CAskSheet::OnAsk)
END_MESSAGE_MAP()

class CMainDlg : public CDialog {
 public:
  explicit CMainDlg(Ownership* o) : CDialog(kMainDialog), o_(o), sheet_(o) {}

 protected:
  afx_msg LRESULT OnOpenSheet(WPARAM, LPARAM) {
    sheet_.Create();  // modeless, without a parent
    return 0;
  }
  afx_msg LRESULT OnOpenPanel(WPARAM, LPARAM) {
    panel_.Create(kToolDialog);  // a modeless dialog without a parent
    panel_.ShowWindow(SW_SHOW);
    return 0;
  }
  afx_msg LRESULT OnOpenTool(WPARAM, LPARAM) {
    CDialog tool(kToolDialog);  // modal, without a parent
    o_->toolResult = static_cast<int>(tool.DoModal());
    return 0;
  }
  afx_msg LRESULT OnCloseMain(WPARAM, LPARAM) {
    DestroyWindow();  // as the main window's close button does
    return 0;
  }
  DECLARE_MESSAGE_MAP()
  Ownership* o_;
  CAskSheet sheet_;
  CDialog panel_;
};
BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_MESSAGE(WM_OPENSHEET, &CMainDlg::OnOpenSheet)
ON_MESSAGE(WM_OPENPANEL, &CMainDlg::OnOpenPanel)
ON_MESSAGE(WM_OPENTOOL, &CMainDlg::OnOpenTool)
ON_MESSAGE(WM_CLOSEMAIN, &CMainDlg::OnCloseMain)
END_MESSAGE_MAP()

// An application without a name whose main window runs as a modal dialog.
class CMainApp : public CWinApp {
 public:
  explicit CMainApp(Ownership* o) : CWinApp(nullptr), o_(o) {}
  BOOL InitInstance() override {
    CMainDlg main(o_);
    m_pMainWnd = &main;
    main.DoModal();
    if (m_pMainWnd == &main) m_pMainWnd = nullptr;
    return FALSE;
  }

 private:
  Ownership* o_;
};

TEST_F(FrameworkTest, BoxesAndDialogsBelongToTheActiveWindowOrTheMainWindow) {
  RegisterOwnershipTemplates();
  Ownership o;
  testkit::UiThread ui([&]() -> INT_PTR {
    CMainApp app(&o);
    return AfxWinMain();
  });
  HWND main = desk_.WaitFor("#32770", "Main");
  desk_.WaitIdle();
  ASSERT_NE(main, 0u);

  // A modal dialog without a parent: the main window (active) owns it and is
  // disabled; it stands at its template's place in the main window.
  PostMessage(main, WM_OPENTOOL, 0, 0);
  HWND tool = desk_.WaitFor("#32770", "Tool");
  desk_.WaitIdle();
  ASSERT_NE(tool, 0u);
  EXPECT_EQ(GetWindow(tool, GW_OWNER), main);
  EXPECT_FALSE(IsWindowEnabled(main));
  RECT m = desk_.ClientRect(main), t = desk_.WindowRect(tool);
  EXPECT_EQ(t.left, m.left + 20);
  EXPECT_EQ(t.top, m.top + 20);
  desk_.Press(VK_RETURN);
  EXPECT_TRUE(desk_.WaitIdle());
  EXPECT_EQ(o.toolResult.load(), IDOK);
  EXPECT_TRUE(IsWindowEnabled(main));

  // A worker's box: owned by the main window, centred on it, which it
  // disables; captioned with the program's name.
  testkit::UiThread worker([] { return static_cast<INT_PTR>(AfxMessageBox("From a worker")); });
  HWND box = desk_.WaitFor("#32770", program_invocation_short_name);
  desk_.WaitIdle();
  ASSERT_NE(box, 0u);
  EXPECT_EQ(GetWindow(box, GW_OWNER), main);
  EXPECT_FALSE(IsWindowEnabled(main));
  RECT mw = desk_.WindowRect(main), b = desk_.WindowRect(box);
  EXPECT_NEAR((b.left + b.right) / 2, (mw.left + mw.right) / 2, 1);
  EXPECT_NEAR((b.top + b.bottom) / 2, (mw.top + mw.bottom) / 2, 1);
  ASSERT_TRUE(testkit::ClickButton(desk_, box, "OK"));
  EXPECT_EQ(worker.Join(), IDOK);
  EXPECT_TRUE(IsWindowEnabled(main));

  // A modeless dialog without a parent belongs to the main window.
  PostMessage(main, WM_OPENPANEL, 0, 0);
  HWND panel = desk_.WaitFor("#32770", "Tool");
  desk_.WaitIdle();
  ASSERT_NE(panel, 0u);
  EXPECT_EQ(GetWindow(panel, GW_OWNER), main);

  // A modeless sheet: a box shown from it belongs to it (the active window)
  // and blocks it only.
  PostMessage(main, WM_OPENSHEET, 0, 0);
  HWND sheet = desk_.WaitFor("#32770", "Settings");
  desk_.WaitIdle();
  ASSERT_NE(sheet, 0u);
  PostMessage(sheet, WM_ASK, 0, 0);
  box = desk_.WaitFor("#32770", program_invocation_short_name);
  desk_.WaitIdle();
  ASSERT_NE(box, 0u);
  EXPECT_EQ(GetWindow(box, GW_OWNER), sheet);
  EXPECT_FALSE(IsWindowEnabled(sheet));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(desk_.TopLevels().front(), box);

  // Closing the main window now ends what it owns first and the box's
  // loop; the application ends, the sheet with it.
  PostMessage(main, WM_CLOSEMAIN, 0, 0);
  EXPECT_EQ(ui.Join(), 0);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_FALSE(IsWindow(sheet));
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(o.boxAnswer.load(), IDOK);
}

TEST_F(FrameworkTest, DoModalOfAMissingTemplateAnswersMinusOne) {
  CDialog dlg(static_cast<UINT>(4711));
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(dlg.m_hWnd, 0u);
}

}  // namespace
