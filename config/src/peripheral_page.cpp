#include "config/peripheral_page.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "config/page_controls.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/dialogs.h"

using namespace w32;

namespace {

enum : int {
  kId1 = 1040,
  kId2 = 1041,
  kBaud1 = 1301,
  kModel1 = 1302,
  kModel2 = 1303,
  kBaud2 = 1304,
};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(CPeripheralPage::IDD, "Peripheral");
    const DWORD v = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
    const DWORD edit = tab | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER;
    const DWORD list = tab | CBS_DROPDOWNLIST | WS_VSCROLL;
    const std::vector<std::string> bauds = {"2400",  "4800",  "9600",  "19200",
                                            "38400", "57600", "115200"};
    const std::vector<std::string> models = {
        "CAMERA",   "1CH DVR", "4CH DVR(FULL)", "4CH DVR(BASIC)", "4CH DMR", "9CH DMR",
        "16CH DMR", "4CH DQR", "PTZ(NORMAL)",   "4CH MPEG2 DVR",  "PTZ(P-D)"};
    auto combo = [&](int id, int x, int y, const std::vector<std::string>& items) {
      DialogItemTemplate c = DialogItem(WC_COMBOBOX, id, "", x, y, 60, 100, list);
      c.listItems = items;
      return c;
    };
    // The labels end before their controls begin (a label over a list
    // hid the first digit of its rate).
    t.items = {
        DialogItem("Button", 1325, "Device 1", 6, 6, 106, 78, v | BS_GROUPBOX),
        DialogItem("Static", 1327, "Baud Rate :", 12, 22, 37, 10, v),
        combo(kBaud1, 50, 20, bauds),
        DialogItem("Static", 1329, "ID :", 12, 40, 37, 10, v),
        DialogItem("Edit", kId1, "", 50, 38, 30, 12, edit),
        DialogItem("Static", 1332, "Model :", 12, 58, 37, 10, v),
        combo(kModel1, 50, 56, models),
        DialogItem("Button", 1326, "Device 2", 118, 6, 106, 78, v | BS_GROUPBOX),
        DialogItem("Static", 1328, "Baud Rate :", 124, 22, 37, 10, v),
        combo(kBaud2, 162, 20, bauds),
        DialogItem("Static", 1330, "ID :", 124, 40, 37, 10, v),
        DialogItem("Edit", kId2, "", 162, 38, 30, 12, edit),
        DialogItem("Static", 1331, "Model :", 124, 58, 37, 10, v),
        combo(kModel2, 162, 56, models),
    };
    RegisterDialogTemplate(t);
  });
}

int BaudIndex(const BYTE* at) {
  uint32_t rate;
  std::memcpy(&rate, at, 4);
  for (int i = 0; i < 7; ++i)
    if (CPeripheralPage::kBaudRates[i] == rate) return i;
  return 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CPeripheralPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CPeripheralPage, CPropertyPage)
END_MESSAGE_MAP()

CPeripheralPage::CPeripheralPage() : CPropertyPage(IDD) { RegisterTemplate(); }

void CPeripheralPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, kBaud1, m_iBaudRate1);
  DDX_CBIndex(dx, kModel1, m_iModel1);
  DDX_Text(dx, kId2, m_iDeviceId2);
  DDV_MinMaxInt(dx, m_iDeviceId2, 0, 255);
  DDX_Text(dx, kId1, m_iDeviceId1);
  DDV_MinMaxInt(dx, m_iDeviceId1, 0, 255);
  DDX_CBIndex(dx, kModel2, m_iModel2);
  DDX_CBIndex(dx, kBaud2, m_iBaudRate2);
}

BOOL CPeripheralPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (g_lpApp) {
    const BYTE* peri = g_lpApp->SysCfgBlocks.PERI;
    m_iDeviceId1 = peri[12];
    m_iDeviceId2 = peri[13];
    m_iModel1 = CodeToIndex(peri[2]);
    m_iModel2 = CodeToIndex(peri[3]);
    m_iBaudRate1 = BaudIndex(peri + 4);
    m_iBaudRate2 = BaudIndex(peri + 8);
  }
  UpdateData(FALSE);
  return TRUE;
}
