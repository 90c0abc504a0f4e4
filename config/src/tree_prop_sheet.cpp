// The tree sheet's frame: opening (placement, tree column, bar and title
// rectangles), the title box and the progress bar with its worker.
#include "config/tree_prop_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/app_state.h"
#include "core/utilities.h"
#include "liveview/velmoran_dlg.h"
#include "w32/kernel.h"

using namespace w32;

IMPLEMENT_DYNAMIC(CTreePropSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CTreePropSheet, CPropertySheet)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_NOTIFY(TVN_SELCHANGINGA, CTreePropSheet::kPageTreeId, &CTreePropSheet::OnPageTreeSelChanging)
ON_NOTIFY(TVN_SELCHANGINGW, CTreePropSheet::kPageTreeId, &CTreePropSheet::OnPageTreeSelChanging)
ON_NOTIFY(TVN_SELCHANGEDA, CTreePropSheet::kPageTreeId, &CTreePropSheet::OnPageTreeSelChanged)
ON_NOTIFY(TVN_SELCHANGEDW, CTreePropSheet::kPageTreeId, &CTreePropSheet::OnPageTreeSelChanged)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kBarFace = 0xFF6400, kBarShadow = 0x401900;
constexpr COLORREF kFillFace = 0x00FFC4, kFillLight = 0x008064, kFillDark = 0x00FFFF;
constexpr COLORREF kTitleFace = 0x803200, kTitleLight = 0xE66400;
constexpr DWORD kProgressStackSize = 2048;
// The title keeps this far from the box's sides, and is never made smaller
// than this.
constexpr int kTitleMargin = 5, kTitleMinHeight = 8;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

void Frame3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  CDC wrap;
  wrap.Attach(dc);
  wrap.Draw3dRect(&r, topLeft, bottomRight);
  wrap.Detach();
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

int ProgressFillWidth(const RECT& bar, int position, int range) {
  if (range == 0) return 0;
  return static_cast<int>(static_cast<long long>(position) * (Width(bar) - 4) / range);
}

int ProgressPercent(int position, int range) {
  if (range == 0) return 0;
  return static_cast<int>(static_cast<long long>(position) * 100 / range);
}

bool PlaceSheetBesideMain(const RECT& m, const RECT& s, int workWidth, int workHeight,
                          POINT* mainAt, POINT* sheetAt) {
  const int mw = Width(m), mh = Height(m), sw = Width(s), sh = Height(s);
  *mainAt = {m.left, m.top};
  if (m.left + mw + sw <= workWidth) {
    *sheetAt = {m.left + mw - 2, m.top};
    return true;
  }
  if (mw + sw <= workWidth) {
    const int x = (workWidth - (mw + sw)) >> 1;
    const int y = (workHeight - mh) >> 1;
    *mainAt = {x, y};
    *sheetAt = {x + mw - 2, y};
    return true;
  }
  const int x = (workWidth - sw) >> 1;
  int y = (workHeight - sh) >> 1;
  if (y < 0) y = 0;
  *sheetAt = {x, y};
  return false;
}

CTreePropSheet::CTreePropSheet() = default;
CTreePropSheet::CTreePropSheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage) {}
CTreePropSheet::CTreePropSheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {}

CTreePropSheet::~CTreePropSheet() {
  StopProgressWorker();
  delete m_pPageTree;
  m_pPageTree = nullptr;
  delete m_pPageFrame;
  m_pPageFrame = nullptr;
}

CTreeCtrl* CTreePropSheet::CreatePageTreeObject() { return new CTreeCtrl; }

CPageFrame* CTreePropSheet::CreatePageFrameObject() { return new CPageFrameWnd; }

BOOL CTreePropSheet::SetTreeMode(BOOL treeMode, BOOL pageCaption, BOOL treeIcons) {
  if (m_hWnd != 0) return FALSE;
  m_bTreeMode = treeMode;
  if (treeMode) {
    m_bShowPageCaption = pageCaption;
    m_bTreeIcons = treeIcons;
  }
  return TRUE;
}

BOOL CTreePropSheet::SetDefaultTreeImages(CImageList* images) {
  if (images == nullptr || images->GetImageCount() != 2) return FALSE;
  int cx = 16, cy = 16;
  images->GetIconSize(&cx, &cy);
  m_DefaultTreeIcons.DeleteImageList();
  m_DefaultTreeIcons.Create(cx, cy, ILC_COLOR | ILC_MASK, 0, 1);
  for (int i = 0; i < 2; ++i) {
    HICON icon = images->ExtractIcon(i);
    m_DefaultTreeIcons.Add(icon);
    if (icon != 0) DestroyIcon(icon);
  }
  if (m_hWnd != 0) RefillPageTree();
  return TRUE;
}

