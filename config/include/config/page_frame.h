// The page frame of the tree sheet: the child window under the property
// pages, where the hidden tab row was. It paints a caption band (a
// horizontal gradient, an optional icon and the chosen node's caption) and,
// below it, a message shown while no page is visible. The sheet talks to it
// through `CPageFrame`; `CPageFrameWnd` is its window.
#pragma once

#include "afx/afxcmn.h"

class CPageFrame {
 public:
  CPageFrame() = default;
  virtual ~CPageFrame() = default;

  virtual w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id) = 0;
  virtual CWnd* GetWnd() = 0;
  virtual void SetShowCaption(w32::BOOL show);
  virtual void SetCaptionHeight(int height);
  virtual void SetCaption(w32::LPCSTR text, w32::HICON icon = 0);
  virtual void SetMsgText(w32::LPCSTR text);
  virtual void SetMsgFormat(w32::DWORD format);
  virtual void Draw(CDC* dc);
  virtual w32::RECT CalcMsgRect();
  virtual void DrawMsg(CDC* dc, w32::RECT rect, w32::LPCSTR text, w32::DWORD format);
  virtual w32::RECT CalcCaptionRect();
  virtual void DrawCaption(CDC* dc, w32::RECT rect, w32::LPCSTR text, w32::HICON icon);

  w32::BOOL GetShowCaption() const { return m_bShowCaption; }
  int GetCaptionHeight() const { return m_nCaptionHeight; }
  CString GetMsgText() const { return m_strMsg; }
  w32::DWORD GetMsgFormat() const { return m_dwMsgFormat; }
  CString GetCaption(w32::HICON* icon = nullptr) const;
  // Invalidates the rectangle of the frame's window with erasing; 0 before it exists.
  w32::BOOL InvalidateArea(const w32::RECT& rect);

 protected:
  w32::BOOL m_bShowCaption = 0;
  int m_nCaptionHeight = 0;
  CString m_strCaption;
  w32::HICON m_hCaptionIcon = 0;  // not owned; only its being set is used
  CString m_strMsg;
  w32::DWORD m_dwMsgFormat =
      w32::DT_CENTER | w32::DT_VCENTER | w32::DT_SINGLELINE | w32::DT_NOPREFIX;
};

class CPageFrameWnd : public CWnd, public CPageFrame {
 public:
  CPageFrameWnd() = default;
  ~CPageFrameWnd() override;

  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id) override;
  CWnd* GetWnd() override { return this; }
  // Keeps its own copy of the icon: the caller may destroy its icon at once.
  void SetCaption(w32::LPCSTR text, w32::HICON icon = 0) override;
  w32::RECT CalcMsgRect() override;
  w32::RECT CalcCaptionRect() override;
  void DrawCaption(CDC* dc, w32::RECT rect, w32::LPCSTR text, w32::HICON icon) override;
  // w + 1 one-pixel columns from `from` to `to` over rect's width (w).
  static void FillHorizontalGradient(CDC* dc, w32::RECT rect, w32::COLORREF from, w32::COLORREF to);

  CImageList m_CaptionImages;

 protected:
  afx_msg void OnPaint();
  afx_msg w32::BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};

// The visual-style drawing the frame would consult: it never holds a module
// here, so every answer is 0 and the frame draws the classic way.
class CThemeApi {
 public:
  CThemeApi() = default;
  ~CThemeApi();
  w32::BOOL IsLoaded() const { return m_hThemeModule != 0; }
  w32::BOOL ThemingActive() const { return 0; }
  w32::HANDLE OpenData(w32::HWND, const wchar_t*) const { return 0; }
  w32::LONG CloseData(w32::HANDLE) const { return 0; }
  w32::LONG GetContentRect(w32::HANDLE, w32::HDC, int, int, const w32::RECT*, w32::RECT*) const {
    return 0;
  }
  w32::LONG DrawBackground(w32::HANDLE, w32::HDC, int, int, const w32::RECT*,
                           const w32::RECT*) const {
    return 0;
  }

 private:
  w32::HMODULE m_hThemeModule = 0;
};
extern CThemeApi g_ThemeApi;
