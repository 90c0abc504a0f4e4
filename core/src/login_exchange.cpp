// The login exchange with the device.
#include "core/login_exchange.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "config/sys_cfg.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/text_helpers.h"
#include "core/trace_log.h"
#include "core/transport.h"
#include "core/utilities.h"

using w32::BYTE;
using w32::DWORD;
using w32::WORD;

namespace {

constexpr WORD kTimeoutSeconds = 15;

// The dotted address that the transport put in place of the host-name copy
// at the last login by name (guarded by SessionTextLock).
CString g_strHostNameAddress;

// A value of the device-information reply read as a number: its leading
// decimal digits with sign, 0 when there are none.
bool InfoNumber(const char* from, const char* key, long* number, const char** end = nullptr) {
  char value[REPLY_VALUE_SIZE];
  const char* stop = FindReplyValue(from, key, true, value, sizeof(value));
  if (!stop) return false;
  *number = std::strtol(value, nullptr, 10);
  if (end) *end = stop;
  return true;
}

bool InfoText(const char* reply, const char* key, CString* text) {
  char value[REPLY_VALUE_SIZE];
  if (!FindReplyValue(reply, key, true, value, sizeof(value))) return false;
  *text = value;
  return true;
}

bool LoginText(const char* reply, const char* key, char* value) {
  return FindReplyValue(reply, key, false, value, REPLY_VALUE_SIZE) != nullptr;
}

// "or later": CompareFWVersion does not find the device's firmware below the
// threshold, so a version text that is not four characters long counts as later.
bool FirmwareAtLeast(const char* threshold) {
  return CompareFWVersion(threshold, g_lpApp->str_FWVersion) != 2;
}

bool IsSupportedModel(const char* product) {
  static const char* const kModels[] = {"626M", "652M", "618M", "614M",
                                        "351H", "353H", "355H", "830T"};
  for (const char* m : kModels) {
    if (std::strcmp(product, m) == 0) return true;
  }
  return false;
}

void Trace(LoginFlavour flavour, const char* line) {
  if (flavour == LoginFlavour::kReLogin) TraceLogWrite(line);
}

// The units of the device information: LINKDEVICE, else MASTERNUM with its
// MID/MTYPE items; RETR; SLAVENUM with its SID/STYPE/SPROTOCOL items.
void ReadUnits(const char* reply) {
  CAppState* app = g_lpApp;
  CControlDevice& units = app->C_ControlD;
  long number = 0;
  // The id and type an item lacks are those of the item before; the first
  // item starts from 0.
  BYTE lastType = 0;
  if (InfoNumber(reply, "LINKDEVICE", &number)) {
    lastType = static_cast<BYTE>(number);
    units.AddDevice(0, 0, lastType, UNIT_KIND_DVR);
  } else if (InfoNumber(reply, "MASTERNUM", &number)) {
    const int count = static_cast<BYTE>(number);
    const char* pos = reply;
    BYTE id = 0;
    for (int i = 0; i < count; ++i) {
      if (InfoNumber(pos, "MID", &number, &pos)) id = static_cast<BYTE>(number);
      if (InfoNumber(pos, "MTYPE", &number, &pos)) {
        lastType = number == 1 ? 11 : static_cast<BYTE>(number);
      }
      units.AddDevice(2400, id, lastType, UNIT_KIND_DVR);
    }
  }

  const bool retrGated = IsModel626MFamily() && FirmwareAtLeast("1035");
  if (InfoNumber(reply, "RETR", &number) && (!retrGated || HasCapability(1))) {
    units.Reset();
    // The recorder's own unit, for the recorder types that report R.E.T.R.
    if (lastType == 14) units.AddDevice(0, 0, 19, UNIT_KIND_DVR);
    if (lastType == 20) units.AddDevice(0, 0, 22, UNIT_KIND_DVR);
    if (lastType == 21) units.AddDevice(0, 0, 23, UNIT_KIND_DVR);
    units.SetRetrState(static_cast<BYTE>(number));
  }
}

void ReadSlaves(const char* reply) {
  CAppState* app = g_lpApp;
  long number = 0;
  if (!InfoNumber(reply, "SLAVENUM", &number)) return;
  const int count = static_cast<BYTE>(number);
  const WORD kind = IsMultiChannel() ? UNIT_KIND_DVR : UNIT_KIND_EXTERNAL;
  const char* pos = reply;
  BYTE id = 0;
  BYTE type = 0;
  long protocol = 0;
  for (int i = 0; i < count; ++i) {
    if (InfoNumber(pos, "SID", &number, &pos)) id = static_cast<BYTE>(number);
    if (InfoNumber(pos, "STYPE", &number, &pos))
      type = number == 1 ? 11 : static_cast<BYTE>(number);
    InfoNumber(pos, "SPROTOCOL", &protocol, &pos);
    const BYTE unitType = (type == 11 && protocol == 1) ? 18 : type;
    app->C_ControlD.AddDevice(2400, id, unitType, kind);
  }
}

}  // namespace

