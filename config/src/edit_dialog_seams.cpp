// The device and detection pages' edit dialogs: the values in, the dialog
// run modally over the page, the values back on IDOK.
#include "config/edit_dialog_seams.h"

#include <cstring>

#include "config/detection_edit_dlg.h"
#include "config/device_edit_dlg.h"

w32::INT_PTR RunPtzDeviceEditDialog(CWnd* parent, DeviceEditValues& values) {
  CDeviceEditDlg dlg(parent);
  dlg.m_strChannelNo = values.strChannelNo;
  dlg.m_iDevice = values.iDevice;
  dlg.m_iDeviceId = values.iDeviceId;
  dlg.m_iProtocol = values.iProtocol;
  dlg.m_iRate = values.iRate;
  const w32::INT_PTR result = dlg.DoModal();
  if (result == w32::IDOK) {
    values.iDevice = dlg.m_iDevice;
    values.iDeviceId = dlg.m_iDeviceId;
    values.iProtocol = dlg.m_iProtocol;
    values.iRate = dlg.m_iRate;
  }
  return result;
}

w32::INT_PTR RunMotionAreaEditor(CWnd* parent, DetectionEditValues& values) {
  CDetectionEditDlg dlg(parent);
  dlg.m_strChannelNo = values.strChannelNo;
  dlg.m_iAlarmMode = values.iAlarmMode;
  dlg.m_iDetect = values.iDetect;
  dlg.m_iLS = values.iLS;
  dlg.m_iRE = values.iRE;
  dlg.m_iSS = values.iSS;
  dlg.m_iTS = values.iTS;
  std::memcpy(dlg.m_AreaMask.bytes, values.area, sizeof(values.area));
  const w32::INT_PTR result = dlg.DoModal();
  if (result == w32::IDOK) {
    values.iAlarmMode = dlg.m_iAlarmMode;
    values.iDetect = dlg.m_iDetect;
    values.iLS = dlg.m_iLS;
    values.iRE = dlg.m_iRE;
    values.iSS = dlg.m_iSS;
    values.iTS = dlg.m_iTS;
    std::memcpy(values.area, dlg.m_AreaMask.bytes, sizeof(values.area));
  }
  return result;
}
