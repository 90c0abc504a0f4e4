// Driving the device from the main window, against the emulated device: the
// remote keys and their command bodies, R.E.T.R., PTZ control and the hot
// point, resolution, quality and colour, the playback search and the sensor
// toolbar. Buttons are clicked by sending the window the command a button
// sends; the request log shows what reached the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "emu/device.h"
#include "liveview/cmos_tool_bar.h"
#include "liveview/main_window_tables.h"
#include "liveview/playback_search_dlg.h"
#include "liveview/rs485_keys.h"
#include "liveview/select_ptz_dlg.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "resources/strings.h"
#include "ui/vtx_button.h"
#include "w32/controls.h"
#include "w32/fs.h"
#include "w32/resources.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

using namespace w32;
namespace stdfs = std::filesystem;

namespace {

using Bytes = std::vector<int>;

Bytes BodyOf(const emu::Request& r) {
  Bytes b;
  for (char c : r.body) b.push_back(static_cast<unsigned char>(c));
  return b;
}

// A key command parsed from a command line of the key file (upper-cased, as
// the loader reads it).
struct Key {
  explicit Key(const char* line, DeviceKeyRecord* owner = nullptr) {
    char kept[512];
    ReadCtrlLine(line, std::strlen(line), kept, sizeof kept);
    ParseKeyCommand(k, kept);
    k.owner = owner;
  }
  KeyCommand k;
};

// The key file of these tests: every key of a type carries its slot number as
// its key byte, so a body names the key that sent it.
std::string TestKeyFile() {
  const char* const types[] = {"ZMX 410 DVR", "PTZ SLAVE", "PTZ PELCO", "4CH NETWORK DVR"};
  std::string text = "[DEVICE NUMBER]\n4\n";
  for (const char* t : types) {
    text += std::string("[DEVICE NAME]\n") + t + "\n[POWER]\n0x05 0xFF 0xC0 0x%d 0x57 0x7F\n";
    for (int slot = 0; slot <= 66; ++slot) {
      char line[64];
      std::snprintf(line, sizeof line, "%s\n0x05 0xFF 0xC0 0x%%d 0x%02X 0x7F\n",
                    CtrlFileSectionNames[slot + 2], slot);
      text += line;
    }
  }
  return text + "[EOF]\nEND\n";
}

// The main window without its start steps (device information, buttons,
// live picture): its message map and handlers as they stand, with the
// units, model and settings each test sets.
class BareMainWindow : public CVelmoranDlg {
 public:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    dir_ = stdfs::temp_directory_path() /
           ("nvr_drive_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::create_directories(dir_);
    std::ofstream(dir_ / "CtrlFile.ini", std::ios::binary) << TestKeyFile();
    // The skin the build drew beside the test, in the program folder.
    std::error_code linked;
    stdfs::create_directory_symlink(stdfs::read_symlink("/proc/self/exe").parent_path() / "BMP",
                                    dir_ / "BMP", linked);
    fs::OverrideModuleFileName(fs::ToWindowsPath((dir_ / "nvr.exe").string()));
    g_lpApp = &app_;
    ASSERT_EQ(LoadCtrlFile(), 1);
    LinkCtrlFileProtocols();
    SetSessionCookie("c0ffee", 6);
  }
  void TearDown() override {
    if (ui_) {
      PostThreadMessage(ui_->Id(), WM_QUIT, 0, 0);
      EXPECT_NE(ui_->Join(180000), -12345);
    }
    ClearSessionCookie();
    FreeCtrlFile();
    app_.C_ControlD.Reset();
    g_lpApp = nullptr;
    fs::OverrideModuleFileName("");
    stdfs::remove_all(dir_);
  }

