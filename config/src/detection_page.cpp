#include "config/detection_page.h"

#include <cstring>
#include <mutex>

#include "config/channel_rows.h"
#include "config/device_page.h"
#include "config/edit_dialog_seams.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "liveview/rs485_keys.h"
#include "w32/controls.h"
#include "w32/dialogs.h"

using namespace w32;

namespace {

constexpr int kList = 1413;
constexpr int kEdit = 1068;

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterDialogTemplate(
        channelrows::PageTemplate(DetectionPage::IDD, "Detection", kList, kEdit));
  });
}

CString Number(unsigned value) {
  CString s;
  s.Format("%u", value);
  return s;
}

}  // namespace

IMPLEMENT_DYNCREATE(DetectionPage, CPropertyPage)

BEGIN_MESSAGE_MAP(DetectionPage, CPropertyPage)
ON_BN_CLICKED(kEdit, &DetectionPage::OnButtonEdit)
ON_NOTIFY(NM_DBLCLK, kList, &DetectionPage::OnDblclkList1413)
END_MESSAGE_MAP()

DetectionPage::DetectionPage() : CPropertyPage(IDD) { RegisterTemplate(); }

void DetectionPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_DetectionList);
}

BOOL DetectionPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  channelrows::InsertColumns(
      m_DetectionList, 35,
      {{8550, 60}, {8552, 30}, {8553, 30}, {8554, 30}, {8555, 30}, {8556, 60}});
  const int channels = g_lpApp ? RecorderChannelCount() : 0;
  for (int i = 0; i < channels; ++i) {
    const SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
    m_bDetect[i] = b.DVRLIVE[308 + i];
    m_bLs[i] = b.DVRLIVE[324 + i];
    m_bSs[i] = b.DVRLIVE[340 + i];
    m_bTs[i] = b.DVRLIVE[356 + i];
    m_bRe[i] = b.DVRLIVE[372 + i];
    std::memcpy(m_bArea[i], b.DVRLIVE + 388 + 24 * i, 24);
    m_bAlarmType[i] = b.ALARM[8 + i];
    channelrows::InsertRow(m_DetectionList, i);
    ShowLiveColumns(i);
    ShowAlarmColumn(i);
  }
  channelrows::SelectWholeRows(m_DetectionList);
  UpdateData(FALSE);
  return TRUE;
}

void DetectionPage::ShowLiveColumns(int row) {
  m_DetectionList.SetItemText(row, 1, m_bDetect[row] == 1 ? "ON" : "OFF");
  m_DetectionList.SetItemText(row, 2, Number(m_bLs[row]));
  m_DetectionList.SetItemText(row, 3, Number(m_bSs[row]));
  m_DetectionList.SetItemText(row, 4, Number(m_bTs[row]));
  m_DetectionList.SetItemText(row, 5, Number(m_bRe[row]));
}

void DetectionPage::ShowAlarmColumn(int row) {
  const bool contacts = HasCapability(128) != 0;
  const char* text = "OFF";
  switch (m_bAlarmType[row]) {
    case 0:
      text = contacts ? "N.O." : "LOW";
      break;
    case 1:
      text = contacts ? "N.C." : "HIGH";
      break;
    case 2:
      break;
    default:
      m_bAlarmType[row] = 0;  // an unknown type is taken as the first
  }
  m_DetectionList.SetItemText(row, 6, text);
}

void DetectionPage::EditRow(int row) {
  if (row < 0 || row >= 16 || !g_lpApp) return;
  CAppState& app = *g_lpApp;
  // The live view goes to the channel, so the area can be drawn over it.
  if (app.C_ControlD.IsCurrentDvr() && RecorderChannelCount() != 0) {
    const bool multi = IsMultiChannel() != 0;
    if (!multi || app.C_ChannelBar.m_bCurrentChannel == 0) SendDvrKey(0, row);
    if (multi) app.C_ChannelBar.SelectChannel(static_cast<BYTE>(row + 1));
  }
  DetectionEditValues v;
  v.strChannelNo.Format("%2d", row + 1);
  v.iAlarmMode = m_bAlarmType[row];
  v.iDetect = m_bDetect[row];
  v.iLS = m_bLs[row];
  v.iRE = m_bRe[row];
  v.iSS = m_bSs[row];
  v.iTS = m_bTs[row];
  std::memcpy(v.area, m_bArea[row], 24);
  if (RunMotionAreaEditor(this, v) != IDOK) return;
  channelrows::Take(m_bAlarmType[row], v.iAlarmMode, m_fAlarmChanged);
  channelrows::Take(m_bDetect[row], v.iDetect, m_fLiveChanged);
  channelrows::Take(m_bLs[row], v.iLS, m_fLiveChanged);
  channelrows::Take(m_bSs[row], v.iSS, m_fLiveChanged);
  channelrows::Take(m_bTs[row], v.iTS, m_fLiveChanged);
  channelrows::Take(m_bRe[row], v.iRE, m_fLiveChanged);
  // The area is always taken.
  std::memcpy(m_bArea[row], v.area, 24);
  m_fLiveChanged = 1;
  SysCfgBlockSet& b = app.SysCfgBlocks;
  if (m_fLiveChanged) {
    b.DVRLIVE[308 + row] = m_bDetect[row];
    b.DVRLIVE[324 + row] = m_bLs[row];
    b.DVRLIVE[340 + row] = m_bSs[row];
    b.DVRLIVE[356 + row] = m_bTs[row];
    b.DVRLIVE[372 + row] = m_bRe[row];
    std::memcpy(b.DVRLIVE + 388 + 24 * row, m_bArea[row], 24);
    ShowLiveColumns(row);
  }
  if (m_fAlarmChanged) {
    b.ALARM[8 + row] = m_bAlarmType[row];
    ShowAlarmColumn(row);
  }
}

void DetectionPage::OnButtonEdit() {
  const int row = channelrows::RowToEdit(m_DetectionList);
  if (row >= 0) EditRow(row);
}

void DetectionPage::OnDblclkList1413(NMHDR*, LRESULT* result) {
  *result = 0;
  EditRow(m_DetectionList.GetNextItem(-1, LVNI_SELECTED));
}
