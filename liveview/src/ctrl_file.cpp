// Reading the remote-control key file.
#include "liveview/ctrl_file.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/program_folder.h"
#include "w32/fs.h"
#include "w32/kernel.h"

using w32::BYTE;
using w32::DWORD;

const char* const CtrlFileSectionNames[CTRL_SECTION_COUNT] = {"[DEVICE NUMBER]",
                                                              "[DEVICE NAME]",
                                                              "[CH1]",
                                                              "[CH2]",
                                                              "[CH3]",
                                                              "[CH4]",
                                                              "[CH5]",
                                                              "[CH6]",
                                                              "[CH7]",
                                                              "[CH8]",
                                                              "[CH9]",
                                                              "[CH10]",
                                                              "[CH11]",
                                                              "[CH12]",
                                                              "[CH13]",
                                                              "[CH14]",
                                                              "[CH15]",
                                                              "[CH16]",
                                                              "[UP_PIP]",
                                                              "[UP_QUAD]",
                                                              "[4CUT]",
                                                              "[9CUT]",
                                                              "[16CUT]",
                                                              "[PIP]",
                                                              "[POP]",
                                                              "[71013]",
                                                              "[AUTO]",
                                                              "[ESC]",
                                                              "[VCR]",
                                                              "[LIVE]",
                                                              "[QUAD]",
                                                              "[FREEZE]",
                                                              "[ZOOM_IN]",
                                                              "[ZOOM_OUT]",
                                                              "[FOCUS_IN]",
                                                              "[FOCUS_OUT]",
                                                              "[PLUSE]",
                                                              "[MINUS]",
                                                              "[REMOTE_RECORD]",
                                                              "[REBOOT]",
                                                              "[ESCAPE]",
                                                              "[SEC_ENTER]",
                                                              "[STOP_RECORD]",
                                                              "[RECORDING]",
                                                              "[ZOOM]",
                                                              "[SELECT]",
                                                              "[LOCK]",
                                                              "[SEARCH]",
                                                              "[ENTER]",
                                                              "[STOP]",
                                                              "[RECORD]",
                                                              "[REW]",
                                                              "[FAST]",
                                                              "[PAUSE]",
                                                              "[SLOW]",
                                                              "[PLAY]",
                                                              "[JOYSTICK_LEFT]",
                                                              "[JOYSTICK_UP]",
                                                              "[JOYSTICK_MENU]",
                                                              "[JOYSTICK_DOWN]",
                                                              "[JOYSTICK_RIGHT]",
                                                              "[TURBO]",
                                                              "[PTZ]",
                                                              "[ALARM]",
                                                              "[ZOOM_IN_MAX]",
                                                              "[ZOOM_OUT_MAX]",
                                                              "[DIGITAL_ZOOM]",
                                                              "[SET]",
                                                              "[SEQUENCE]",
                                                              "[PARAMETER]",
                                                              "[POWER]",
                                                              "[EOF]",
                                                              "[DISPLAY]"};

DeviceKeyRecord* g_DeviceTypeKeyRecord[DEVICE_TYPE_COUNT] = {};

DeviceKeyRecord* GetDeviceKeyRecord(BYTE type) {
  return type < DEVICE_TYPE_COUNT ? g_DeviceTypeKeyRecord[type] : nullptr;
}

