// Stand-ins for the main window's device-control handlers (remote keys,
// PTZ, picture settings, sensor toolbar, playback search) until their own
// files replace this one. The channel bar's buttons already ask the bar.
#include "core/app_state.h"
#include "liveview/velmoran_dlg.h"

void CVelmoranDlg::CreateSensorToolBar() {}
void CVelmoranDlg::OnChannelDvr() { g_lpApp->C_ChannelBar.SelectChannel(0); }
void CVelmoranDlg::OnChannel(int channel) {
  g_lpApp->C_ChannelBar.SelectChannel(static_cast<w32::BYTE>(channel));
}
void CVelmoranDlg::OnChannelPageLeft() { g_lpApp->C_ChannelBar.ShowPreviousPage(); }
void CVelmoranDlg::OnChannelPageRight() { g_lpApp->C_ChannelBar.ShowNextPage(); }
