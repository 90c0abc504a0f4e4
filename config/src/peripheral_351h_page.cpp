#include "config/peripheral_351h_page.h"

#include <mutex>

#include "core/app_state.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

IMPLEMENT_DYNCREATE(C35HPeripheral, CPropertyPage)

namespace {

constexpr int IDC_ID = 1040, IDC_MODEL = 1041;

void RegisterPeripheralTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = C35HPeripheral::IDD;
    t.caption = "Peripheral";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    const DWORD v = WS_VISIBLE;
    const DWORD edit = v | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
    t.items = {
        DialogItem("Static", -1, "ID :", 8, 12, 30, 9, v | SS_LEFT),
        DialogItem("Edit", IDC_ID, "", 44, 10, 40, 12, edit),
        DialogItem("Static", -1, "Model :", 8, 32, 30, 9, v | SS_LEFT),
        DialogItem("Edit", IDC_MODEL, "", 44, 30, 120, 12, edit),
    };
    RegisterDialogTemplate(t);
  });
}

}  // namespace

C35HPeripheral::C35HPeripheral() : CPropertyPage((RegisterPeripheralTemplate(), IDD)) {}

const char* C35HPeripheral::ModelName(BYTE type) {
  switch (type) {
    case 113:
    case 114:
      return "4CH NETWORK DVR (BASIC)";
    case 115:
      return "4CH NETWORK DVR (FULL)";
    case 118:
      return "9CH NETWORK DMR";
    case 119:
      return "16CH NETWORK DMR";
    case 132:
    case 138:
      return "4CH NETWORK MEPG2 DVR";
    default:
      return nullptr;
  }
}

void C35HPeripheral::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_MODEL, m_strModel);
  DDX_Text(dx, IDC_ID, m_strDeviceID);
}

BOOL C35HPeripheral::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (g_lpApp) {
    m_strDeviceID.Format("%d", g_lpApp->C_ControlD.GetCurrentId());
    if (const char* model = ModelName(g_lpApp->C_ControlD.GetCurrentType())) m_strModel = model;
  }
  UpdateData(FALSE);
  return TRUE;
}
