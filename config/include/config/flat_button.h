// CFlatButton: an owner-drawn push button with a flat look (its border only
// while the mouse is over it), icons or bitmaps beside or above the
// caption, six state colours, a tooltip, a hover cursor, a drop-down menu,
// a link opened by the shell, a check-box mode and a transparent mode that
// paints the parent's background behind it. The date/time editor makes its
// drop-down button from it.
#pragma once

#include "afx/afxcmn.h"

class CFlatButton : public CButton {
 public:
  CFlatButton();
  ~CFlatButton() override;

  // Results of the set-up operations.
  enum Result {
    kOk = 0,
    kInvalidResource = 1,
    kFailedMask = 2,
    kInvalidIndex = 3,
    kInvalidAlign = 4,
    kBadParam = 5,
    kInvalidPressedStyle = 6,
  };
  enum Align { kAlignHoriz = 0, kAlignVert = 1, kAlignHorizRight = 2, kAlignOverlap = 3 };
  enum ColorIndex { kBkIn = 0, kFgIn, kBkOut, kFgOut, kBkFocus, kFgFocus, kColorCount };
  // Out images made from the in image.
  static constexpr w32::UINT_PTR kGreyCopy = static_cast<w32::UINT_PTR>(-3);
  static constexpr w32::UINT_PTR kDarkerCopy = static_cast<w32::UINT_PTR>(-2);

  int SetIconPair(w32::HICON in, w32::HICON out = 0);
  int SetIconPairById(w32::UINT in, w32::UINT out = 0);
  int SetIconPairFromFile(const char* in, const char* out = nullptr);
  int SetBitmapPair(w32::HBITMAP in, w32::COLORREF inTransparent, w32::HBITMAP out = 0,
                    w32::COLORREF outTransparent = 0);
  int SetBitmapPairById(w32::UINT in, w32::COLORREF inTransparent, w32::UINT out = 0,
                        w32::COLORREF outTransparent = 0);
  int SetBitmapsFromFile(const char* in, w32::COLORREF inTransparent, const char* out = nullptr,
                         w32::COLORREF outTransparent = 0);
  int SetFlatLook(w32::BOOL flat, w32::BOOL redraw = w32::TRUE);
  int SetContentAlign(w32::BYTE align, w32::BOOL redraw = w32::TRUE);
  int SetPressShift(w32::BYTE mode, w32::BOOL redraw = w32::TRUE);
  int SetChecked(int checked, w32::BOOL redraw = w32::TRUE);
  int IsChecked() const { return m_nCheck; }
  int ResetColors(w32::BOOL redraw = w32::TRUE);
  int SetStateColor(w32::BYTE index, w32::COLORREF color, w32::BOOL redraw = w32::TRUE);
  int GetStateColor(w32::BYTE index, w32::COLORREF* color) const;
  int ShadeStateColor(w32::BYTE index, short shade, w32::BOOL redraw = w32::TRUE);
  int SetHoverAlways(w32::BOOL always);
  int SetBorderShown(w32::BOOL shown, w32::BOOL redraw = w32::TRUE);
  int SetFlatFocusShown(w32::BOOL shown, w32::BOOL redraw = w32::TRUE);
  int SetHoverCursor(w32::UINT cursorId, w32::BOOL redraw = w32::TRUE);
  int SetHoverCursorHandle(w32::HCURSOR cursor);
  int SetTipText(const char* text, w32::BOOL activate = w32::TRUE);
  int SetTipText(w32::UINT stringId, w32::BOOL activate = w32::TRUE);
  int ShowTip(w32::BOOL show);
  int UseBalloonTip(w32::BOOL balloon);
  int SetCaptionFont(int pointSize, const char* face);
  int SetLinkTarget(const char* target);
  int AttachMenu(w32::UINT menuId, CWnd* owner, w32::BOOL redraw = w32::TRUE);
  int SetMenuNotify(CWnd* wnd, w32::UINT message, w32::LPARAM param);
  int DrawTransparent(w32::BOOL redraw = w32::TRUE);
  int SetBackgroundFrom(w32::HDC dc);
  int FitToImage();
  w32::BOOL IsDefaultButton() const { return m_bDefault; }

  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;
  void DrawItem(w32::DRAWITEMSTRUCT* dis) override;