BOOL CTreePropSheet::AssignPageIcon(CPropertyPage* page, HICON icon) {
  if (page == nullptr || icon == 0) return FALSE;
  page->m_psp.dwFlags |= PSP_USEHICON;
  page->m_psp.hIcon = icon;
  return TRUE;
}

BOOL CTreePropSheet::AssignPageIcon(CPropertyPage* page, CImageList& images, int index) {
  return AssignPageIcon(page, images.ExtractIcon(index));
}

BOOL CTreePropSheet::ReleasePageIcon(CPropertyPage* page) {
  if (page == nullptr || !(page->m_psp.dwFlags & PSP_USEHICON) || page->m_psp.hIcon == 0)
    return FALSE;
  DestroyIcon(page->m_psp.hIcon);
  page->m_psp.hIcon = 0;
  page->m_psp.dwFlags &= ~PSP_USEHICON;
  return TRUE;
}

BOOL CTreePropSheet::SetTreeColumnWidth(int width) {
  if (m_hWnd != 0) return FALSE;
  m_nTreeWidth = width;
  return TRUE;
}

DWORD CTreePropSheet::SetEmptyPageDrawFlags(DWORD flags) {
  if (m_pPageFrame == nullptr) return 0;
  const DWORD previous = m_pPageFrame->GetMsgFormat();
  m_pPageFrame->SetMsgFormat(flags);
  return previous;
}

void CTreePropSheet::MoveChildWindows(int dx, int dy) {
  for (HWND child = ::w32::GetWindow(m_hWnd, GW_CHILD); child != 0;
       child = ::w32::GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::w32::GetWindowRect(child, &r);
    ::w32::OffsetRect(&r, dx, dy);
    POINT tl{r.left, r.top};
    ::w32::ScreenToClient(m_hWnd, &tl);
    ::w32::MoveWindow(child, tl.x, tl.y, Width(r), Height(r), TRUE);
  }
}

