// The device types 0-25 by name: the name of a type's row in the main
// window's model-button table and the name its key record carries in the
// key file, which links the two.
#pragma once

constexpr int DEVICE_TYPE_COUNT = 26;
inline constexpr const char* g_DeviceTypeNames[DEVICE_TYPE_COUNT] = {"CAMERA",
                                                                     "1CH DVR",
                                                                     "4CH DVR (FULL)",
                                                                     "4CH DVR (BASIC)",
                                                                     "4CH DMR",
                                                                     "9CH DMR",
                                                                     "16CH DMR",
                                                                     "4CH DQR",
                                                                     "PTZ",
                                                                     "4CH MEPG2 DVR",
                                                                     "4CH NETWORK DVR",
                                                                     "PTZ SLAVE",
                                                                     "4CH NETWORK DVR (BASIC)",
                                                                     "9CH NETWORK DMR",
                                                                     "16CH NETWORK DMR",
                                                                     "4CH NETWORK MEPG2 DVR",
                                                                     "360H",
                                                                     "PTZ SLAVE BASIC",
                                                                     "PTZ PELCO",
                                                                     "ZMX 410 DVR",
                                                                     "8CH NETWORK DMR",
                                                                     "4CH NETWORK DMR",
                                                                     "ZMX 408 DVR",
                                                                     "ZMX 406 DVR",
                                                                     "16CH NETWORK DVR",
                                                                     "PTZ PELCO D"};
