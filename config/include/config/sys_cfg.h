// The device's configuration blocks: byte images of the options of
// "/GetSysCfg.cgi" and "/SetSysCfg.cgi", kept in the shared state and sent
// back from the same memory. Multi-byte fields are little-endian.
#pragma once

#include "w32/base.h"

enum SystemConfigOption {
  SYSCFG_INF = 0,
  SYSCFG_IP = 1,
  SYSCFG_SECURE = 2,
  SYSCFG_DNS = 3,
  SYSCFG_SMTP = 4,
  SYSCFG_FTP = 5,
  SYSCFG_PPPOE = 6,
  SYSCFG_SYSTEM = 7,
  SYSCFG_SNTP = 8,
  SYSCFG_IMG = 9,
  SYSCFG_RS485 = 10,
  SYSCFG_ALARM = 11,
  SYSCFG_ONLINE = 12,
  SYSCFG_DVRLIVE = 13,
  SYSCFG_DVROSD = 14,
  SYSCFG_DVRREC = 15,
  SYSCFG_PERI = 16,
  SYSCFG_ALL = 17,
  SYSCFG_OPTION_COUNT = 18,
};

// Option names as sent in `Option`, and the block size of each option (0 for "ALL").
extern const char* const g_SysCfgOptionNames[SYSCFG_OPTION_COUNT];
extern const w32::WORD g_SysCfgBlockSizes[SYSCFG_OPTION_COUNT];

// One buffer of exactly the block size per option; PPPOE has a slot for the
// older and one for the newer layout.
struct SysCfgBlockSet {
  w32::BYTE IP[24];
  w32::BYTE SECURE[196];
  w32::BYTE DNS[12];
  w32::BYTE SMTP[440];
  w32::BYTE FTP[104];
  w32::BYTE PPPOE_Old[68];
  w32::BYTE PPPOE_New[68];
  w32::BYTE SYSTEM[36];
  w32::BYTE SNTP[36];
  w32::BYTE IMG[12];
  w32::BYTE ALARM[24];
  w32::BYTE RS485[124];
  w32::BYTE INF[44];
  w32::BYTE ONLINE[240];
  w32::BYTE DVRLIVE[772];
  w32::BYTE DVRREC[132];
  w32::BYTE DVROSD[20];
  w32::BYTE PERI[16];
};

// Fetches one option into `buffer` (size bytes): 1 done, 0 when the command
// failed or a single option's reply is longer than `size` (nothing stored
// then). "ONLINE" takes the reply as it came, at most `size` bytes. "ALL"
// ignores the buffer and cuts the reply into the shared state's blocks; a
// reply shorter than its family's fixed part fails with nothing stored.
int GetSysCfg(int option, w32::BYTE* buffer, w32::DWORD size);

// Sends one block; 1 when the device answered with status 200. The refresh
// flag is sent only with "DNS".
int SetSysCfg(int option, const w32::BYTE* block, w32::DWORD size, int refresh);

// Fixed part of an "ALL" reply: 1136 bytes for the 652M, 351H and 830T
// families (they end with PERI), 2044 for the others (DVRLIVE, DVROSD, DVRREC).
w32::DWORD AllReplyFixedSize(int peripheralFamily);

// Cuts an "ALL" reply into `blocks`: 1 done, 0 (nothing stored) when it is
// shorter than the fixed part. The bytes after the fixed part become ONLINE
// when they fit it, else ONLINE stays zero. `newPppoe` picks the PPPOE slot.
int SplitAllReply(const w32::BYTE* reply, w32::DWORD length, int peripheralFamily, int newPppoe,
                  SysCfgBlockSet* blocks);

// 1 when the connected device keeps PPPOE in the newer layout (firmware
// "1007" on the 652M, 351H and 830T families, "1052" on the others, or a
// version text not four characters long); the PPPOE slot of that layout.
int IsNewPppoeLayout();
w32::BYTE* CurrentPppoeBlock();

// Fills the shared state's blocks before the settings sheet opens (the main
// window's ReadDeviceConfig): one "ALL" fetch on newer firmware, else option
// by option, stopping at the first failure. 1 when every fetch succeeded.
int ReadDeviceConfig();