BOOL CTreePropSheet::OnInitDialog() {
  if (m_bTreeMode) {
    // The tree's icons have the size of the default icons, when there are any.
    int cx = 16, cy = 16;
    if (m_DefaultTreeIcons.GetSafeHandle() != nullptr) m_DefaultTreeIcons.GetIconSize(&cx, &cy);
    m_TreeIcons.DeleteImageList();
    m_TreeIcons.Create(cx, cy, ILC_COLOR | ILC_MASK, 0, 1);
  }
  const BOOL result = CPropertySheet::OnInitDialog();
  const HWND tabs = static_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
  if (!m_bTreeMode || tabs == 0 || !::w32::IsWindow(tabs)) return result;
  ::w32::ShowWindow(tabs, SW_HIDE);
  ::w32::EnableWindow(tabs, FALSE);
  RECT t;
  ::w32::GetWindowRect(tabs, &t);
  POINT tl{t.left, t.top}, br{t.right, t.bottom};
  ::w32::ScreenToClient(m_hWnd, &tl);
  ::w32::ScreenToClient(m_hWnd, &br);
  t = {tl.x, tl.y, br.x, br.y};

  // The page frame takes the tab row's place.
  m_pPageFrame = CreatePageFrameObject();
  if (m_pPageFrame == nullptr) AfxThrowMemoryException();
  m_pPageFrame->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, t, this, 0xFFFF);
  m_pPageFrame->SetShowCaption(m_bShowPageCaption);

  // The sheet grows by the tree column and room for the bar and the title.
  ::w32::GetWindowRect(m_hWnd, &m_rcSheetWindow);
  m_rcSheetWindow.bottom += 80;
  m_rcSheetWindow.right += m_nTreeWidth;
  CVelmoranDlg* main = g_lpApp ? g_lpApp->p_MainDialog : nullptr;
  RECT work{0, 0, 0, 0};
  if (main != nullptr && main->m_hWnd != 0 && ::w32::IsWindow(main->m_hWnd)) {
    ::w32::GetWindowRect(main->m_hWnd, &m_rcMainWindow);
    work = main->m_rcWorkArea;
  } else {
    // No main window: the sheet is centred on the work area alone.
    ::w32::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    m_rcMainWindow = {0, 0, 1 << 20, 0};
  }
  POINT mainAt, sheetAt;
  const bool moveMain = PlaceSheetBesideMain(m_rcMainWindow, m_rcSheetWindow, Width(work),
                                             Height(work), &mainAt, &sheetAt);
  if (moveMain && main != nullptr && main->m_hWnd != 0 && ::w32::IsWindow(main->m_hWnd)) {
    ::w32::SetWindowPos(main->m_hWnd, HWND_TOP, mainAt.x, mainAt.y, Width(m_rcMainWindow),
                        Height(m_rcMainWindow), SWP_FRAMECHANGED);
    ::w32::OffsetRect(&m_rcMainWindow, mainAt.x - m_rcMainWindow.left,
                      mainAt.y - m_rcMainWindow.top);
  }
  ::w32::SetWindowPos(m_hWnd, HWND_TOP, sheetAt.x, sheetAt.y, Width(m_rcSheetWindow),
                      Height(m_rcSheetWindow), SWP_FRAMECHANGED);
  ::w32::OffsetRect(&m_rcSheetWindow, sheetAt.x - m_rcSheetWindow.left,
                    sheetAt.y - m_rcSheetWindow.top);

  MoveChildWindows(m_nTreeWidth, 0);
  const float scale = g_lpApp ? g_lpApp->fl_UIScale : 1.0f;
  RECT tree{t.left, t.top, t.left + m_nTreeWidth - 5, t.bottom + static_cast<int>(28.0f * scale)};
  m_rcProgressBar = {tree.right + 15, t.bottom + 15, Width(m_rcSheetWindow) - 15, t.bottom + 40};
  m_rcTitleBox = {tree.left + 2, tree.bottom + 10, tree.right - 2, Height(m_rcSheetWindow) - 40};

  // The caption band is as high as a row of tabs.
  int captionHeight = 0;
  {
    CTabCtrl probe;
    if (probe.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, t, this, 0x1234)) {
      probe.InsertItem(0, "");
      RECT item{0, 0, 0, 0};
      probe.GetItemRect(0, &item);
      captionHeight = item.bottom - item.top;
      probe.DestroyWindow();
    }
  }
  m_pPageFrame->SetCaptionHeight(captionHeight);
  if (!m_bShowPageCaption) {
    // Without the band the pages move up into its room.
    CWnd* frame = m_pPageFrame->GetWnd();
    RECT fr;
    ::w32::GetWindowRect(frame->m_hWnd, &fr);
    POINT ftl{fr.left, fr.top}, fbr{fr.right, fr.bottom};
    ::w32::ScreenToClient(m_hWnd, &ftl);
    ::w32::ScreenToClient(m_hWnd, &fbr);
    ftl.y += captionHeight;
    ::w32::MoveWindow(frame->m_hWnd, ftl.x, ftl.y, fbr.x - ftl.x, fbr.y - ftl.y, TRUE);
    MoveChildWindows(0, -captionHeight);
    tree.bottom -= captionHeight;
    RECT sr;
    ::w32::GetWindowRect(m_hWnd, &sr);
    sr.top += captionHeight / 2;
    sr.bottom -= captionHeight - captionHeight / 2;
    if (HWND parent = ::w32::GetParent(m_hWnd)) {
      POINT a{sr.left, sr.top}, b{sr.right, sr.bottom};
      ::w32::ScreenToClient(parent, &a);
      ::w32::ScreenToClient(parent, &b);
      sr = {a.x, a.y, b.x, b.y};
    }
    ::w32::MoveWindow(m_hWnd, sr.left, sr.top, Width(sr), Height(sr), TRUE);
  }

  m_pPageTree = CreatePageTreeObject();
  if (m_pPageTree == nullptr) AfxThrowMemoryException();
  m_pPageTree->CreateEx(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, 0x50010227, tree, this, 0x7EEE);
  ::w32::SetWindowText(m_pPageTree->m_hWnd, "PageTree");
  if (m_bTreeIcons) {
    m_pPageTree->SetImageList(&m_TreeIcons, TVSIL_NORMAL);
    m_pPageTree->SetImageList(&m_TreeIcons, TVSIL_STATE);
  }
  RefillPageTree();
  if (static_cast<int>(::w32::SendMessage(tabs, TCM_GETCURSEL, 0, 0)) >= 0)
    SelectPageTreeItem(static_cast<int>(::w32::SendMessage(tabs, TCM_GETCURSEL, 0, 0)));

  StartProgressWorker();
  return result;
}

void CTreePropSheet::OnDestroy() {
  CPropertySheet::OnDestroy();
  // The worker outlives the window: it draws into no window from now on.
  m_hProgressWindow.store(0);
  delete m_pPageTree;
  m_pPageTree = nullptr;
  delete m_pPageFrame;
  m_pPageFrame = nullptr;
  m_TreeIcons.DeleteImageList();
}