  // The device and the main window on a thread of its own.
  void Start(const std::string& model, emu::DeviceConfig config = {}) {
    config.model = model;
    config.check_cookies = false;
    device_ = std::make_unique<emu::Device>(config);
    device_->Start();
    app_.C_SettingINI.m_strServerName = "127.0.0.1";
    app_.C_SettingINI.m_wWebPort = device_->WebPort();
    app_.str_ProductID = model.c_str();
    app_.str_FWVersion = emu::DefaultFirmware(model).c_str();
    app_.dw_CapabilityBits = 0x3;
    app_.f_Connected = 1;
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ui_ = std::make_unique<testkit::UiThread>([this, ready] {
      dlg_ = std::make_unique<BareMainWindow>();
      if (!dlg_->Create()) return INT_PTR(0);
      hwnd_ = dlg_->m_hWnd;
      if (onUi_) onUi_();
      SetEvent(ready);
      MSG msg;
      // The framework's loop: each message first walks PreTranslateMessage.
      while (GetMessage(&msg, 0, 0, 0) > 0) {
        if (AfxPreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      if (app_.C_CmosToolBar.m_hWnd) app_.C_CmosToolBar.DestroyWindow();
      dlg_->CDialog::DestroyWindow();  // without the orderly shut-down of a session
      dlg_.reset();
      return INT_PTR(1);
    });
    EXPECT_EQ(WaitForSingleObject(ready, 180000), WAIT_OBJECT_0);
    CloseHandle(ready);
    // The window's first paint runs on its own thread and reads the members
    // the tests set next: it ends before the test goes on.
    EXPECT_TRUE(desk_.WaitIdle());
  }
  // A recorder unit as the current unit, with PTZ units behind it.
  void Units(BYTE dvrType, BYTE dvrId, std::vector<std::pair<BYTE, BYTE>> externals = {}) {
    CControlDevice& u = app_.C_ControlD;
    u.Reset();
    u.AddDevice(0, dvrId, dvrType, UNIT_KIND_DVR);
    for (auto [type, id] : externals) u.AddDevice(2400, id, type, UNIT_KIND_EXTERNAL);
    u.MakeCurrent(UNIT_KIND_DVR, 0);
  }
  // A click on the button: the handler has run when this returns (it runs
  // modal boxes through the recorder, which answers them at once).
  void Click(int id) { SendMessage(hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // A click whose handler opens a dialog: does not wait for it.
  void ClickLater(int id) { PostMessage(hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::vector<emu::Request> Requests(const std::string& path) {
    std::vector<emu::Request> out;
    for (const auto& r : device_->RequestLog())
      if (r.path == path) out.push_back(r);
    return out;
  }
  emu::Request Last(const std::string& path) {
    auto all = Requests(path);
    return all.empty() ? emu::Request{} : all.back();
  }
  static std::string Query(const emu::Request& r) {
    std::string q;
    for (const auto& [k, v] : r.params) q += (q.empty() ? "" : "&") + k + "=" + v;
    return q;
  }

  stdfs::path dir_;
  CAppState app_;
  testkit::Desktop desk_;
  testkit::MessageBoxRecorder boxes_;
  std::unique_ptr<emu::Device> device_;
  std::unique_ptr<BareMainWindow> dlg_;
  std::unique_ptr<testkit::UiThread> ui_;
  HWND hwnd_ = 0;
  std::function<void()> onUi_;  // run on the window's thread after it is made
};

// The whole main window, started as the application starts it after a
// login: its own skinned model buttons reach the handlers.
TEST_F(DriveTest, TheStartedWindowsKeyButtonsSendTheirKeys) {
  emu::DeviceConfig config;
  config.model = "626M";
  config.check_cookies = true;
  config.accounts = {{"admin", "admin", 30}};
  device_ = std::make_unique<emu::Device>(config);
  device_->Start();
  CSettingINI& s = app_.C_SettingINI;
  s.m_strServerName = "127.0.0.1";
  s.m_wWebPort = device_->WebPort();
  s.m_strUsername = "admin";
  s.m_strPassword = "admin";
  ASSERT_EQ(AllocateSystemBuffer(), 1);
  InitialSemaphore();
  ASSERT_EQ(InitProcessResource(), 1);
  LoginExchangeParams login;
  login.flavour = LoginFlavour::kLoginDialog;
  ASSERT_EQ(PerformLoginExchange(login), LoginOutcome::kSuccess);
  ASSERT_EQ(InitLoginResource(), 1);
  std::unique_ptr<CVelmoranDlg> window;
  testkit::UiThread ui([&] {
    window = std::make_unique<CVelmoranDlg>();
    return window->DoModal();
  });
  const HWND main = desk_.WaitFor("#32770", "Tolvane : 127.0.0.1");
  ASSERT_NE(main, 0u);
  for (int i = 0; i < 2000 && !(window && window->m_bStarted); ++i) desk_.WaitIdle(10);
  ASSERT_TRUE(window && window->m_bStarted);
  ASSERT_TRUE(desk_.WaitIdle());
  // The control panel holds the key buttons.
  if (const HWND expand = desk_.Child(main, 8192); expand && desk_.Visible(expand)) {
    desk_.Click(expand);
    ASSERT_TRUE(desk_.WaitIdle());
  }
  std::string shown;
  for (int id = 8220; id <= 8360; ++id)
    if (const HWND b = desk_.Child(main, id); b && desk_.Visible(b))
      shown += std::to_string(id) + " ";
  SCOPED_TRACE(shown);
  // The recorder's own keys: each shown button sends its slot.
  const struct {
    int id, slot;
  } keys[] = {{8250, 0}, {8240, 54}, {8241, 55}, {8226, 47}, {8232, 53}, {8324, 37}};
  std::size_t sent = 0;
  for (const auto& k : keys) {
    const HWND button = desk_.Child(main, k.id);
    if (!button || !desk_.Visible(button) || !desk_.Enabled(button)) continue;
    desk_.Click(button);
    ++sent;
    ASSERT_TRUE(device_->WaitUntil([&] { return Requests("/RS485Cmd.cgi").size() == sent; },
                                   std::chrono::seconds(180)))
        << k.id;
    const Bytes body = BodyOf(Last("/RS485Cmd.cgi"));
    ASSERT_EQ(body.size(), 8u) << k.id;
    EXPECT_EQ(body[4], k.slot) << k.id;
  }
  EXPECT_GT(sent, 0u);
  PostMessage(main, WM_LIFETIMEEXPIRED, 0, 0);  // the orderly end
  EXPECT_NE(ui.Join(180000), -12345);
  ExitLoginResource();
  ExitProcessResource();
  FreeSemaphore();
  window.reset();
  FreeSystemBuffer();
}

// ---------------------------------------------------------------- bodies

TEST_F(DriveTest, BodyFormsPlaceholdersAndChecksums) {
  Units(19, 1);
  app_.str_ProductID = "626M";
  DeviceKeyRecord record;
  record.bParameter[8] = 0x2A;
  struct Case {
    const char* line;
    DWORD presetState;
    Bytes body;  // empty: refused
  } cases[] = {
      // Plain form: the recorder's id for %D, parameter bytes for other numbers.
      {"0x05 0xFF 0xC0 0x%d 0x57 0x7F", 0, {5, 0xFF, 0xC0, 1, 0x57, 0x7F, 1, 0x32}},
      {"0x03 0x%8 0x10 0x%1", 0, {3, 0x2A, 0x10, 60, 1, 0x32}},
      // %6 sums the bytes after the first; %2 includes it.
      {"0x07 0xFF 0x%D 0x00 0x4B 0x00 0x00 0x%6", 0, {7, 0xFF, 1, 0, 0x4B, 0, 0, 0x4C, 1, 0x32}},
      {"0x07 0xFF 0x%D 0x00 0x4B 0x00 0x00 0x%2", 0, {7, 0xFF, 1, 0, 0x4B, 0, 0, 0x4B, 1, 0x32}},
      // Alternative form: the codes after the first 10 and its count.
      {"0x06 0x%A 0x99 0x0A 0x02 0x31 0x32", 0, {2, 0x31, 0x32, 1, 0x32}},
      // ACTION and PRESET halves of a %7 key.
      {"0x07 0x%7 0x01 0x41 0x%7 0x02 0x50 0x51", 0, {1, 0x41, 1, 0x32}},
      {"0x07 0x%7 0x01 0x41 0x%7 0x02 0x50 0x51", 1, {2, 0x50, 0x51, 1, 0x32}},
      // Raw form: %4 and %5 pairs count in the first sum only; no repeat pair.
      {"0x07 0x%3 0x03 0x10 0x%4 0x20 0x%5 0x30", 0, {3, 0x10, 0x20, 0x30, 0, 0}},
      {"0x06 0x%3 0x02 0x10 0x%3 0x00 0x99", 0, {2, 0x10, 0, 0, 0}},
      // Faults: no separator, a raw form without its end, a run past the codes.
      {"0x04 0x%A 0x01 0x02 0x03", 0, {}},
      {"0x05 0x%7 0x01 0x41 0x42 0x43", 1, {}},
      {"0x04 0x%3 0x05 0x11 0x12", 0, {}},
      {"0x04 0x%A 0x0A 0x05 0x01", 0, {}},
  };
  for (const Case& c : cases) {
    app_.dw_ActionPresetState = c.presetState;
    Key key(c.line, &record);
    BYTE body[RS485_BODY_SIZE];
    const int n = BuildRs485Body(key.k, 1, body);
    EXPECT_EQ(Bytes(body, body + n), c.body) << c.line;
  }
}

TEST_F(DriveTest, PlaceholdersBeyondTheThirtySecondCodeAndLongKeys) {
  Units(19, 7);
  DeviceKeyRecord record;
  record.bParameter[13] = 0x55;
  // Code 34 is a plain 0x0D and code 2 the placeholder %D: a 32-bit mask
  // would have mixed the two up.
  std::string line = "0x28";
  for (int i = 0; i < 40; ++i) line += i == 2 ? " 0x%D" : " 0x0D";
  Key key(line.c_str(), &record);
  EXPECT_TRUE(key.k.IsPlaceholder(2));
  EXPECT_FALSE(key.k.IsPlaceholder(34));
  BYTE body[RS485_BODY_SIZE];
  ASSERT_EQ(BuildRs485Body(key.k, 1, body), 43);
  EXPECT_EQ(body[3], 7);
  EXPECT_EQ(body[35], 0x0D);
  // 61 command bytes fit the 64-byte body; 62 do not.
  for (int n : {61, 62}) {
    char count[8];
    std::snprintf(count, sizeof count, "0x%02X", n);
    std::string l = count;
    for (int i = 0; i < n; ++i) l += " 0x01";
    Key k(l.c_str(), &record);
    EXPECT_EQ(BuildRs485Body(k.k, 1, body), n == 61 ? 64 : 0) << n;
  }
}

// ---------------------------------------------------------------- keys

TEST_F(DriveTest, PowerKeyBodyAndParameters) {
  Start("626M");
  Units(19, 1);
  Click(8311);
  const emu::Request r = Last("/RS485Cmd.cgi");
  EXPECT_EQ(BodyOf(r), (Bytes{5, 0xFF, 0xC0, 1, 0x57, 0x7F, 1, 0x32}));
  EXPECT_EQ(Query(r), "Control=626M&MASTER=1&Cookie=c0ffee");
  // Not connected, or no record for the unit's type: a message and nothing sent.
  app_.f_Connected = 0;
  Click(8311);
  app_.f_Connected = 1;
  Units(3, 1);
  Click(8311);
  EXPECT_EQ(Requests("/RS485Cmd.cgi").size(), 1u);
  EXPECT_EQ(boxes_.Texts(),
            (std::vector<std::string>{"It couldn't connect to device",
                                      "It couldn't find this device command protocol"}));
}

TEST_F(DriveTest, EveryKeyButtonSendsItsSlotAndOnlyMovesCarryTheTurboStep) {
  Start("626M");
  Units(19, 1);
  app_.f_PtzTurbo = 1;
  const struct {
    int id, slot;
    bool turbo;
  } keys[] = {
      {8250, 0, false},  {8265, 15, false}, {8322, 16, false}, {8321, 17, false}, {8271, 18, false},
      {8272, 19, false}, {8273, 20, false}, {8573, 20, false}, {8280, 21, false}, {8281, 22, false},
      {8282, 23, false}, {8283, 24, false}, {8284, 25, false}, {8285, 26, false}, {8286, 27, false},
      {8287, 28, false}, {8288, 29, false}, {8291, 30, true},  {8292, 31, true},  {8289, 32, true},
      {8290, 33, true},  {8313, 34, false}, {8314, 35, false}, {8323, 36, false}, {8324, 37, false},
      {8325, 38, false}, {8326, 39, false}, {8327, 40, false}, {8328, 41, false}, {8220, 42, false},
      {8222, 43, false}, {8223, 44, false}, {8224, 45, false}, {8225, 46, false}, {8226, 47, false},
      {8227, 48, false}, {8228, 49, false}, {8229, 50, false}, {8230, 51, false}, {8231, 52, false},
      {8232, 53, false}, {8240, 54, true},  {8241, 55, true},  {8242, 56, false}, {8243, 57, true},
      {8244, 58, true},  {8350, 62, false}, {8351, 63, false}, {8353, 64, false}, {8354, 65, false},
      {8355, 66, false},
  };
  for (const auto& k : keys) {
    Click(k.id);
    EXPECT_EQ(BodyOf(Last("/RS485Cmd.cgi")),
              (Bytes{5, 0xFF, 0xC0, 1, k.slot, 0x7F, k.turbo ? 5 : 1, 0x32}))
        << k.id;
  }
  EXPECT_EQ(Requests("/RS485Cmd.cgi").size(), std::size(keys));
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(DriveTest, MenuKeyIsClosedToLowAccountsOfThe626MFamilyOnly) {
  for (const char* model : {"626M", "652M"}) {
    SCOPED_TRACE(model);
    Start(model);
    Units(model[1] == '2' ? 19 : 10, 1);
    for (BYTE row : {BYTE(0), BYTE(1), BYTE(2), BYTE(3)}) {
      app_.b_UserLevelRow = row;
      device_->ClearRequestLog();
      Click(8242);
      const bool closed = row > 1 && std::string(model) == "626M";
      EXPECT_EQ(Requests("/RS485Cmd.cgi").size(), closed ? 0u : 1u) << int(row);
    }
    PostThreadMessage(ui_->Id(), WM_QUIT, 0, 0);
    ui_->Join();
    ui_.reset();
  }
}

TEST_F(DriveTest, UnitParametersFollowModelKindAndPelco) {
  // The recorder of a 652M: CH, Pelco pair for types 18 and 25, MASTER.
  Start("652M");
  Units(18, 1);
  Click(8250);
  EXPECT_EQ(Query(Last("/RS485Cmd.cgi")),
            "Control=626M&CH=0&PELOCO=1&PROTOCOL=PELCO&MASTER=1&Cookie=c0ffee");
  // "[AUTO]" of a Pelco type leaves the pair out.
  ASSERT_TRUE(ModelButtonTable()[18].entries[24].flags & RS485_NO_PELCO);
  Click(8283);
  EXPECT_EQ(Query(Last("/RS485Cmd.cgi")), "Control=626M&CH=0&MASTER=1&Cookie=c0ffee");
  // An external Pelco unit behind a 626M: its position, MASTER 0, the pair;
  // the body addresses the last recorder (%D).
  app_.str_ProductID = "626M";
  Units(19, 1, {{11, 4}, {18, 5}});
  app_.C_ControlD.MakeCurrent(UNIT_KIND_EXTERNAL, 1);
  Click(8250);
  EXPECT_EQ(Query(Last("/RS485Cmd.cgi")),
            "Control=626M&CH=1&MASTER=0&PELOCO=1&PROTOCOL=PELCO&Cookie=c0ffee");
  EXPECT_EQ(BodyOf(Last("/RS485Cmd.cgi"))[3], 1);
}

TEST_F(DriveTest, RetrAsksForTheOppositeAndLeavesTheButtonToTheHeaders) {
  Start("626M");
  Units(19, 1);
  app_.C_ControlD.SetRetrState(1);
  Click(8331);
  EXPECT_EQ(Query(Last("/SetRetr.cgi")), "Cookie=c0ffee&SET=0");
  EXPECT_EQ(app_.C_ControlD.GetRetrState(), 1);
  EXPECT_EQ(dlg_->DriveButtonImage(8331), -1);
  app_.C_ControlD.SetRetrState(0);
  Click(8331);
  EXPECT_EQ(Query(Last("/SetRetr.cgi")), "Cookie=c0ffee&SET=1");
  // ACTION/PRESET and the hot-point switch toggle state only.
  Click(8356);
  EXPECT_EQ(app_.dw_ActionPresetState, 1u);
  EXPECT_EQ(dlg_->DriveButtonImage(8356), 1);
  EXPECT_STREQ(dlg_->DriveButtonTip(8356), "PRESET");
  Click(8356);
  EXPECT_EQ(app_.dw_ActionPresetState, 0u);
  EXPECT_STREQ(dlg_->DriveButtonTip(8356), "ACTION");
  app_.b_HotPointState = 1;
  Click(8352);
  EXPECT_EQ(app_.b_HotPointState, 2);
  Click(32782);
  EXPECT_EQ(app_.b_HotPointState, 1);
}

TEST_F(DriveTest, ChannelButtonsRereadTheUnitsOfAMultiChannelRecorder) {
  emu::DeviceConfig config;
  config.multich = true;
  Start("626M", config);
  app_.b_MultiChannel = 1;
  app_.C_SettingINI.m_bSelectedChannel = 3;
  app_.C_ChannelBar.CreateButtons();
  Units(19, 0);
  // The channel shown already: the units are read again, no channel request.
  Click(8413);
  EXPECT_EQ(Requests("/PTZReset.cgi").size(), 1u);
  EXPECT_EQ(app_.C_ControlD.GetState().count, 17);  // the recorder and a unit per channel
  EXPECT_EQ(app_.C_ControlD.IsCurrentDvr(), 1);
  EXPECT_EQ(app_.C_ControlD.GetCurrentIndexInKind(), 0);
  // "DVR" asks for channel 0.
  Click(8410);
  ASSERT_TRUE(device_->WaitForPath("/SetChannel.cgi", std::chrono::seconds(180)));
  EXPECT_EQ(Requests("/PTZReset.cgi").size(), 2u);
  const auto asked = Requests("/SetChannel.cgi");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("CH"), "0");
  app_.C_ChannelBar.StopRequests();
}

// ---------------------------------------------------------------- PTZ

class PtzTest : public DriveTest {
 protected:
  void StartPtz() {
    Start("626M");
    // PTZ cameras on channels 1, 2 (Pelco), 9 and 10.
    std::vector<uint8_t> rs = device_->Block("RS485");
    rs[28 + 8] = 1;
    rs[28 + 9] = 1;
    device_->SetBlock("RS485", rs);
    std::vector<std::pair<BYTE, BYTE>> ext;
    for (int i = 0; i < 16; ++i) ext.push_back({0, BYTE(i + 1)});
    Units(19, 1, ext);
  }
  // Clicks PTZ_CONTROL, types the number and presses the dialog's button.
  void Select(const char* number, const char* button) {
    ClickLater(8312);
    HWND dlg = desk_.WaitFor("#32770", "Select PTZ device");
    ASSERT_NE(dlg, 0u);
    ASSERT_TRUE(desk_.WaitIdle());
    SetWindowText(GetDlgItem(dlg, 1040), number);
    ASSERT_TRUE(testkit::ClickButton(desk_, dlg, button));
    for (int i = 0; i < 500 && IsWindow(dlg); ++i) desk_.WaitIdle();
    ASSERT_FALSE(IsWindow(dlg));
    ASSERT_TRUE(desk_.WaitIdle());
    SendMessage(hwnd_, WM_NULL, 0, 0);  // the handler has finished
  }
};

TEST_F(PtzTest, SelectingAndLeavingAPtzUnit) {
  StartPtz();
  Select("9", "OK");
  EXPECT_EQ(BodyOf(Last("/RS485Cmd.cgi")), (Bytes{2, 5, 14, 1, 0x32}));
  EXPECT_EQ(Query(Last("/RS485Cmd.cgi")), "Control=626M&MASTER=1&Cookie=c0ffee");
  EXPECT_EQ(app_.C_ControlD.IsCurrentDvr(), 0);
  EXPECT_EQ(app_.C_ControlD.GetCurrentIndexInKind(), 8);
  EXPECT_EQ(app_.b_HotPointState, 2);  // a PTZ type with the hot-point capability
  EXPECT_EQ(dlg_->DriveButtonImage(8312), 1);
  EXPECT_STREQ(dlg_->DriveButtonTip(8312), "PTZ_CONTROL_OFF");

  Select("10", "OK");
  EXPECT_EQ(BodyOf(Last("/RS485Cmd.cgi")), (Bytes{2, 6, 5, 1, 0x32}));
  Select("10", "ESC");
  EXPECT_EQ(BodyOf(Last("/RS485Cmd.cgi")), (Bytes{1, 0x10, 1, 0x32}));
  EXPECT_EQ(app_.C_ControlD.IsCurrentDvr(), 1);
  EXPECT_EQ(app_.b_HotPointState, 1);
  EXPECT_STREQ(dlg_->DriveButtonTip(8312), "PTZ_CONTROL_ON");
  EXPECT_EQ(Requests("/PTZReset.cgi").size(), 3u);
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(PtzTest, InvalidNumbersCancelAndLowAccountsSendNoSelection) {
  StartPtz();
  Select("3", "OK");   // a plain camera
  Select("17", "OK");  // beyond the line
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>(2, "PTZ number is not valid.")));
  Select("1", "CANCEL");
  EXPECT_EQ(Requests("/RS485Cmd.cgi").size(), 0u);
  EXPECT_EQ(Requests("/PTZReset.cgi").size(), 4u);  // cancel asks once more
  EXPECT_EQ(app_.C_ControlD.IsCurrentDvr(), 1);
  // A guest of a 626M-family recorder gets no dialog at all.
  app_.b_UserLevelRow = 3;
  Click(8312);
  EXPECT_EQ(desk_.Find("#32770", "Select PTZ device"), 0u);
  EXPECT_EQ(Requests("/PTZReset.cgi").size(), 4u);
}

TEST_F(PtzTest, ADialogThatDoesNotOpenSendsNothing) {
  StartPtz();
  Select("9", "OK");
  device_->ClearRequestLog();
  // A template the dialog manager cannot build: the modal run answers -1.
  const DialogTemplate saved = *FindDialogTemplate(MAKEINTRESOURCE(CSelectPTZDlg::IDD));
  DialogTemplate broken = saved;
  broken.items.push_back(DialogItem("NoSuchControlClass", 9999, "", 0, 0, 1, 1, WS_VISIBLE));
  RegisterDialogTemplate(broken);
  Click(8312);
  RegisterDialogTemplate(saved);
  EXPECT_EQ(Requests("/PTZReset.cgi").size(), 1u);
  EXPECT_TRUE(Requests("/RS485Cmd.cgi").empty());
  EXPECT_EQ(app_.C_ControlD.IsCurrentDvr(), 0);
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(DriveTest, HotPointCellsMarksAndBodies) {
  Start("626M");
  Units(19, 1, {{11, 4}, {8, 6}, {0, 7}});
  app_.b_HotPointState = 2;
  struct Case {
    int external;  // position of the current external unit
    BOOL full;
    int x, y;
    Bytes body;  // empty: nothing sent
    int markX, markY;
  } cases[] = {
      {0, 0, 83, 135, {7, 0xD0, 4, 60, 0x52, 0x11, 0, 0x73, 1, 0x32}, 41, 39},
      {0, 0, 82, 134, {7, 0xD0, 4, 60, 0x52, 0x00, 0, 0x62, 1, 0x32}, 40, 38},
      {1, 0, 681, 551, {5, 0xD0, 6, 0x52, 0xBF, 0, 1, 0x32}, 639, 455},
      {2, 0, 100, 100, {0, 0, 0}, 58, 4},
      {0, 0, 42, 300, {}, 0, 0},  // on the picture's edge
      {1, 1, 960, 520, {5, 0xD0, 6, 0x52, 0x67, 0, 1, 0x32}, 320, 228},
      {1, 1, 7, 520, {}, 0, 0},  // inside the full-screen margin
  };
  dlg_->m_rcWorkArea = RECT{0, 0, 1920, 1040};
  for (const Case& c : cases) {
    app_.C_ControlD.MakeCurrent(UNIT_KIND_EXTERNAL, BYTE(c.external));
    dlg_->m_bFullScreen = c.full;
    app_.w_HotPointClickX = WORD(c.x);
    app_.w_HotPointClickY = WORD(c.y);
    app_.w_HotPointShowFrames = 0;
    device_->ClearRequestLog();
    SendMessage(hwnd_, WM_PTZHOTPOINTCLICK, 0, 0);
    const auto sent = Requests("/RS485Cmd.cgi");
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    if (c.body.empty()) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(BodyOf(sent[0]), c.body);
    EXPECT_EQ(app_.w_HotPointRect[0], c.markX);
    EXPECT_EQ(app_.w_HotPointRect[1], c.markY);
    EXPECT_EQ(app_.w_HotPointShowFrames, 4);
  }
  dlg_->m_bFullScreen = 0;
}

TEST_F(DriveTest, TurboSwapsTheArrowAndLensPictures) {
  Start("626M");
  Click(8310);
  EXPECT_EQ(app_.f_PtzTurbo, 1);
  EXPECT_EQ(dlg_->DriveButtonImage(8310), 1);
  EXPECT_STREQ(dlg_->DriveButtonTip(8310), "TURBO_ON");
  EXPECT_STREQ(dlg_->DriveButtonBitmap(8240), "BMP\\N_VGA_LEFT_TURBO.bmp");
  EXPECT_STREQ(dlg_->DriveButtonBitmap(8291), "BMP\\2Col_zoom_turbo_in.bmp");
  Click(8310);
  EXPECT_EQ(app_.f_PtzTurbo, 0);
  EXPECT_STREQ(dlg_->DriveButtonTip(8310), "TURBO_OFF");
  EXPECT_STREQ(dlg_->DriveButtonBitmap(8244), "BMP\\N_VGA_RIGHT.bmp");
  EXPECT_STREQ(dlg_->DriveButtonBitmap(8290), "BMP\\2Col_focus_out.bmp");
}

// ---------------------------------------------------------------- picture

TEST_F(DriveTest, ResolutionAndQualitySteps) {
  Start("626M");
  CSettingINI& s = app_.C_SettingINI;
  s.m_nImageResolution = 2;
  Click(1007);
  EXPECT_TRUE(Requests("/Setresolution.cgi").empty());
  EXPECT_EQ(dlg_->DriveButtonImage(1007), 2);
  s.m_nImageResolution = 0;
  Click(1007);
  EXPECT_EQ(Query(Last("/Setresolution.cgi")), "Cookie=c0ffee&RES=1");
  EXPECT_EQ(s.m_nImageResolution, 1);
  EXPECT_EQ(dlg_->DriveButtonImage(1007), 1);

  s.m_nAlarmTriggerQuality = 2;
  Click(1008);
  EXPECT_EQ(Query(Last("/Setquality.cgi")), "Cookie=c0ffee&QUA=0");
  EXPECT_EQ(s.m_nAlarmTriggerQuality, 0);
  // A refused change keeps the setting and its picture.
  device_->AddFault("reply path=/Setquality.cgi mode=status status=500");
  s.m_nAlarmTriggerQuality = 2;
  Click(1008);
  EXPECT_EQ(s.m_nAlarmTriggerQuality, 2);
  EXPECT_EQ(dlg_->DriveButtonImage(1008), 2);
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"change image quality is failed !!"}));
}

TEST_F(DriveTest, ColourDialogShowsShiftedValuesAppliesAndCloses) {
  Start("652M");
  Click(999);  // no live video yet
  EXPECT_EQ(boxes_.Texts(),
            (std::vector<std::string>{"You should connect the video server first"}));
  EXPECT_TRUE(Requests("/GetColor.cgi").empty());
  app_.f_VideoActive = 1;
  ClickLater(999);
  const HWND dlg = desk_.WaitFor("#32770", "Color Adjust");
  ASSERT_NE(dlg, 0u);
  ASSERT_TRUE(desk_.WaitIdle());
  auto text = [&](int id) { return desk_.Text(GetDlgItem(dlg, id)); };
  auto pos = [&](int id) { return int(SendMessage(GetDlgItem(dlg, id), TBM_GETPOS, 0, 0)); };
  // The 652M's brightness and hue 0 show as 128; contrast as it is.
  EXPECT_EQ(text(1040), "128");
  EXPECT_EQ(text(1041), "128");
  EXPECT_EQ(text(1042), "128");
  EXPECT_EQ(pos(1313), 128);
  EXPECT_FALSE(desk_.Visible(GetDlgItem(dlg, 1043)));

  // Apply (id 1) without changes sends the device's values and stays open.
  desk_.Click(GetDlgItem(dlg, IDOK));
  ASSERT_TRUE(device_->WaitForPath("/SetColor.cgi", std::chrono::seconds(180)));
  ASSERT_TRUE(desk_.WaitIdle());
  EXPECT_EQ(Query(Last("/SetColor.cgi")), "Cookie=c0ffee&CON=128&BRI=0&HUE=0");
  EXPECT_TRUE(IsWindow(dlg));

  desk_.Click(GetDlgItem(dlg, 1306));  // Default
  ASSERT_TRUE(desk_.WaitIdle());
  EXPECT_EQ(text(1040), "175");
  EXPECT_EQ(text(1041), "150");
  EXPECT_EQ(text(1042), "130");
  EXPECT_EQ(pos(1315), 150);
  // Typing beyond the range sets the limit and moves the slider.
  SetWindowText(GetDlgItem(dlg, 1040), "300");
  ASSERT_TRUE(desk_.WaitIdle());
  EXPECT_EQ(text(1040), "255");
  EXPECT_EQ(pos(1313), 255);
  // A slider moved by a page changes its edit.
  SendMessage(dlg, WM_HSCROLL, MAKEWPARAM(5, 40), LPARAM(GetDlgItem(dlg, 1316)));
  EXPECT_EQ(text(1042), "40");

  desk_.Click(GetDlgItem(dlg, IDOK));
  ASSERT_TRUE(device_->WaitUntil([&] { return Requests("/SetColor.cgi").size() == 2; },
                                 std::chrono::seconds(180)));
  EXPECT_EQ(Query(Last("/SetColor.cgi")), "Cookie=c0ffee&CON=150&BRI=127&HUE=168");
  // The OK-pictured button (id 2) closes without sending.
  desk_.Click(GetDlgItem(dlg, IDCANCEL));
  for (int i = 0; i < 500 && IsWindow(dlg); ++i) desk_.WaitIdle();
  EXPECT_FALSE(IsWindow(dlg));
  SendMessage(hwnd_, WM_NULL, 0, 0);
  EXPECT_EQ(Requests("/SetColor.cgi").size(), 2u);
}

// ---------------------------------------------------------------- search

TEST_F(DriveTest, PlaybackSearchDiskListAndRequests) {
  emu::DeviceConfig config;
  config.disks = 0x11;
  config.more_disks = {40};  // beyond the first 32 bits of the 32-byte bitmap
  Start("614M", config);
  auto open = [&] {
    ClickLater(8319);
    const HWND dlg = desk_.WaitFor("#32770", "Playback Search");
    EXPECT_TRUE(desk_.WaitIdle());
    return dlg;
  };
  auto items = [](HWND combo) {
    std::vector<std::string> out;
    const int n = int(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[64] = {};
      SendMessage(combo, CB_GETLBTEXT, i, LPARAM(buf));
      out.push_back(buf);
    }
    return out;
  };
  auto closed = [&](HWND dlg) {
    for (int i = 0; i < 500 && IsWindow(dlg); ++i) desk_.WaitIdle();
    SendMessage(hwnd_, WM_NULL, 0, 0);
    return !IsWindow(dlg);
  };
  HWND dlg = open();
  ASSERT_NE(dlg, 0u);
  const HWND disk = GetDlgItem(dlg, 1514), channel = GetDlgItem(dlg, 1515);
  EXPECT_EQ(items(disk), (std::vector<std::string>{"ALL", "EXT-01", "EXT-37", "MASTER1"}));
  EXPECT_EQ(SendMessage(disk, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(items(channel), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(items(GetDlgItem(dlg, 1511)),
            (std::vector<std::string>{"EVENT SEARCH", "TIME SEARCH"}));

  // An event search of channel 3 on EXT-01, 2009-03-07 14:05:09: sent, closed.
  SendMessage(channel, CB_SETCURSEL, 2, 0);
  SendMessage(disk, CB_SETCURSEL, 1, 0);
  SYSTEMTIME when{};
  when.wYear = 2009;
  when.wMonth = 3;
  when.wDay = 7;
  when.wHour = 14;
  when.wMinute = 5;
  when.wSecond = 9;
  SendMessage(GetDlgItem(dlg, 1521), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&when));
  SendMessage(GetDlgItem(dlg, 1525), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&when));
  desk_.Click(GetDlgItem(dlg, IDOK));
  EXPECT_TRUE(closed(dlg));
  EXPECT_EQ(Query(Last("/SearchPlayBack.cgi")),
            "Cookie=c0ffee&searchType=event&channelNum=2&eventType=0&year=9&month=3&day=7&"
            "hour=14&min=5&sec=9&hddNum=4");

  // A time search on EXT-37 (disk 40): no channel or event; stays open.
  dlg = open();
  ASSERT_NE(dlg, 0u);
  const HWND type = GetDlgItem(dlg, 1511);
  SendMessage(type, CB_SETCURSEL, 1, 0);
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(1511, CBN_SELCHANGE), LPARAM(type));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1515)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1519)));
  SendMessage(GetDlgItem(dlg, 1514), CB_SETCURSEL, 2, 0);
  desk_.Click(GetDlgItem(dlg, IDOK));
  ASSERT_TRUE(device_->WaitUntil([&] { return Requests("/SearchPlayBack.cgi").size() == 2; },
                                 std::chrono::seconds(180)));
  ASSERT_TRUE(desk_.WaitIdle());
  const std::string q = Query(Last("/SearchPlayBack.cgi"));
  EXPECT_NE(q.find("searchType=time&year="), std::string::npos) << q;
  EXPECT_NE(q.find("&hddNum=40"), std::string::npos) << q;
  EXPECT_TRUE(IsWindow(dlg));
  desk_.Click(GetDlgItem(dlg, IDCANCEL));
  EXPECT_TRUE(closed(dlg));
  EXPECT_EQ(Requests("/SearchPlayBack.cgi").size(), 2u);
}

