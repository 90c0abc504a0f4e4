// The camera edit dialog: the number edits clamp to 0-255 as they are typed,
// the title keeps letters (upper case) and digits and at most six characters.
#include "config/camera_edit_dlg.h"

#include <mutex>

#include "afx/ccombobox.h"
#include "config/number_edit.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int IDC_CH_NO = 1433, IDC_BR = 1434, IDC_CT = 1435, IDC_ST = 1436, IDC_HUE = 1438,
              IDC_TITLE = 1439, IDC_COV = 1195, IDC_REC = 1196;
constexpr UINT IDS_TITLE_LIMIT = 4112;
constexpr int kTitleMax = 6;

void RegisterCameraEditTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CCameraEditDlg::IDD;
    t.caption = "Edit";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 262;
    t.cy = 46;
    const DWORD v = WS_VISIBLE;
    const DWORD edit = v | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = v | SS_CENTER;
    const DWORD list = v | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    DialogItemTemplate cov = DialogItem("ComboBox", IDC_COV, "", 160, 18, 30, 40, list);
    cov.listItems = {"NO", "YES"};
    DialogItemTemplate rec = DialogItem("ComboBox", IDC_REC, "", 192, 18, 30, 40, list);
    rec.listItems = {"NO", "YES"};
    t.items = {
        DialogItem("Static", -1, "NO.", 4, 6, 18, 9, label),
        DialogItem("Static", -1, "TITLE", 24, 6, 38, 9, label),
        DialogItem("Static", -1, "BR", 64, 6, 22, 9, label),
        DialogItem("Static", -1, "CT", 88, 6, 22, 9, label),
        DialogItem("Static", -1, "ST", 112, 6, 22, 9, label),
        DialogItem("Static", -1, "HUE", 136, 6, 22, 9, label),
        DialogItem("Static", -1, "COV", 160, 6, 30, 9, label),
        DialogItem("Static", -1, "REC", 192, 6, 30, 9, label),
        DialogItem("Static", IDC_CH_NO, "", 4, 20, 18, 9, label),
        DialogItem("Edit", IDC_TITLE, "", 24, 18, 38, 12, edit | ES_CENTER),
        DialogItem("Edit", IDC_BR, "", 64, 18, 22, 12, edit | ES_NUMBER),
        DialogItem("Edit", IDC_CT, "", 88, 18, 22, 12, edit | ES_NUMBER),
        DialogItem("Edit", IDC_ST, "", 112, 18, 22, 12, edit | ES_NUMBER),
        DialogItem("Edit", IDC_HUE, "", 136, 18, 22, 12, edit | ES_NUMBER),
        cov,
        rec,
        DialogItem("Button", IDOK, "OK", 226, 17, 32, 14, v | WS_TABSTOP | BS_DEFPUSHBUTTON),
    };
    RegisterDialogTemplate(t);
  });
}

}  // namespace

BEGIN_MESSAGE_MAP(CCameraEditDlg, CDialog)
ON_EN_CHANGE(IDC_BR, &CCameraEditDlg::OnChangeEdit1434)
ON_EN_CHANGE(IDC_CT, &CCameraEditDlg::OnChangeEdit1435)
ON_EN_CHANGE(IDC_ST, &CCameraEditDlg::OnChangeEdit1436)
ON_EN_CHANGE(IDC_HUE, &CCameraEditDlg::OnChangeEdit1438)
ON_EN_CHANGE(IDC_TITLE, &CCameraEditDlg::OnChangeEdit1439)
END_MESSAGE_MAP()

CCameraEditDlg::CCameraEditDlg(CWnd* parent)
    : CDialog((RegisterCameraEditTemplate(), IDD), parent) {}

void CCameraEditDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_CH_NO, m_strChannelNo);
  DDX_Text(dx, IDC_BR, m_iBR);
  DDX_Text(dx, IDC_CT, m_iCT);
  DDX_Text(dx, IDC_ST, m_iSU);
  DDX_Text(dx, IDC_HUE, m_iHU);
  DDX_Text(dx, IDC_TITLE, m_strTitle);
  // The limit goes on the control; a longer text set by a program is cut by
  // the title's change handler, with its own message.
  if (!dx->m_bSaveAndValidate) DDV_MaxChars(dx, m_strTitle, kTitleMax);
  DDX_CBIndex(dx, IDC_COV, m_iCovert);
  DDX_CBIndex(dx, IDC_REC, m_iRecord);
}

BOOL CCameraEditDlg::OnInitDialog() {
  // The controls are filled one by one: their change handlers would pull
  // fields that are not shown yet.
  m_bFilling = true;
  CDialog::OnInitDialog();
  m_strTitle = m_strInitTitle;
  UpdateData(FALSE);
  m_bFilling = false;
  return TRUE;
}

void CCameraEditDlg::NumberChanged(int id, int& field) {
  if (m_bFilling) return;
  UpdateData(TRUE);
  if (!ReadDigitsClamped(::w32::GetDlgItem(m_hWnd, id), 0, 255, &field)) return;
  UpdateData(FALSE);
}

void CCameraEditDlg::OnChangeEdit1434() { NumberChanged(IDC_BR, m_iBR); }
void CCameraEditDlg::OnChangeEdit1435() { NumberChanged(IDC_CT, m_iCT); }
void CCameraEditDlg::OnChangeEdit1436() { NumberChanged(IDC_ST, m_iSU); }
void CCameraEditDlg::OnChangeEdit1438() { NumberChanged(IDC_HUE, m_iHU); }

void CCameraEditDlg::OnChangeEdit1439() {
  if (m_bFilling) return;
  UpdateData(TRUE);
  CString text;
  GetDlgItemText(IDC_TITLE, text);
  if (text.IsEmpty()) return;
  if (text.GetLength() <= kTitleMax) {
    CString kept;
    for (int i = 0; i < text.GetLength(); ++i) {
      const char c = text[i];
      if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
        kept += c;
      else if (c >= 'a' && c <= 'z')
        kept += static_cast<char>(c - 'a' + 'A');
    }
    m_strTitle = kept;
    UpdateData(FALSE);
  } else {
    m_strTitle = text.Left(kTitleMax);
    UpdateData(FALSE);
    AfxMessageBox(IDS_TITLE_LIMIT);
  }
  if (CWnd* edit = GetDlgItem(IDC_TITLE))
    edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(m_strTitle.GetLength()),
                      static_cast<LPARAM>(m_strTitle.GetLength()));
}