CFont* CTreePropSheet::CreateTitleFont(CDC* dc, CFont* font, int height) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = 400;
  lf.lfItalic = 1;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = 0x22;  // variable pitch, Swiss
  std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", "Times New Roman");
  if (!font->CreateFontIndirect(&lf)) return nullptr;
  return CFont::FromHandle(static_cast<HFONT>(SelectObject(dc->GetSafeHdc(), font->GetSafeHandle())));
}

const char* CTreePropSheet::TitleText() {
  const CString product = g_lpApp ? g_lpApp->str_ProductID : CString();
  if (product == "652M" || IsModel830T()) return "Video Server";
  if (product == "626M") return "16CH DVR";
  if (product == "618M") return "8CH DVR";
  if (product == "614M") return "4CH DVR";
  if (IsModel351HFamily()) return "DVR Setting";
  return "";
}

void CTreePropSheet::DrawTitleBox(HDC dc, const RECT& box, const char* title) {
  HBRUSH brush = CreateSolidBrush(kTitleFace);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  FillRect(dc, &box, brush);
  Frame3d(dc, box, kTitleLight, kBarShadow);
  RECT inner = box;
  ::w32::InflateRect(&inner, -1, -1);
  Frame3d(dc, inner, kTitleLight, kBarShadow);

  // The title's height is seven tenths of the box's, made smaller when the
  // text would not fit between the frames at that size.
  const int length = static_cast<int>(std::strlen(title));
  const int room = Width(box) - 2 * kTitleMargin;
  int height = Height(box) * 7 / 10;
  CDC wrap;
  wrap.Attach(dc);
  CFont font;
  CFont* oldFont = nullptr;
  for (;;) {
    font.DeleteObject();
    oldFont = CreateTitleFont(&wrap, &font, -height);
    if (oldFont == nullptr) break;
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, title, length, &extent);
    if (extent.cx <= room || height <= kTitleMinHeight) break;
    SelectObject(dc, oldFont->GetSafeHandle());
    height = std::max(kTitleMinHeight, std::min(height - 1, height * room / extent.cx));
  }
  wrap.Detach();
  if (oldFont != nullptr) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // At the full size the title starts 3 pixels below the box's top; a
    // smaller one stands in the middle of the box.
    const int top = height == Height(box) * 7 / 10
                        ? box.top + 3
                        : box.top + std::max(3, (Height(box) - static_cast<int>(tm.tmHeight)) / 2);
    // Drawn within the frames, whatever the size.
    RECT clip = inner;
    ::w32::InflateRect(&clip, -1, -1);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    SetTextColor(dc, 0x00FFFF);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, box.left + Width(box) / 2, top, title, length);
    RestoreDC(dc, saved);
    SelectObject(dc, oldFont->GetSafeHandle());
  }
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void CTreePropSheet::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::w32::BeginPaint(m_hWnd, &ps);
  DrawTitleBox(dc, m_rcTitleBox, TitleText());
  HBRUSH brush = CreateSolidBrush(kTitleFace);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  if (m_bProgressShown) {
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    const int pos = m_nProgressPos, range = m_nProgressRange;
    DrawProgress(dc, pos, pos != 0 && range != 0);
  }
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  ::w32::EndPaint(m_hWnd, &ps);
}

void CTreePropSheet::DrawProgress(HDC dc, int position, bool fill) {
  const RECT& b = m_rcProgressBar;
  Fill(dc, b, kBarFace);
  Frame3d(dc, b, kBarFace, kBarShadow);
  RECT inner = b;
  ::w32::InflateRect(&inner, -1, -1);
  Frame3d(dc, inner, kBarFace, kBarShadow);
  // Without a range there is nothing to measure: the frame and 0 %.
  const int range = m_nProgressRange;
  const int width = fill ? ProgressFillWidth(b, position, range) : 0;
  const int percent = ProgressPercent(position, range);
  if (fill && range != 0) {
    const RECT f{b.left + 2, b.top + 3, b.left + 2 + width, b.bottom - 3};
    Fill(dc, f, kFillFace);
    Frame3d(dc, f, kFillLight, kFillDark);
  }
  char text[16];
  std::snprintf(text, sizeof(text), "%3u %%", static_cast<unsigned>(percent));
  SetBkMode(dc, TRANSPARENT);
  const bool inside = percent > 50;
  SetTextColor(dc, inside ? kBarFace : kFillFace);
  const int x = inside ? b.left + width - 43 : b.left + width + 4;
  TextOutA(dc, x, b.top + 3, text, static_cast<int>(std::strlen(text)));
}

