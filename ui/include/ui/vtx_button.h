// The skinned button of every skinned window: an owner-drawn push button
// that draws nothing of its own but one of its bitmaps, chosen by its
// behaviour kind (normal, hover, pressed, state or pair images). The owner
// loads the bitmaps from its skin table (paths relative to the program
// folder) and reacts to the ordinary click notifications.
#pragma once

#include "afx/afxcmn.h"
#include "ui/vertex_layers.h"

// Behaviour kinds.
constexpr w32::WORD VTX_SINGLE = 0x80;  // one image
constexpr w32::WORD VTX_HOVER = 0x01;   // flat, focus on hover, (selected unused)
constexpr w32::WORD VTX_TOGGLE = 0x02;  // flat / selected, toggled by each press
constexpr w32::WORD VTX_HOVER_TOGGLE = 0x20;
constexpr w32::WORD VTX_STATE = 0x04;  // state image 1 to 3, set by SetStateImage
constexpr w32::WORD VTX_STATE_CYCLE = 0x08;
constexpr w32::WORD VTX_PAIR_CYCLE = 0x10;  // pairs, each press moves to the next
constexpr w32::WORD VTX_PAIR_SET = 0x40;    // pairs, set only by SetImageIndex

// Paths of one {normal, hover} pair.
struct VtxImagePair {
  const char* normal;
  const char* hover;
};

class CVtxButton : public CButton {
 public:
  CVtxButton();
  ~CVtxButton() override;

  // Single-image form. 1, or 0 when the file does not load.
  int LoadButtonBitmap(const char* path, w32::WORD kind);
  // Pair form: `count` pairs of {normal, hover}.
  int LoadButtonBitmap(int count, const VtxImagePair* pairs, w32::WORD kind);
  // Three-image form: flat, focus, selected.
  int LoadButtonBitmap(CString flat, CString focus, CString selected, w32::WORD kind);

  // Pair kinds: -1 answers the index before the current one (nothing is
  // painted); 0 to count - 1 makes it current; the current pair's normal
  // image is painted. -1 without images.
  int SetImageIndex(int n);
  int SetStateImage(int n);
  int StepImageBack();
  void SetShapeLayers(const CVertexLayers& layers);
  void SetShape(int shape);

  void DrawItem(w32::DRAWITEMSTRUCT* dis) override;

  CVertexLayers m_VertexLayers;
  w32::HBITMAP m_hFlatBitmap = 0;
  w32::HBITMAP m_hFocusBitmap = 0;
  w32::HBITMAP m_hSelectedBitmap = 0;
  w32::WORD m_wButtonKind = 0;
  w32::WORD m_wImageIndex = 0;
  w32::WORD m_wImageCount = 0;
  w32::HBITMAP* m_phNormalBitmaps = nullptr;
  w32::HBITMAP* m_phHoverBitmaps = nullptr;
  w32::BOOL m_bMouseOver = 0;
  w32::BOOL m_bReleased = 1;
  w32::BOOL m_bForceRedraw = 1;
  w32::DWORD m_dwLastStyle = 0;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnMouseMove(w32::UINT flags, CPoint point);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint point);
  afx_msg void OnLButtonUp(w32::UINT flags, CPoint point);
  afx_msg w32::LRESULT OnMouseLeave(w32::WPARAM, w32::LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // Copies the bitmap to the window's top-left through its own context.
  void PaintBitmap(w32::HBITMAP bitmap, int width = -1, int height = -1);
  // The image the kind shows when nothing else happens.
  w32::HBITMAP NormalChoice() const;
  void FreeArrays();
  void Toggle();
};

// Colour of a segment's direction (no window uses them).
double EdgeAngle(double a, double b);
w32::COLORREF BlendColor(w32::COLORREF c1, w32::COLORREF c2, double w);
w32::COLORREF EdgeShadeColor(w32::POINT p, w32::POINT q, w32::COLORREF dark, w32::COLORREF light);
