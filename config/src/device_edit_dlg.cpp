#include "config/device_edit_dlg.h"

#include <mutex>

#include "afx/ccombobox.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int IDC_CH_NO = 1406, IDC_DEVICE = 1195, IDC_ID = 1040, IDC_PROTOCOL = 1409,
              IDC_RATE = 1412;

void RegisterDeviceEditTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CDeviceEditDlg::IDD;
    t.caption = "Edit";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 236;
    t.cy = 46;
    const DWORD v = WS_VISIBLE;
    const DWORD label = v | SS_CENTER;
    const DWORD list = v | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    DialogItemTemplate device = DialogItem("ComboBox", IDC_DEVICE, "", 26, 18, 42, 50, list);
    device.listItems = {"CAMERA", "PTZ"};
    DialogItemTemplate protocol = DialogItem("ComboBox", IDC_PROTOCOL, "", 100, 18, 42, 50, list);
    protocol.listItems = {"NORMAL", "P-D"};
    DialogItemTemplate rate = DialogItem("ComboBox", IDC_RATE, "", 146, 18, 46, 90, list);
    rate.listItems = {"    2400", "    4800", "    9600", "  19200",
                      "  38400",  "  57600",  "115200"};
    t.items = {
        DialogItem("Static", -1, "NO.", 4, 6, 18, 9, label),
        DialogItem("Static", -1, "DEVICE", 26, 6, 42, 9, label),
        DialogItem("Static", -1, "ID", 72, 6, 24, 9, label),
        DialogItem("Static", -1, "PROTOCOL", 100, 6, 42, 9, label),
        DialogItem("Static", -1, "RATE", 146, 6, 46, 9, label),
        DialogItem("Static", IDC_CH_NO, "", 4, 20, 18, 9, label),
        device,
        DialogItem("Edit", IDC_ID, "", 72, 18, 24, 12,
                   v | WS_BORDER | WS_TABSTOP | ES_CENTER | ES_NUMBER | ES_AUTOHSCROLL),
        protocol,
        rate,
        DialogItem("Button", IDOK, "OK", 198, 17, 34, 14, v | WS_TABSTOP | BS_DEFPUSHBUTTON),
    };
    RegisterDialogTemplate(t);
  });
}

}  // namespace

const DWORD CDeviceEditDlg::kRates[kRateCount] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

int CDeviceEditDlg::RateIndex(DWORD rate) {
  for (int i = 0; i < kRateCount; ++i)
    if (kRates[i] == rate) return i;
  return -1;
}

BEGIN_MESSAGE_MAP(CDeviceEditDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CDeviceEditDlg::CDeviceEditDlg(CWnd* parent)
    : CDialog((RegisterDeviceEditTemplate(), IDD), parent) {}

void CDeviceEditDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_DEVICE, m_iDevice);
  DDX_CBIndex(dx, IDC_PROTOCOL, m_iProtocol);
  DDX_CBIndex(dx, IDC_RATE, m_iRate);
  DDX_Text(dx, IDC_ID, m_iDeviceId);
  // The ID is one byte on the line: the framework's range prompt keeps the
  // dialog open rather than storing only the low eight bits.
  DDV_MinMaxInt(dx, m_iDeviceId, 0, 255);
  DDX_Text(dx, IDC_CH_NO, m_strChannelNo);
}

BOOL CDeviceEditDlg::OnInitDialog() {
  m_iGivenDevice = m_iDevice;
  m_iGivenProtocol = m_iProtocol;
  return CDialog::OnInitDialog();
}

void CDeviceEditDlg::OnOK() {
  if (!UpdateData(TRUE)) return;  // the prompt was shown; the dialog stays open
  // A list that opened without a selection (a stored kind or protocol it
  // does not offer) and was left so gives back the value it was given.
  if (m_iDevice < 0) m_iDevice = m_iGivenDevice;
  if (m_iProtocol < 0) m_iProtocol = m_iGivenProtocol;
  EndDialog(IDOK);
}

void CDeviceEditDlg::OnPaint() { CPaintDC dc(this); }

void CDeviceEditDlg::OnLButtonDblClk(UINT flags, CPoint point) {
  CDialog::OnLButtonDblClk(flags, point);
}

void CDeviceEditDlg::OnMouseMove(UINT flags, CPoint point) { CDialog::OnMouseMove(flags, point); }
