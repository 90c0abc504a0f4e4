// CPropertySheet and CPropertyPage: the framework's property sheet. Pages
// are CDialog objects made when first shown; the sheet is modal (DoModal)
// or modeless (Create). The page virtuals answer the sheet's questions:
// OnSetActive, OnKillActive (FALSE keeps the page), OnApply, OnReset.
#pragma once

#include <memory>
#include <vector>

#include "afx/afxwin.h"
#include "afx/ctabctrl.h"
#include "w32/propsheet.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  CPropertyPage();
  explicit CPropertyPage(w32::UINT templateId, w32::UINT captionId = 0);
  explicit CPropertyPage(w32::LPCSTR templateName, w32::UINT captionId = 0);

  w32::PROPSHEETPAGEA m_psp;
  CString m_strCaption;
  w32::BOOL m_bFirstSetActive = w32::TRUE;

  virtual w32::BOOL OnSetActive();
  virtual w32::BOOL OnKillActive();
  virtual w32::BOOL OnApply();
  virtual void OnReset();
  virtual w32::BOOL OnQueryCancel();
  void OnOK() override {}
  void OnCancel() override {}
  // Tells the sheet that the page has changes (Apply is enabled).
  void SetModified(w32::BOOL changed = w32::TRUE);
  w32::BOOL OnNotify(w32::WPARAM wParam, w32::LPARAM lParam, w32::LRESULT* result) override;
  // The sheet does the dialog keyboard handling of its pages.
  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;

 private:
  void CommonConstruct(w32::LPCSTR templateName, w32::UINT captionId);
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  CPropertySheet();
  explicit CPropertySheet(w32::UINT captionId, CWnd* parent = nullptr, w32::UINT selectPage = 0);
  explicit CPropertySheet(w32::LPCSTR caption, CWnd* parent = nullptr, w32::UINT selectPage = 0);
  ~CPropertySheet() override;

  w32::PROPSHEETHEADERA m_psh;
  CString m_strCaption;
  CWnd* m_pParentWnd = nullptr;
  w32::BOOL m_bModeless = w32::FALSE;

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(CPropertyPage* page) const;
  int GetActiveIndex() const;
  CPropertyPage* GetActivePage() const;
  w32::BOOL SetActivePage(int index);
  w32::BOOL SetActivePage(CPropertyPage* page);
  // The sheet's tab row as a CTabCtrl: the object that owns its handle when
  // that is one, else a wrapper the sheet keeps attached until its window goes.
  CTabCtrl* GetTabControl() const;
  void SetTitle(w32::LPCSTR text, w32::UINT style = 0);
  void PressButton(int button) {
    SendMessage(w32::PSM_PRESSBUTTON, static_cast<w32::WPARAM>(button));
  }
  void EndDialog(int result);

  // Modal run: IDOK or IDCANCEL, -1 when the sheet cannot be made.
  virtual w32::INT_PTR DoModal();
  // Modeless: the sheet is made and shown at once.
  virtual w32::BOOL Create(CWnd* parent = nullptr, w32::DWORD style = static_cast<w32::DWORD>(-1),
                           w32::DWORD exStyle = 0);
  // The sheet's own initialisation (tabs, first page) runs here.
  virtual w32::BOOL OnInitDialog();
  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;
  w32::LRESULT WindowProc(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam) override;

 protected:
  std::vector<CPropertyPage*> m_pages;
  w32::BOOL MakeWindow(bool modal, w32::HWND* owner);
  w32::WPARAM m_initWParam = 0;
  w32::LPARAM m_initLParam = 0;

 private:
  mutable std::unique_ptr<CTabCtrl> m_pTabWrapper;
  void ReleaseTabWrapper() const;
};
