// CTreePropSheet: a property sheet whose hidden tab row gives way to a page
// tree on the left, with a title box naming the device model under the tree
// and a progress bar that long device operations drive from their own
// threads through the progress request block (config/progress_request.h).
// It grows by the tree's width and room for the bar and the title when it
// opens, and places itself beside the main window.
#pragma once

#include <atomic>

#include "afx/afxcmn.h"
#include "config/page_frame.h"
#include "config/progress_request.h"

// One row of a page-tree table: the tree items of the row's page and of its
// parent (written by each fill), the page's title, its parent's title and
// the caption shown for it, when any.
struct PageTreeRow {
  w32::HTREEITEM hItem;
  w32::HTREEITEM hParentItem;
  const char* pszPage;
  const char* pszParent;
  const char* pszCaption;
};
constexpr int kPageTreeRows = 20;
// The table the last tree fill chose (one per family group), or null.
extern PageTreeRow* g_pTreePageTable;

class CTreePropSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CTreePropSheet)

 public:
  CTreePropSheet();
  explicit CTreePropSheet(w32::UINT captionId, CWnd* parent = nullptr, w32::UINT selectPage = 0);
  explicit CTreePropSheet(w32::LPCSTR caption, CWnd* parent = nullptr, w32::UINT selectPage = 0);
  // Withdraws the progress block, stops the worker after the slot is free
  // (never over a client's command) and joins it.
  ~CTreePropSheet() override;

  w32::BOOL OnInitDialog() override;

  // The worker and the bar operations it runs (also callable on the UI thread).
  static w32::DWORD ProgressThread(w32::LPVOID sheet);
  void StartProgress();
  void SetProgressRange(int range);
  void SetProgressPos(int position);
  void HideProgress();

  void MoveChildWindows(int dx, int dy);
  // Makes the title font (italic "Times New Roman" of the height) and
  // selects it; the font selected before, or null when it cannot be made.
  CFont* CreateTitleFont(CDC* dc, CFont* font, int height);
  // The title box's text for the connected model ("Video Server", "16CH
  // DVR", ...; empty for a model of no family).
  static const char* TitleText();
  // The title box: filled, framed twice, the title centred in it with the
  // title font, made smaller where the text would not fit the box.
  void DrawTitleBox(w32::HDC dc, const w32::RECT& box, const char* title);

  // The page tree.
  static constexpr w32::UINT kPageTreeId = 0x7EEE;
  void RefillPageTree();
  w32::HTREEITEM CreatePageTreeItem(const CString& path, w32::HTREEITEM parent);
  static CString SplitPageTreePath(CString& path);
  void UpdateCaption();
  w32::HTREEITEM FindPageTreeItem(int page, w32::HTREEITEM first);
  w32::BOOL SelectPageTreeItem(int page);
  w32::BOOL SelectCurrentPageTreeItem();
  w32::BOOL KillActiveCurrentPage();
  void ActivateNextPage();
  void ActivatePreviousPage();
  CTreeCtrl* GetTreeControl() const { return m_pPageTree; }
  CPageFrame* GetPageFrame() const { return m_pPageFrame; }

  // Setters that change nothing once the window exists (FALSE then).
  w32::BOOL SetTreeMode(w32::BOOL treeMode, w32::BOOL pageCaption = w32::FALSE,
                        w32::BOOL treeIcons = w32::FALSE);
  w32::BOOL SetTreeColumnWidth(int width);
  void SetEmptyPageFormat(w32::LPCSTR format) { m_strEmptyPageFormat = format; }
  // The frame's message flags; answers the previous ones.
  w32::DWORD SetEmptyPageDrawFlags(w32::DWORD flags);

  // Two default tree icons: the first for nodes that only a page path makes,
  // the second for pages whose tab has no usable icon. FALSE (nothing
  // changed) unless the list holds exactly two images.
  w32::BOOL SetDefaultTreeImages(CImageList* images);
  // A page's tab icon (PSP_USEHICON); FALSE when no icon could be had.
  static w32::BOOL AssignPageIcon(CPropertyPage* page, w32::HICON icon);
  static w32::BOOL AssignPageIcon(CPropertyPage* page, CImageList& images, int index);
  // Destroys the icon AssignPageIcon gave; FALSE when the page has none.
  static w32::BOOL ReleasePageIcon(CPropertyPage* page);

  // Appended after the property sheet's own overridables.
  virtual CString FormatEmptyPageText(const CString& format, const CString& caption);
  virtual CTreeCtrl* CreatePageTreeObject();
  virtual CPageFrame* CreatePageFrameObject();
  w32::LRESULT WindowProc(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam) override;

  CString m_strEmptyPageFormat;
  w32::BOOL m_bSelChanging = 0;

  w32::RECT m_rcProgressBar{};
  w32::RECT m_rcTitleBox{};
  w32::RECT m_rcSheetWindow{};
  w32::RECT m_rcMainWindow{};
  w32::HANDLE m_hProgressThread = 0;
  // The sheet's window as the progress worker sees it: m_hWnd itself is
  // cleared on the window's thread when the window goes.
  std::atomic<w32::HWND> m_hProgressWindow{0};
  w32::DWORD m_dwProgressThreadId = 0;
  w32::HANDLE m_hProgressRequest = 0;
  w32::HANDLE m_hProgressDone = 0;
  ProgressRequest m_ProgressRequest{};
  // Bar state, written by the worker and read by repaints: single words.
  std::atomic<int> m_nProgressRange{0};
  std::atomic<int> m_nProgressPos{0};
  std::atomic<w32::BOOL> m_bProgressShown{0};
  w32::BOOL m_bTreeMode = 1;
  CTreeCtrl* m_pPageTree = nullptr;
  CPageFrame* m_pPageFrame = nullptr;
  w32::BOOL m_bShowPageCaption = 1;
  w32::BOOL m_bTreeIcons = 0;
  CImageList m_TreeIcons;
  CImageList m_DefaultTreeIcons;
  int m_nTreeWidth = 150;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnPageTreeSelChanging(w32::NMHDR* header, w32::LRESULT* result);
  afx_msg void OnPageTreeSelChanged(w32::NMHDR* header, w32::LRESULT* result);
  // Draws the bar into `dc`: the frame, the fill when asked, the percentage.
  void DrawProgress(w32::HDC dc, int position, bool fill);
  // The worker's drawing: into an off-screen copy of the window, then the
  // bar's rectangle onto the window. Nothing once the window is gone.
  void DrawProgressFromWorker(int position, bool fill);
  void StartProgressWorker();
  void StopProgressWorker();

  DECLARE_MESSAGE_MAP()
};

// The placement rule of the sheet beside the main window, from the main
// window's rectangle m, the enlarged sheet's s and the work area's size:
// fills the new top-left corners and answers whether the main window is set
// again (beside it, or both centred); false when the sheet alone is centred.
bool PlaceSheetBesideMain(const w32::RECT& m, const w32::RECT& s, int workWidth, int workHeight,
                          w32::POINT* mainAt, w32::POINT* sheetAt);

// The fill width and the percentage of a position (0 and 0 without a range).
int ProgressFillWidth(const w32::RECT& bar, int position, int range);
int ProgressPercent(int position, int range);
