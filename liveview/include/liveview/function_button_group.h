// The main window's group of function buttons: connect/disconnect,
// resolution, image quality, colour, snapshot, record and system settings.
// Which buttons a model gets, their bitmaps and the levels that may use them
// come from FunctionButtonSkinTable; the buttons are the main window's
// m_GroupButtons, and what a click does is the window's.
#pragma once

#include <atomic>
#include <string_view>

#include "w32/base.h"

struct FunctionButtonSkin {
  w32::RECT rect[4];   // per layout mode 0-3
  w32::WORD kindMask;  // 0x1 626M family alone, 0x2 multi-channel 626M, 652M, 830T, 0x4 351H family
  w32::WORD tooltip;
  const char* allowed[24];  // four groups of six; only the first is read
  const char* refused[24];
  w32::BYTE kind;    // the button kind: 1, 16, 32 or 64
  w32::BYTE levels;  // bit r: user-level row r may use it
  w32::WORD id;
  w32::DWORD ordinal;
  w32::DWORD identity;  // 1 << ordinal
};
extern const FunctionButtonSkin FunctionButtonSkinTable[7];

class CFunctionButtonGroup {
 public:
  CFunctionButtonGroup();
  ~CFunctionButtonGroup();
  CFunctionButtonGroup(const CFunctionButtonGroup&) = delete;
  CFunctionButtonGroup& operator=(const CFunctionButtonGroup&) = delete;

  // Identity bits of the connect and record rows.
  static constexpr unsigned kLinkButton = 0x01;
  static constexpr unsigned kRecordButton = 0x20;

  // Count and mask by the exact Product-ID; creates the buttons on the main
  // window with their tooltips. 1, or 0 for a model without a group.
  int CreateButtons(std::string_view productId);
  // Loads every button's bitmaps; a button the account may not use is
  // disabled and shows its refused look. 1.
  int ApplySkin(int unused);
  // Places the buttons from row 0's rectangle of the layout mode leftwards. 1.
  int Relayout(int unused);
  // 1 shows, 0 hides every button; other values nothing. 1.
  int Show(int flag);
  // Gives the first button whose row's identity bit is among `bits` the
  // image; from another thread than the window's the request is posted to
  // it. 1.
  int SetButtonPressed(unsigned bits, int image);
  w32::BYTE GetKindMask() const { return m_bKindMask; }
  // The image last asked for the button of an identity bit (0 before any).
  int ButtonImage(unsigned bit) const;

  w32::BYTE m_bCount = 0;
  w32::BYTE m_bKindMask = 0;

 private:
  // The table row of button i.
  const FunctionButtonSkin* RowOf(int i) const;
  std::atomic<int> m_nImages[7] = {};
};
