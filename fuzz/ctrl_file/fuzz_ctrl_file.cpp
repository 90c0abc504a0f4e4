// The remote-control key file "CtrlFile.ini" in the program folder. The
// input is the file. Loaded twice, it gives the same records; every record
// name is terminated, every key's codes are its count, and the device types
// link only to records of their own name.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "fuzz_util.h"
#include "liveview/ctrl_file.h"
#include "quiet_boxes.h"
#include "w32/fs.h"

using namespace w32;

namespace {

// Everything a load produced, as bytes.
std::string Dump() {
  std::string out;
  const CAppState* app = g_lpApp;
  auto key = [&](const KeyCommand& k) {
    out += char(k.bCount);
    out += k.Placeholders.to_string();
    if (k.bCount) {
      FUZZ_CHECK(k.pCodes != nullptr, "a key with a count has no codes");
      out.append(reinterpret_cast<const char*>(k.pCodes.get()), k.bCount);
    }
  };
  for (DWORD i = 0; i < app->dw_CtrlRecordCount; ++i) {
    const DeviceKeyRecord& r = app->p_CtrlRecords[i];
    FUZZ_CHECK(strnlen(r.szName, CTRL_NAME_SIZE) < CTRL_NAME_SIZE, "record name not terminated");
    out.append(r.szName);
    out += '\0';
    out.append(reinterpret_cast<const char*>(r.bParameter), CTRL_PARAMETER_COUNT);
    out += char(r.bDisplay);
    key(r.Power);
    for (const KeyCommand& k : r.Key) {
      FUZZ_CHECK(k.owner == &r, "a key does not belong to its record");
      key(k);
    }
  }
  return out;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  return {
      {"shipped", ReadFile(NVR_KEY_FILE)},
      {"small",
       "[DEVICE NUMBER]\r\n1\r\n[DEVICE NAME]\r\nqk652\r\n[PARAMETER]\r\n%0 = 0x01\r\n"
       "[POWER]\r\n0x03 0x%0 0x10 0xFF\r\n[CH1]\r\n0x02 0xA0 0x01\r\n[DISPLAY]\r\n1\r\n"
       "[EOF]\r\nEND\r\n"},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  static auto app = std::make_unique<CAppState>();
  static bool once = [] {
    fuzz::QuietMessageBoxes();
    fs::SetDriveRoot('Z', "");
    std::filesystem::create_directories(home.Root() + "/prog");
    fs::OverrideModuleFileName("C:\\prog\\nvrclient.exe");
    return true;
  }();
  (void)once;
  g_lpApp = app.get();
  fuzz::WriteFile(home.Root() + "/prog/CtrlFile.ini",
                  std::string(reinterpret_cast<const char*>(data), size));

  FUZZ_CHECK(LoadCtrlFile() == 1, "an existing file did not load");
  const std::string first = Dump();
  LinkCtrlFileProtocols();
  for (int t = 0; t < DEVICE_TYPE_COUNT; ++t) {
    const DeviceKeyRecord* r = GetDeviceKeyRecord(BYTE(t));
    if (!r) continue;
    FUZZ_CHECK(r >= app->p_CtrlRecords && r < app->p_CtrlRecords + app->dw_CtrlRecordCount,
               "a type links outside the records");
    FUZZ_CHECK(std::strcmp(r->szName, g_DeviceTypeNames[t]) == 0, "a type links to another name");
  }
  FUZZ_CHECK(LoadCtrlFile() == 1, "the second load failed");
  FUZZ_CHECK(Dump() == first, "the same file loaded twice gave different records");
  FreeCtrlFile();
  return 0;
}
