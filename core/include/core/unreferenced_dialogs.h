// Five small dialogs that nothing opens: a detect-server wait, a buzzer test
// panel, an MPEG-4 stream setting form, an application information window
// and an address list. Each is complete in itself and reports nothing.
#pragma once

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/cstring.h"
#include "ui/vtx_button.h"
#include "w32/gdi.h"

constexpr w32::UINT IDD_DETECT_SERVER = 156;
constexpr w32::UINT IDD_BUZZER_TEST = 339;
constexpr w32::UINT IDD_MPEG4_STREAM = 261;
constexpr w32::UINT IDD_APPLICATION_INFO = 268;
constexpr w32::UINT IDD_ADDRESS_LIST = 341;

// Dots shown by the detect-server wait (1 to 11).
extern int g_nDetectDots;

class CDetectServerDlg : public CDialog {
 public:
  explicit CDetectServerDlg(CWnd* parent = nullptr);
  ~CDetectServerDlg() override;
  w32::INT_PTR DoModal() override;
  w32::BOOL m_bDetected = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnTimer(w32::UINT_PTR id);
  afx_msg void OnButtonCancel();
  DECLARE_MESSAGE_MAP()
};

class CBuzzerTestDlg : public CDialog {
 public:
  explicit CBuzzerTestDlg(CWnd* parent = nullptr);
  ~CBuzzerTestDlg() override;
  w32::BOOL m_bTestMultiChannel = 0;
  w32::BYTE m_byBuzzerState = 0;  // 0 idle, 1 long started, 2 short started
  w32::DWORD m_dwBuzzerStartTick = 0;
  w32::UINT_PTR m_nPollTimer = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg int OnCreate(w32::LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnTimer(w32::UINT_PTR id);
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnCheckTestMultiCh();
  afx_msg void OnButtonLongBuzzer();
  afx_msg void OnButtonShortBuzzer();
  afx_msg w32::LRESULT OnNothing(w32::WPARAM, w32::LPARAM) { return 0; }
  afx_msg w32::LRESULT OnShowMultiChannelBox(w32::WPARAM, w32::LPARAM);
  afx_msg w32::LRESULT OnHideMultiChannelBox(w32::WPARAM, w32::LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void Buzz(bool longBuzz);
};

class CMpeg4StreamDlg : public CDialog {
 public:
  explicit CMpeg4StreamDlg(CWnd* parent = nullptr);
  ~CMpeg4StreamDlg() override;
  w32::DWORD m_dwTargetBitRate = 0;
  w32::DWORD m_dwGOP = 0;
  w32::DWORD m_dwImageWidth = 0;
  w32::DWORD m_dwImageHeight = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};

class CApplicationInfoDialog : public CDialog {
 public:
  explicit CApplicationInfoDialog(CWnd* parent = nullptr);
  ~CApplicationInfoDialog() override;
  w32::HBITMAP m_hBackground = 0;
  w32::HBITMAP m_hLogo = 0;
  w32::BITMAP m_bmBackground{};
  w32::BITMAP m_bmLogo{};
  CString m_strVersion;
  CVtxButton m_btnOK;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CAddressListDlg : public CDialog {
 public:
  explicit CAddressListDlg(CWnd* parent = nullptr);
  ~CAddressListDlg() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
