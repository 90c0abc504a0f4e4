// The control classes, made with Create on a framework window.

#include <gtest/gtest.h>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "w32/testkit_dialogs.h"

namespace {

using namespace w32;

TEST(ControlClasses, CreateAndDriveEachWrapper) {
  testkit::Desktop desk;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Parent", WS_POPUP | WS_VISIBLE, 10, 10,
                              400, 300, 0, 0));
  CButton button;
  ASSERT_TRUE(button.Create("Press", WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 85, 30), &parent, 10));
  EXPECT_EQ(CWnd::FromHandlePermanent(button.m_hWnd), &button);
  EXPECT_EQ(button.GetDlgCtrlID(), 10);
  button.SetButtonStyle(BS_AUTOCHECKBOX);
  button.SetCheck(BST_CHECKED);
  EXPECT_EQ(button.GetCheck(), BST_CHECKED);
  CEdit edit;
  ASSERT_TRUE(
      edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(5, 40, 150, 60), &parent, 11));
  edit.SetWindowText("framework");
  edit.SetSel(2, 5);
  int a = 0, b = 0;
  edit.GetSel(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);
  edit.LimitText(3);
  EXPECT_EQ(edit.GetLimitText(), 3u);
  CListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER, CRect(5, 70, 150, 150), &parent, 12));
  list.AddString("one");
  list.AddString("two");
  CString text;
  list.GetText(1, text);
  EXPECT_EQ(text, "two");
  list.GetText(7, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(list.SetCurSel(5), LB_ERR);
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_VISIBLE | PBS_SMOOTH, CRect(160, 5, 300, 20), &parent, 13));
  progress.SetRange(0, 17);
  progress.SetPos(9);
  int lo = 0, hi = 0;
  progress.GetRange(lo, hi);
  EXPECT_EQ(hi, 17);
  EXPECT_EQ(progress.GetPos(), 9);
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_VISIBLE | TBS_AUTOTICKS, CRect(160, 30, 300, 60), &parent, 14));
  slider.SetRange(0, 255, TRUE);
  slider.SetPageSize(10);
  slider.SetTicFreq(1);
  slider.SetPos(300);
  EXPECT_EQ(slider.GetPos(), 255);
  EXPECT_EQ(slider.GetPageSize(), 10);
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
                        CRect(160, 70, 390, 200), &parent, 15));
  lv.SetExtendedStyle(lv.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(lv.InsertColumn(0, "IP", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(lv.InsertColumn(1, "PORT", LVCFMT_LEFT, 60), 1);
  EXPECT_EQ(lv.InsertItem(0, "10.0.0.9"), 0);
  EXPECT_TRUE(lv.SetItemText(0, 1, "8080"));
  EXPECT_EQ(lv.GetItemText(0, 1), "8080");
  EXPECT_TRUE(lv.SetItemData(0, 1234));
  EXPECT_EQ(lv.GetItemData(0), 1234u);
  lv.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(lv.GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(lv.GetColumnWidth(1), 60);
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE | SBS_VERT, CRect(370, 5, 390, 60), &parent, 16));
  bar.SetScrollRange(0, 9);
  bar.SetScrollPos(4);
  EXPECT_EQ(bar.GetScrollPos(), 4);
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&parent, TTS_ALWAYSTIP));
  EXPECT_TRUE(tip.AddTool(&button, "Tip text"));
  EXPECT_EQ(tip.GetToolCount(), 1);
  tip.UpdateTipText("Other", &button);
  tip.DelTool(&button);
  EXPECT_EQ(tip.GetToolCount(), 0);
  EXPECT_TRUE(parent.DestroyWindow());
  EXPECT_EQ(button.m_hWnd, 0u);  // every object let go of its window
  EXPECT_EQ(lv.m_hWnd, 0u);
  EXPECT_EQ(tip.m_hWnd, 0u);
}

}  // namespace