  // State, read by tests and the editor.
  w32::BOOL m_bFlat = w32::TRUE;
  w32::BOOL m_bHover = w32::FALSE;
  w32::BOOL m_bTransparent = w32::FALSE;
  w32::BOOL m_bPressed = w32::FALSE, m_bFocused = w32::FALSE, m_bDisabled = w32::FALSE;
  w32::BOOL m_bDefault = w32::FALSE;
  w32::BOOL m_bCheckBoxMode = w32::FALSE;
  int m_nCheck = 0;
  w32::BYTE m_bAlign = kAlignHoriz;
  w32::POINT m_ptPressedShift{1, 1};
  w32::POINT m_ptMargins{3, 3};
  w32::BOOL m_bDisabledByState = w32::TRUE;
  w32::BOOL m_bDrawBorder = w32::TRUE;
  w32::BOOL m_bFlatFocus = w32::FALSE;
  w32::BOOL m_bAlwaysTrack = w32::TRUE;
  w32::COLORREF m_crColors[kColorCount] = {};
  w32::BOOL m_bMenuOpen = w32::FALSE;

 protected:
  virtual void PaintBackground(w32::HDC dc, w32::RECT* rc);
  virtual void PaintBorder(w32::HDC dc, w32::RECT* rc);
  virtual void PaintIcon(w32::HDC dc, bool hasCaption, w32::RECT* item, w32::RECT* caption);
  virtual void PaintBitmap(w32::HDC dc, bool hasCaption, w32::RECT* item, w32::RECT* caption);
  virtual void PaintText(w32::HDC dc, const char* text, w32::RECT* rc);

  void PreSubclassWindow() override;
  afx_msg void OnMouseMove(w32::UINT flags, CPoint pt);
  afx_msg w32::LRESULT OnMouseLeaveMsg(w32::WPARAM, w32::LPARAM);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnCancelMode();
  afx_msg void OnActivate(w32::UINT state, CWnd* other, w32::BOOL minimized);
  afx_msg void OnEnable(w32::BOOL enable);
  afx_msg w32::BOOL OnSetCursor(CWnd* wnd, w32::UINT hitTest, w32::UINT message);
  afx_msg void OnSysColorChange();
  afx_msg w32::UINT OnGetDlgCode();
  afx_msg w32::LRESULT OnSetStyle(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnSetCheck(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnGetCheck(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg void OnClicked();
  DECLARE_MESSAGE_MAP()

 private:
  struct Image {
    w32::HICON icon = 0;
    w32::HBITMAP bitmap = 0;
    w32::HBITMAP mask = 0;
    int cx = 0, cy = 0;
    w32::COLORREF transparent = 0;
  };
  void FreeImages();
  void EndHover();
  void Redraw(w32::BOOL redraw);
  // Redraws when asked after a set-up change; kOk.
  int Redrawn(w32::BOOL redraw);
  void DropBackground();
  void ImageRect(bool hasCaption, const w32::RECT* item, w32::RECT* caption, int cx, int cy,
                 w32::RECT* image) const;
  const Image& CurrentImage() const;
  void CaptureBackground(w32::HDC dc);

  Image m_In, m_Out;
  w32::HFONT m_hFont = 0;
  CToolTipCtrl m_ToolTip;
  w32::BOOL m_bBalloon = w32::FALSE;
  CString m_strTip;
  char m_szLink[260] = {};
  w32::HCURSOR m_hCursor = 0;
  w32::HMENU m_hMenu = 0;
  w32::HWND m_hMenuOwner = 0;
  w32::HWND m_hNotifyWnd = 0;
  w32::UINT m_uNotifyMessage = 0;
  w32::LPARAM m_lNotifyParam = 0;
  w32::HDC m_hBackDC = 0;
  w32::HBITMAP m_hBackBitmap = 0;
  w32::HGDIOBJ m_hBackOld = 0;
};

// The image variants: every pixel but the transparent colour turned to its
// grey (0.299 r + 0.587 g + 0.114 b), or each channel reduced by a quarter.
w32::COLORREF FlatGrey(w32::COLORREF c);
w32::COLORREF FlatDarker(w32::COLORREF c);