void CTreePropSheet::DrawProgressFromWorker(int position, bool fill) {
  const HWND wnd = m_hProgressWindow.load();
  if (wnd == 0 || !::w32::IsWindow(wnd)) return;
  HDC dc = ::w32::GetDC(wnd);
  if (dc == 0) return;
  RECT wr;
  ::w32::GetWindowRect(wnd, &wr);
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = 40;
  bmi.bmiHeader.biWidth = Width(wr);
  bmi.bmiHeader.biHeight = Height(wr);
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, 0, 0);
  if (mem != 0 && bitmap != 0) {
    HGDIOBJ old = SelectObject(mem, bitmap);
    DrawProgress(mem, position, fill);
    const RECT& b = m_rcProgressBar;
    BitBlt(dc, b.left, b.top, Width(b), Height(b), mem, b.left, b.top, SRCCOPY);
    SelectObject(mem, old);
  }
  if (bitmap != 0) DeleteObject(bitmap);
  if (mem != 0) DeleteDC(mem);
  ::w32::ReleaseDC(wnd, dc);
}

void CTreePropSheet::StartProgress() {
  m_nProgressPos = 0;
  m_bProgressShown = 1;
  DrawProgressFromWorker(0, false);
}

void CTreePropSheet::SetProgressRange(int range) {
  m_nProgressPos = 0;
  m_nProgressRange = range;
}

void CTreePropSheet::SetProgressPos(int position) {
  m_nProgressPos = position;
  DrawProgressFromWorker(position, true);
}

void CTreePropSheet::HideProgress() {
  m_nProgressPos = 0;
  m_bProgressShown = 0;
  const HWND wnd = m_hProgressWindow.load();
  if (wnd != 0 && ::w32::IsWindow(wnd)) ::w32::InvalidateRect(wnd, nullptr, TRUE);
}

DWORD CTreePropSheet::ProgressThread(LPVOID param) {
  auto* sheet = static_cast<CTreePropSheet*>(param);
  ProgressRequest& block = sheet->m_ProgressRequest;
  for (;;) {
    if (WaitForSingleObject(*block.phRequest, INFINITE) != WAIT_OBJECT_0) continue;
    const DWORD command = block.dwCommand;
    const int value = static_cast<int>(block.dwValue);
    switch (command) {
      case kProgressStop:
        return 0;
      case kProgressShow:
        sheet->StartProgress();
        break;
      case kProgressSetRange:
        sheet->SetProgressRange(value);
        break;
      case kProgressSetPosition:
        sheet->SetProgressPos(value);
        break;
      case kProgressHide:
        sheet->HideProgress();
        break;
      default:
        break;
    }
    ReleaseSemaphore(*block.phFree, 1, nullptr);
  }
}

void CTreePropSheet::StartProgressWorker() {
  if (m_hProgressThread != 0) return;
  m_hProgressRequest = CreateSemaphore(nullptr, 0, 1, nullptr);
  m_hProgressDone = CreateSemaphore(nullptr, 1, 1, nullptr);
  m_ProgressRequest = {};
  m_ProgressRequest.phRequest = &m_hProgressRequest;
  m_ProgressRequest.phFree = &m_hProgressDone;
  m_hProgressWindow.store(m_hWnd);
  m_hProgressThread = CreateThread(nullptr, kProgressStackSize, &CTreePropSheet::ProgressThread,
                                   this, 0, &m_dwProgressThreadId);
}

void CTreePropSheet::StopProgressWorker() {
  // No client reaches the block after this; one that was posting has finished.
  WithdrawProgressBlock(&m_ProgressRequest);
  if (m_hProgressThread != 0) {
    // The stop command takes the free slot like any post, so a client's
    // last command is carried out first; then the worker is joined.
    WaitForSingleObject(m_hProgressDone, INFINITE);
    m_ProgressRequest.dwCommand = kProgressStop;
    ReleaseSemaphore(m_hProgressRequest, 1, nullptr);
    WaitForSingleObject(m_hProgressThread, INFINITE);
    CloseHandle(m_hProgressThread);
    m_hProgressThread = 0;
  }
  if (m_hProgressRequest != 0) CloseHandle(m_hProgressRequest);
  if (m_hProgressDone != 0) CloseHandle(m_hProgressDone);
  m_hProgressRequest = m_hProgressDone = 0;
}
