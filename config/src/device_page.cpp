#include "config/device_page.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "config/edit_dialog_seams.h"
#include "config/page_controls.h"
#include "core/app_state.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/msgbox.h"

using namespace w32;

namespace {

constexpr int kList = 1404;
constexpr int kEdit = 1119;
constexpr DWORD kRates[7] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(DevicePage::IDD, "Device");
    t.items = {
        DialogItem(
            WC_LISTVIEW, kList, "", 6, 6, 218, 100,
            WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        DialogItem("Button", kEdit, "Edit", 174, 110, 50, 14, WS_VISIBLE | WS_TABSTOP),
    };
    RegisterDialogTemplate(t);
  });
}

CString Loaded(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

}  // namespace

int RecorderChannelCount() {
  if (!g_lpApp) return 0;
  const CString& id = g_lpApp->str_ProductID;
  return id == "626M" ? 16 : id == "618M" ? 8 : id == "614M" ? 4 : 0;
}

IMPLEMENT_DYNCREATE(DevicePage, CPropertyPage)

BEGIN_MESSAGE_MAP(DevicePage, CPropertyPage)
ON_BN_CLICKED(kEdit, &DevicePage::OnButtonEdit)
ON_NOTIFY(NM_DBLCLK, kList, &DevicePage::OnDblclkList1404)
END_MESSAGE_MAP()

DevicePage::DevicePage() : CPropertyPage(IDD) { RegisterTemplate(); }

void DevicePage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_DeviceList);
}

BOOL DevicePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_DeviceList.InsertColumn(0, "NO.", LVCFMT_LEFT, 40);
  m_DeviceList.InsertColumn(1, Loaded(8540), LVCFMT_LEFT, 70);
  m_DeviceList.InsertColumn(2, Loaded(8541), LVCFMT_LEFT, 30);
  m_DeviceList.InsertColumn(3, Loaded(8542), LVCFMT_LEFT, 80);
  m_DeviceList.InsertColumn(4, Loaded(8543), LVCFMT_LEFT, 50);
  if (g_lpApp) {
    // Every channel is kept, so those the model does not list go back unchanged.
    const BYTE* rs485 = g_lpApp->SysCfgBlocks.RS485;
    for (int i = 0; i < 16; ++i) {
      m_bDeviceKind[i] = rs485[28 + i];
      m_bDeviceId[i] = rs485[12 + i];
      m_bProtocol[i] = rs485[44 + i];
      uint32_t rate;
      std::memcpy(&rate, rs485 + 60 + 4 * i, 4);
      m_dwRate[i] = rate;
    }
  }
  const int channels = RecorderChannelCount();
  for (int i = 0; i < channels; ++i) {
    CString number;
    number.Format("%2d", i + 1);
    m_DeviceList.InsertItem(i, number);
    ShowRow(i);
  }
  m_DeviceList.SetExtendedStyle(m_DeviceList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  UpdateData(FALSE);
  return TRUE;
}

void DevicePage::ShowRow(int row) {
  CString text;
  m_DeviceList.SetItemText(row, 1, m_bDeviceKind[row] == 1 ? "PTZ" : "CAMERA");
  text.Format("%u", static_cast<unsigned>(m_bDeviceId[row]));
  m_DeviceList.SetItemText(row, 2, text);
  m_DeviceList.SetItemText(row, 3, m_bProtocol[row] == 1 ? "P-D" : "NORMAL");
  text.Format("%u", static_cast<unsigned>(m_dwRate[row]));
  m_DeviceList.SetItemText(row, 4, text);
}

void DevicePage::EditRow(int row) {
  if (row < 0 || row >= 16) return;
  DeviceEditValues v;
  v.strChannelNo.Format("%2d", row + 1);
  v.iDevice = m_bDeviceKind[row];
  v.iDeviceId = m_bDeviceId[row];
  v.iProtocol = m_bProtocol[row];
  v.iRate = -1;
  for (int i = 0; i < 7; ++i)
    if (m_dwRate[row] == kRates[i]) v.iRate = i;
  if (RunPtzDeviceEditDialog(this, v) != IDOK) return;
  auto take = [&](BYTE& field, int value) {
    if (field != static_cast<BYTE>(value)) {
      field = static_cast<BYTE>(value);
      m_fDevicesEdited = 1;
    }
  };
  take(m_bDeviceKind[row], v.iDevice);
  take(m_bDeviceId[row], v.iDeviceId);
  take(m_bProtocol[row], v.iProtocol);
  if (v.iRate >= 0 && v.iRate < 7 && m_dwRate[row] != kRates[v.iRate]) {
    m_dwRate[row] = kRates[v.iRate];
    m_fDevicesEdited = 1;
  }
  if (m_fDevicesEdited) {
    ShowRow(row);
    UpdateData(FALSE);
  }
}

void DevicePage::OnButtonEdit() {
  const int row = m_DeviceList.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    AfxMessageBox(4046);
    return;
  }
  EditRow(row);
}

void DevicePage::OnDblclkList1404(NMHDR*, LRESULT* result) {
  *result = 0;
  EditRow(m_DeviceList.GetNextItem(-1, LVNI_SELECTED));
}
