// Stand-ins until the per-channel edit dialogs exist: no dialog runs.
#include "config/edit_dialog_seams.h"

w32::INT_PTR RunPtzDeviceEditDialog(CWnd*, DeviceEditValues&) { return -1; }

w32::INT_PTR RunMotionAreaEditor(CWnd*, DetectionEditValues&) { return -1; }
