// Where the device and detection pages open their per-channel edit
// dialogs: the pages fill the values, run the dialog over themselves and
// take the values back on IDOK. Until the dialogs are built these answer -1
// (no dialog) and leave the values alone.
#pragma once

#include "afx/afxwin.h"

// The PTZ device edit dialog: one channel's RS-485 device.
struct DeviceEditValues {
  CString strChannelNo;  // "%2d" of the channel
  int iDevice = 0;       // 0 camera, 1 PTZ
  int iDeviceId = 0;
  int iProtocol = 0;  // 0 normal, 1 Pelco-D
  int iRate = -1;     // 0..6 for 2400 .. 115200, -1 another rate
};
w32::INT_PTR RunPtzDeviceEditDialog(CWnd* parent, DeviceEditValues& values);

// The detection edit dialog with its motion area editor: one channel's
// detection values, alarm input type and 24-byte area.
struct DetectionEditValues {
  CString strChannelNo;
  int iAlarmMode = 0;
  int iDetect = 0;
  int iLS = 0, iRE = 0, iSS = 0, iTS = 0;
  w32::BYTE area[24] = {};
};
w32::INT_PTR RunMotionAreaEditor(CWnd* parent, DetectionEditValues& values);