const char* FindReplyValue(const char* reply, const char* search, bool skipOne, char* value,
                           std::size_t size) {
  const char* at = std::strstr(reply, search);
  if (!at) return nullptr;
  const char* start = at + std::strlen(search);
  if (skipOne && *start) ++start;
  const char* end = std::strchr(at, ';');
  if (!end) end = start + std::strlen(start);  // a last value without ";"
  std::size_t n = end > start ? static_cast<std::size_t>(end - start) : 0;
  if (size == 0) return end;
  if (n > size - 1) n = size - 1;
  std::memcpy(value, start, n);
  value[n] = 0;
  return end;
}

LoginOutcome ReadLoginReply(const char* reply, LoginFlavour flavour) {
  CAppState* app = g_lpApp;
  char value[REPLY_VALUE_SIZE] = {};
  if (!LoginText(reply, "Session-ID=", value)) return LoginOutcome::kNoSession;
  SetSessionCookie(value, std::strlen(value));
  if (LoginText(reply, "Firmware-Version=", value)) app->str_FWVersion = value;
  if (LoginText(reply, "Product-ID=", value)) {
    app->str_ProductID = value;
    if (flavour == LoginFlavour::kLoginDialog && !IsSupportedModel(value)) {
      return LoginOutcome::kUnsupportedDevice;
    }
  }
  if (LoginText(reply, "MAC-Address=", value)) {
    std::memset(app->str_MacAddress, 0, sizeof(app->str_MacAddress));
    std::memcpy(app->str_MacAddress, value, std::min<std::size_t>(12, std::strlen(value)));
    // Only a value of exactly 12 characters says anything about the MAC; with
    // another length the settings keep the last connection's bytes.
    if (flavour != LoginFlavour::kLoginWorker && std::strlen(value) == 12) {
      BYTE mac[6] = {};
      CSettingINI& s = app->C_SettingINI;
      if (ParseMacAddress(value, mac)) {
        s.m_wLastConnectionMAC1 = mac[4];
        s.m_wLastConnectionMAC2 = mac[5];
      } else {
        s.m_wLastConnectionMAC1 = 0;
        s.m_wLastConnectionMAC2 = 0;
      }
    }
  }
  if (LoginText(reply, "Host-Name=", value)) app->str_HostName = value;
  return LoginOutcome::kSuccess;
}

void ReadDeviceInfoReply(const char* reply, LoginFlavour flavour) {
  CAppState* app = g_lpApp;
  long number = 0;
  if (InfoNumber(reply, "LIFETIME", &number)) app->dw_LifeTime = static_cast<w32::LONG>(number);
  if (flavour != LoginFlavour::kLoginWorker) {
    app->b_MultiChannel = InfoNumber(reply, "MULTICH", &number) ? static_cast<BYTE>(number) : 0;
    // A new reply describes all units afresh.
    app->C_ControlD.Reset();
    ReadUnits(reply);
  }
  if (InfoNumber(reply, "VIDEOMODE", &number)) app->b_VideoMode = static_cast<BYTE>(number);
  if (InfoNumber(reply, "USERLEVEL", &number)) app->w_UserLevel = static_cast<WORD>(number);
  InfoText(reply, "Boot-Version", &app->str_BootVersion);
  InfoText(reply, "2041-Version", &app->str_2041Version);
  InfoText(reply, "FPGA-Version", &app->str_FPGAVersion);
  if (flavour != LoginFlavour::kLoginWorker) ReadSlaves(reply);
}

