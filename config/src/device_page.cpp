#include "config/device_page.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "config/channel_rows.h"
#include "config/edit_dialog_seams.h"
#include "core/app_state.h"
#include "w32/controls.h"
#include "w32/dialogs.h"

using namespace w32;

namespace {

constexpr int kList = 1404;
constexpr int kEdit = 1119;
constexpr DWORD kRates[7] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterDialogTemplate(channelrows::PageTemplate(DevicePage::IDD, "Device", kList, kEdit));
  });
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
  channelrows::InsertColumns(m_DeviceList, 40, {{8540, 70}, {8541, 30}, {8542, 80}, {8543, 50}});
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
    channelrows::InsertRow(m_DeviceList, i);
    ShowRow(i);
  }
  channelrows::SelectWholeRows(m_DeviceList);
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
  channelrows::Take(m_bDeviceKind[row], v.iDevice, m_fDevicesEdited);
  channelrows::Take(m_bDeviceId[row], v.iDeviceId, m_fDevicesEdited);
  channelrows::Take(m_bProtocol[row], v.iProtocol, m_fDevicesEdited);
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
  const int row = channelrows::RowToEdit(m_DeviceList);
  if (row >= 0) EditRow(row);
}

void DevicePage::OnDblclkList1404(NMHDR*, LRESULT* result) {
  *result = 0;
  EditRow(m_DeviceList.GetNextItem(-1, LVNI_SELECTED));
}
