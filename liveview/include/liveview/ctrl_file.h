// The remote-control key file "CtrlFile.ini": one record per device type with
// the byte codes of each remote key and placeholders for values known only
// at run time (unit address, account rank, checksums). It is read once when
// the shared state is set up; the records then live until the program ends.
#pragma once

#include <bitset>
#include <cstddef>
#include <memory>

#include "liveview/device_type_names.h"
#include "w32/base.h"

struct DeviceKeyRecord;

// One key of a device.
struct KeyCommand {
  DeviceKeyRecord* owner = nullptr;  // its parameter bytes serve the placeholders
  // Bit i: code i was written as a placeholder (%k). One bit per code, so
  // codes beyond the 32nd are told apart from their namesakes 32 earlier.
  std::bitset<256> Placeholders;
  w32::BYTE bCount = 0;                 // 0: the device has no such key
  std::unique_ptr<w32::BYTE[]> pCodes;  // bCount codes; a placeholder code holds its k
  bool IsPlaceholder(int i) const { return i >= 0 && i < bCount && Placeholders.test(i); }
};

constexpr int CTRL_KEY_SLOTS = 68;
constexpr int CTRL_NAME_SIZE = 80;
constexpr int CTRL_PARAMETER_COUNT = 16;

// One device section of the file.
struct DeviceKeyRecord {
  w32::BYTE bParameter[CTRL_PARAMETER_COUNT] = {};  // %0 to %9 from "[PARAMETER]"
  KeyCommand Power;
  char szName[CTRL_NAME_SIZE] = {};  // "[DEVICE NAME]", upper-cased
  KeyCommand Key[CTRL_KEY_SLOTS];    // slot k: section k + 2 ("[CH1]" .. "[SEQUENCE]")
  w32::BYTE bDisplay = 0;            // "[DISPLAY]"; nothing reads it
};

// Section headers of the file in index order; value lines of section i
// (2 <= i <= 68) fill key slot i - 2.
constexpr int CTRL_SECTION_COUNT = 73;
extern const char* const CtrlFileSectionNames[CTRL_SECTION_COUNT];
enum CtrlFileSection {
  CTRL_SECTION_DEVICE_NUMBER = 0,
  CTRL_SECTION_DEVICE_NAME = 1,
  CTRL_SECTION_FIRST_KEY = 2,
  CTRL_SECTION_LAST_KEY = 68,
  CTRL_SECTION_PARAMETER = 69,
  CTRL_SECTION_POWER = 70,
  CTRL_SECTION_EOF = 71,
  CTRL_SECTION_DISPLAY = 72,
};

// The record each device type is linked to (null until linked).
extern DeviceKeyRecord* g_DeviceTypeKeyRecord[DEVICE_TYPE_COUNT];
// The record linked to a device type; null for none or a type beyond the table.
DeviceKeyRecord* GetDeviceKeyRecord(w32::BYTE type);

// Reads "CtrlFile.ini" from the program folder into the shared state's
// records. 1 loaded; 0 when the file cannot be opened or read, after the
// message "Open device control file is failed".
int LoadCtrlFile();
// Links every device type to the first record of the same name. Returns 1.
int LinkCtrlFileProtocols();
// Frees every record of the shared state with its code buffers and clears the links.
void FreeCtrlFile();
// Frees the given records and clears the links into them; `records` and
// `count` end as null and 0.
void FreeCtrlRecords(DeviceKeyRecord*& records, w32::DWORD& count);

// Parsing steps of the file.
// Copies one line (up to its LF or the end of the data) into `line`, keeping
// only the characters 0x20..0x7E, upper-cased, at most `size` - 1 of them;
// answers the bytes consumed including the LF.
std::size_t ReadCtrlLine(const char* text, std::size_t available, char* line, std::size_t size);
// Two hex digits; any other character counts as 0.
w32::BYTE ParseHexByte(const char* two);
// Fills a key from a command line "0xNN 0xHH 0x%k ...".
void ParseKeyCommand(KeyCommand& key, const char* line);