int SendLoginCommand(const CString& user, const CString& password, char* reply,
                     std::size_t replySize, DWORD* httpStatus) {
  CAppState* app = g_lpApp;
  CSettingINI& s = app->C_SettingINI;
  CString server;
  {
    // The host-name copy names the device of an earlier login by name; a
    // login to another dotted address must not leave it pointing there. The
    // address the name was resolved to keeps it: a re-login attempt after a
    // login command by name goes to that address and is the same device.
    std::lock_guard<std::mutex> guard(SessionTextLock());
    server = s.m_strServerName;
    if (IsIPAddressString(server) == 2 && server != g_strHostNameAddress) {
      std::memset(s.m_szHostName, 0, sizeof(s.m_szHostName));
      g_strHostNameAddress.Empty();
    }
  }
  ClearSessionCookie();
  std::memset(reply, 0, replySize);
  CCgiRequest request(CGI_LOGIN);
  request.AddParam("Username", user);
  request.AddParam("Password", password);
  CommandStatus status = {};
  w32::LONG length = 0;
  const int sent = IxtalSendCommand(
      CGI_LOGIN, request.GetBuffer(), nullptr, 0, httpStatus ? &status : nullptr, reply,
      static_cast<DWORD>(replySize - 1), &length, kTimeoutSeconds, kTimeoutSeconds);
  if (!sent && httpStatus) *httpStatus = status.dwHttpStatus;
  reply[replySize - 1] = 0;
  if (IsIPAddressString(server) != 2) {
    // A login by name: the transport has put the resolved address in its place.
    std::lock_guard<std::mutex> guard(SessionTextLock());
    if (s.m_szHostName[0] && s.m_strServerName != server) g_strHostNameAddress = s.m_strServerName;
  }
  return sent;
}

void ClampSelectedChannel() {
  CAppState* app = g_lpApp;
  BYTE& channel = app->C_SettingINI.m_bSelectedChannel;
  const CString& product = app->str_ProductID;
  if (product == "626M" && channel > 16) channel = 0;
  if (product == "618M" && channel > 8) channel = 0;
  if (product == "614M" && channel > 4) channel = 0;
  if (product == "652M" && (channel > 2 || channel == 0)) channel = 1;
}

void ReadCapabilityBits() {
  CAppState* app = g_lpApp;
  if (!IsModel626MFamily() || !FirmwareAtLeast("1035")) return;
  if (GetSysCfg(SYSCFG_INF, app->SysCfgBlocks.INF, sizeof(app->SysCfgBlocks.INF))) {
    const BYTE* w = app->SysCfgBlocks.INF + 20;
    app->dw_CapabilityBits = DWORD(w[0]) | DWORD(w[1]) << 8 | DWORD(w[2]) << 16 | DWORD(w[3]) << 24;
  }
}

w32::BOOL ChooseNewFrameHeader() {
  CAppState* app = g_lpApp;
  const bool newHeader = (IsModel626MFamily() && FirmwareAtLeast("1046")) ||
                         (IsModel652M() && FirmwareAtLeast("1006")) || IsModel830T();
  app->f_NewFrameHeader = newHeader ? 1 : 0;
  return app->f_NewFrameHeader;
}