namespace {

constexpr w32::UINT IDS_OPEN_CTRL_FILE_FAILED = 4094;
constexpr const char* kUnsupportedCommand = "Web Server don't support this command!";
constexpr const char* kMissingCommand = "Please input server command!";
// A kept line holds at most this many characters.
constexpr std::size_t kLineSize = 132;
// More records than any key file needs; a larger count is taken as damage.
constexpr long kMaxRecords = 1024;

// A damaged key file may hold thousands of bad lines: during one load each
// complaint is shown once (for the first such line), the later lines are
// ignored silently as before. Outside a load (nullptr) every call shows it.
struct LoadComplaints {
  bool unsupported = false;
  bool missingCodes = false;
};
LoadComplaints* g_loadComplaints = nullptr;

// Shows `text` unless this load has already shown it.
void Complain(const char* text, bool LoadComplaints::*shown) {
  if (g_loadComplaints) {
    if (g_loadComplaints->*shown) return;
    g_loadComplaints->*shown = true;
  }
  AfxMessageBox(text);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<char>& data) {
  const w32::HANDLE h = w32::CreateFile(path.c_str(), w32::GENERIC_READ, w32::FILE_SHARE_READ,
                                        nullptr, w32::OPEN_EXISTING, w32::FILE_ATTRIBUTE_NORMAL, 0);
  if (h == w32::INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  const DWORD size = w32::GetFileSize(h, nullptr);
  if (size != w32::INVALID_FILE_SIZE) {
    data.assign(size, 0);
    DWORD read = 0;
    ok = size == 0 || (w32::ReadFile(h, data.data(), size, &read, nullptr) && read == size);
  }
  w32::CloseHandle(h);
  return ok;
}

std::string CtrlFilePath() { return ProgramFolderFile("CtrlFile.ini").str(); }

void AllocateRecords(long count) {
  auto* app = g_lpApp;
  if (count < 0) count = 0;
  if (count > kMaxRecords) count = kMaxRecords;
  app->p_CtrlRecords = count ? new DeviceKeyRecord[count] : nullptr;
  app->dw_CtrlRecordCount = static_cast<DWORD>(count);
  for (long i = 0; i < count; ++i) {
    DeviceKeyRecord& r = app->p_CtrlRecords[i];
    r.Power.owner = &r;
    for (KeyCommand& k : r.Key) k.owner = &r;
  }
}

int FindSection(const char* line) {
  for (int i = 0; i < CTRL_SECTION_COUNT; ++i) {
    if (std::strcmp(line, CtrlFileSectionNames[i]) == 0) return i;
  }
  return -1;
}

// "%i = 0xHH": i is the character after the first percent sign, HH the two
// characters after the next X.
void ParseParameter(DeviceKeyRecord& record, const char* line) {
  const char* percent = std::strchr(line, '%');
  if (!percent || percent[1] < '0' || percent[1] > '9') return;
  const char* x = std::strchr(percent + 1, 'X');
  if (!x) return;
  record.bParameter[percent[1] - '0'] = ParseHexByte(x + 1);
}

}  // namespace

std::size_t ReadCtrlLine(const char* text, std::size_t available, char* line, std::size_t size) {
  std::size_t used = 0;
  std::size_t kept = 0;
  while (used < available) {
    const char c = text[used++];
    if (c == '\n') break;
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) continue;
    if (kept + 1 < size) {
      line[kept++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  if (size) line[kept] = 0;
  return used;
}

BYTE ParseHexByte(const char* two) {
  if (two[0] == 0) return 0;
  return static_cast<BYTE>(HexDigit(two[0]) * 16 + HexDigit(two[1]));
}

void ParseKeyCommand(KeyCommand& key, const char* line) {
  key.pCodes.reset();
  key.Placeholders.reset();
  key.bCount = 0;
  const char* x = std::strchr(line, 'X');
  if (!x) return;  // no count: the key stays undefined
  key.bCount = ParseHexByte(x + 1);
  if (key.bCount == 0) return;
  key.pCodes.reset(new BYTE[key.bCount]());
  for (int i = 0; i < key.bCount; ++i) {
    x = std::strchr(x + 1, 'X');
    if (!x) {
      Complain(kMissingCommand, &LoadComplaints::missingCodes);
      return;
    }
    if (x[1] == '%') key.Placeholders.set(i);
    key.pCodes[i] = ParseHexByte(x + 1);
  }
}

int LoadCtrlFile() {
  FreeCtrlFile();
  std::vector<char> data;
  if (!ReadWholeFile(CtrlFilePath(), data)) {
    AfxMessageBox(IDS_OPEN_CTRL_FILE_FAILED);
    return 0;
  }
  CAppState* app = g_lpApp;
  LoadComplaints complaints;
  struct Scope {
    explicit Scope(LoadComplaints* c) { g_loadComplaints = c; }
    ~Scope() { g_loadComplaints = nullptr; }
  } scope(&complaints);
  long current = -1;
  int section = -1;
  DeviceKeyRecord* lastWritten = nullptr;
  char line[kLineSize];
  std::size_t pos = 0;
  while (pos < data.size()) {
    pos += ReadCtrlLine(data.data() + pos, data.size() - pos, line, sizeof(line));
    if (line[0] == 0 || line[0] == ';') continue;
    if (line[0] == '[') {
      section = FindSection(line);
      continue;
    }
    if (section < 0) {
      Complain(kUnsupportedCommand, &LoadComplaints::unsupported);
      continue;
    }
    if (section == CTRL_SECTION_EOF) {
      if (std::strcmp(line, "END") == 0) return 1;
      continue;
    }
    if (section == CTRL_SECTION_DEVICE_NUMBER) {
      if (!app->p_CtrlRecords) AllocateRecords(std::strtol(line, nullptr, 10));
      continue;
    }
    if (section == CTRL_SECTION_DEVICE_NAME) {
      ++current;
      if (current < static_cast<long>(app->dw_CtrlRecordCount)) {
        w32::lstrcpynA(app->p_CtrlRecords[current].szName, line, CTRL_NAME_SIZE);
      }
      continue;
    }
    // Every other section belongs to a device record; lines before the first
    // name or beyond the announced number of records have none.
    DeviceKeyRecord* record = (current >= 0 && current < static_cast<long>(app->dw_CtrlRecordCount))
                                  ? &app->p_CtrlRecords[current]
                                  : nullptr;
    if (section == CTRL_SECTION_DISPLAY) {
      if (lastWritten) lastWritten->bDisplay = static_cast<BYTE>(std::strtol(line, nullptr, 10));
      continue;
    }
    if (!record) continue;
    if (section == CTRL_SECTION_PARAMETER) {
      ParseParameter(*record, line);
    } else if (section == CTRL_SECTION_POWER) {
      ParseKeyCommand(record->Power, line);
    } else {
      ParseKeyCommand(record->Key[section - CTRL_SECTION_FIRST_KEY], line);
    }
    lastWritten = record;
  }
  // The data ended before the "END" line: keep what was read, so a damaged
  // file costs only the keys it lost.
  return 1;
}

int LinkCtrlFileProtocols() {
  const CAppState* app = g_lpApp;
  for (int t = 0; t < DEVICE_TYPE_COUNT; ++t) {
    for (DWORD i = 0; app && i < app->dw_CtrlRecordCount; ++i) {
      if (std::strcmp(g_DeviceTypeNames[t], app->p_CtrlRecords[i].szName) == 0) {
        g_DeviceTypeKeyRecord[t] = &app->p_CtrlRecords[i];
        break;
      }
    }
  }
  return 1;
}

void FreeCtrlFile() {
  for (DeviceKeyRecord*& link : g_DeviceTypeKeyRecord) link = nullptr;
  if (CAppState* app = g_lpApp) FreeCtrlRecords(app->p_CtrlRecords, app->dw_CtrlRecordCount);
}

void FreeCtrlRecords(DeviceKeyRecord*& records, DWORD& count) {
  for (DeviceKeyRecord*& link : g_DeviceTypeKeyRecord) {
    if (records && link >= records && link < records + count) link = nullptr;
  }
  delete[] records;
  records = nullptr;
  count = 0;
}
