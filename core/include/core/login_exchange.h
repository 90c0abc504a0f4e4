// The login exchange with the device: "/Login.cgi" with the user name and
// password, whose reply carries the session identifier and the device's
// identity, then "/Getdeviceinfo.cgi", whose reply carries the account's
// life time, the channel and unit layout, the user level and the component
// versions. Three threads run it, each in its own flavour: the login
// dialog (login command only), the Login worker of the firmware upgrade's
// connect dialog (a reduced exchange) and the re-login thread (in full).
#pragma once

#include <cstddef>

#include "afx/cstring.h"
#include "w32/base.h"

enum class LoginFlavour {
  kReLogin,      // the full exchange
  kLoginWorker,  // own credentials, no status pair, fewer keys, no channel, unit or layout work
  kLoginDialog,  // login command only, model check, 256-byte reply
};

// Login results kept in w_LoginResult.
constexpr w32::WORD LOGIN_RESULT_FAILED = 100;
constexpr w32::WORD LOGIN_RESULT_BUSY = 102;
constexpr w32::WORD LOGIN_RESULT_SUCCESS = 30;

constexpr std::size_t LOGIN_REPLY_SIZE = 1024;        // re-login and Login worker
constexpr std::size_t LOGIN_DIALOG_REPLY_SIZE = 256;  // login dialog
constexpr std::size_t REPLY_VALUE_SIZE = 256;         // at most 255 characters of a value

enum class LoginOutcome {
  kSuccess,
  kLoginFailed,        // no connection, refused, other status
  kBusy,               // the device answered 202
  kNoSession,          // the reply has no "Session-ID="
  kUnsupportedDevice,  // login dialog: a model code outside the supported eight
  kDeviceInfoFailed,   // device information failed or came back empty
};

// The reply-value rule shared by every key of both replies: find the first
// occurrence of `search` anywhere in `reply` (case exact); the value starts
// right after it, or one character later when `skipOne` is set (the
// device-information keys are searched without their "=" and that character
// is skipped unseen); it ends before the first ";" from the start of the
// search text on, or at the end of the reply. At most `size` - 1 characters
// are copied into `value`, which is always terminated. Answers the position
// of the ";" that ends the value (the end of the reply when there is none),
// or null when the key does not occur (`value` is then left alone).
const char* FindReplyValue(const char* reply, const char* search, bool skipOne, char* value,
                           std::size_t size);

// Reads the login reply into the shared state (cookie, firmware, product,
// MAC address and, except for the Login worker, the two MAC settings bytes,
// host name). kNoSession without "Session-ID="; kUnsupportedDevice when the
// login dialog finds a model it does not support (what was read before stays).
LoginOutcome ReadLoginReply(const char* reply, LoginFlavour flavour);
// Reads the device-information reply into the shared state (the Login worker
// reads only the life time, video mode, user level and versions).
void ReadDeviceInfoReply(const char* reply, LoginFlavour flavour);

struct LoginExchangeParams {
  LoginFlavour flavour = LoginFlavour::kReLogin;
  // The login dialog and the re-login thread send the settings' user name
  // and password; the Login worker sends these.
  CString strUserName;
  CString strPassword;
};

// Runs the exchange in the given flavour and answers how it ended. The
// re-login flavour also sets w_LoginResult and writes the trace lines; every
// flavour clears the session cookie before its login command.
LoginOutcome PerformLoginExchange(const LoginExchangeParams& params);

// The single steps, for callers that interleave their own work.
// Sends the login command; 1 when the device answered 200 with the reply in
// `reply` (zeroed first, always terminated), else 0 with the HTTP status in
// `httpStatus` when one was received and asked for.
int SendLoginCommand(const CString& user, const CString& password, char* reply,
                     std::size_t replySize, w32::DWORD* httpStatus);
// Brings "Selected Channel" into the device's range by its model.
void ClampSelectedChannel();
// Reads the INF block for the first recorder family with firmware 1035 or later.
void ReadCapabilityBits();
// Decides the new frame-header layout: sets f_NewFrameHeader and answers it.
w32::BOOL ChooseNewFrameHeader();
// Makes the unit of the selected channel current after the device information.
void MakeLoginUnitCurrent();