void MakeLoginUnitCurrent() {
  CAppState* app = g_lpApp;
  const BYTE channel = app->C_SettingINI.m_bSelectedChannel;
  if (IsModel626MFamily() && IsMultiChannel()) {
    app->C_ControlD.MakeCurrent(UNIT_KIND_DVR, channel);
  } else if (IsModel626MFamily() || IsModel351HFamily() || IsModel830T()) {
    app->C_ControlD.MakeCurrent(UNIT_KIND_DVR, 0);
  } else if (IsModel652M()) {
    app->C_ControlD.MakeCurrent(UNIT_KIND_DVR, channel == 1 ? 0 : 1);
  }
}

LoginOutcome PerformLoginExchange(const LoginExchangeParams& params) {
  CAppState* app = g_lpApp;
  const LoginFlavour flavour = params.flavour;
  const bool relogin = flavour == LoginFlavour::kReLogin;
  CString user = params.strUserName;
  CString password = params.strPassword;
  if (flavour != LoginFlavour::kLoginWorker) {
    user = app->C_SettingINI.m_strUsername;
    password = app->C_SettingINI.m_strPassword;
  }
  char reply[LOGIN_REPLY_SIZE];
  const std::size_t replySize =
      flavour == LoginFlavour::kLoginDialog ? LOGIN_DIALOG_REPLY_SIZE : LOGIN_REPLY_SIZE;

  // 1-2. The login command and its reply.
  if (relogin) app->w_LoginResult = LOGIN_RESULT_FAILED;
  Trace(flavour, "Start send login command");
  DWORD httpStatus = 0;
  const bool withStatus = flavour != LoginFlavour::kLoginWorker;
  if (!SendLoginCommand(user, password, reply, replySize, withStatus ? &httpStatus : nullptr)) {
    const bool busy = withStatus && httpStatus == 202;
    if (relogin) app->w_LoginResult = busy ? LOGIN_RESULT_BUSY : LOGIN_RESULT_FAILED;
    Trace(flavour, "login failed");
    return busy ? LoginOutcome::kBusy : LoginOutcome::kLoginFailed;
  }
  Trace(flavour, "login success");
  if (relogin) {
    app->w_LoginResult = LOGIN_RESULT_SUCCESS;
    app->w_UserLevel = 30;
  }
  const LoginOutcome login = ReadLoginReply(reply, flavour);
  if (login != LoginOutcome::kSuccess) {
    if (relogin) app->w_LoginResult = LOGIN_RESULT_FAILED;
    return login;
  }
  if (flavour == LoginFlavour::kLoginDialog) {
    app->w_LoginResult = LOGIN_RESULT_SUCCESS;
    return LoginOutcome::kSuccess;
  }

  // 3-5. Channel range, capabilities, frame-header layout.
  w32::BOOL newHeader = 0;
  if (relogin) {
    ClampSelectedChannel();
    ReadCapabilityBits();
    newHeader = ChooseNewFrameHeader();
  }

  // 6. The device-information command.
  CCgiRequest request(CGI_GET_DEVICE_INFO);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  request.AddIntParam("RES", app->C_SettingINI.m_nImageResolution);
  request.AddIntParam("QUA", app->C_SettingINI.m_nAlarmTriggerQuality);
  if (relogin) {
    request.AddIntParam("CH", app->C_SettingINI.m_bSelectedChannel);
    if (newHeader) request.AddIntParam("NEWHR", 1);
  }
  Trace(flavour, "start to send get device info command");
  std::memset(reply, 0, sizeof(reply));
  w32::LONG length = 0;
  const int sent =
      IxtalSendCommand(CGI_GET_DEVICE_INFO, request.GetBuffer(), nullptr, 0, nullptr, reply,
                       sizeof(reply) - 1, &length, kTimeoutSeconds, kTimeoutSeconds);
  reply[sizeof(reply) - 1] = 0;
  Trace(flavour, sent ? "Command success" : "Command failed");
  if (!sent || reply[0] == 0) return LoginOutcome::kDeviceInfoFailed;

  // 7-8. The device information and the current unit.
  ReadDeviceInfoReply(reply, flavour);
  if (relogin) MakeLoginUnitCurrent();
  return LoginOutcome::kSuccess;
}