TEST(PlaybackDisk, ValuesOfTheDiskTexts) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {{"ALL", "ALL"},  {"MASTER1", "0"}, {"SLAVE1", "1"},  {"MASTER2", "2"},
               {"SLAVE2", "3"}, {"EXT-01", "4"},  {"EXT-28", "31"}, {"", ""}};
  for (const auto& c : cases) EXPECT_STREQ(PlaybackDiskValue(c.text), c.value) << c.text;
}

// ---------------------------------------------------------------- sensor

TEST_F(DriveTest, SensorToolbarAsksAndFollowsTheReportedState) {
  app_.str_ProductID = "830T";
  app_.w_LayoutIndex = 0;
  onUi_ = [this] {
    dlg_->m_rcWorkArea = RECT{0, 0, 1280, 1000};
    dlg_->MoveWindow(0, 0, 722, 608);  // the layout's size, as the start leaves it
    dlg_->CreateSensorToolBar();
  };
  Start("830T");
  CCmosToolBar& bar = app_.C_CmosToolBar;
  ASSERT_NE(bar.m_hWnd, 0u);
  // Where it docks to the centred window: left of it by 43 pixels.
  const RECT at = desk_.WindowRect(bar.m_hWnd);
  EXPECT_EQ(at.left, (1280 - 722) / 2 - 43);
  EXPECT_EQ(at.top, (1000 - 608) / 2);
  EXPECT_EQ(at.right - at.left, 45);
  EXPECT_EQ(at.bottom - at.top, 300);
  ASSERT_TRUE(desk_.WaitIdle());
  auto image = [&](int id) {
    auto* b = dynamic_cast<CVtxButton*>(CWnd::FromHandlePermanent(GetDlgItem(bar.m_hWnd, id)));
    return b ? int(b->m_wImageIndex) : -1;
  };
  auto click = [&](int id, std::size_t n, const char* path) {
    desk_.Click(GetDlgItem(bar.m_hWnd, id));
    EXPECT_TRUE(
        device_->WaitUntil([&] { return Requests(path).size() == n; }, std::chrono::seconds(180)));
    EXPECT_TRUE(desk_.WaitIdle());
    return Query(Last(path));
  };
  EXPECT_EQ(image(8600), 1);
  // The right-top button asks for mode 2; full frame stays down until reported.
  EXPECT_EQ(click(8602, 1, "/OV9653Zoom.cgi"), "Cookie=c0ffee&MODE=2");
  EXPECT_EQ(image(8600), 1);
  EXPECT_EQ(image(8602), 0);
  PostMessage(bar.m_hWnd, WM_SENSORSTATE, 0xC3, 0);
  ASSERT_TRUE(desk_.WaitIdle());
  EXPECT_EQ(bar.m_bFramingMode, 3);
  EXPECT_EQ(bar.m_bHorizontalFlip, 1);
  EXPECT_EQ(bar.m_bVerticalFlip, 1);
  EXPECT_EQ(image(8603), 1);
  EXPECT_EQ(image(8600), 0);
  // Horizontal on, vertical off: each flip button toggles its own flag first.
  PostMessage(bar.m_hWnd, WM_SENSORSTATE, 0x83, 0);
  ASSERT_TRUE(desk_.WaitIdle());
  EXPECT_EQ(click(8606, 1, "/OV9653Rotate.cgi"), "Cookie=c0ffee&HR=0&VR=0");
  EXPECT_EQ(click(8607, 2, "/OV9653Rotate.cgi"), "Cookie=c0ffee&VR=1&HR=1");
  EXPECT_EQ(bar.m_bVerticalFlip, 0);  // unchanged until the device reports it
  // Enter and Esc do not close the modeless toolbar.
  SetFocus(GetDlgItem(bar.m_hWnd, 8600));
  desk_.Press(VK_RETURN);
  desk_.Press(VK_ESCAPE);
  ASSERT_TRUE(desk_.WaitIdle());
  EXPECT_TRUE(desk_.Visible(bar.m_hWnd));
  EXPECT_EQ(Requests("/OV9653Zoom.cgi").size(), 1u);
}

}  // namespace
