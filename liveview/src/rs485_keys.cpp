// Remote keys: building a key's command body and sending it to the unit.
#include "liveview/rs485_keys.h"

#include <cstring>

#include "core/app_state.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/main_window_tables.h"
#include "w32/msgbox.h"

using w32::BYTE;
using w32::WORD;

namespace {

constexpr const char* kUnsupported = "Web Server don't support this command!";
constexpr const char* kSendFailed = "Send command to device is failed !!";
constexpr const char* kNoProtocol = "It couldn't find this device command protocol";
constexpr WORD kKeyTimeout = 20;

// Placeholder numbers with a meaning of their own.
enum : BYTE {
  kPhRank = 1,
  kPhSum = 2,
  kPhRaw = 3,
  kPhRawByte = 4,
  kPhRawLast = 5,
  kPhSumButFirst = 6,
  kPhActionPreset = 7,
  kPhAlternative = 10,
  kPhExternalId = 11,
  kPhDvrId = 13,
};

// Writes command bytes after the count byte, keeping the two running sums.
class BodyWriter {
 public:
  BodyWriter(const KeyCommand& key, BYTE* body, bool raw) : key_(key), body_(body), raw_(raw) {}

  // The value of code i (a placeholder replaced) appended; false when the
  // body is full.
  bool PutCode(int i) {
    BYTE v = key_.pCodes[i];
    if (key_.IsPlaceholder(i)) v = PlaceholderValue(v);
    return Put(v, true);
  }
  // A byte that counts in the sum of all bytes only.
  bool PutSumOnly(BYTE v) { return Put(v, false); }
  int Written() const { return written_; }

 private:
  bool Put(BYTE v, bool inSecondSum) {
    // Room for the count byte before and the repeat pair after.
    if (1 + written_ >= RS485_BODY_SIZE - 2) return false;
    body_[1 + written_] = v;
    sum_ = WORD(sum_ + v);
    if (written_ > 0 && inSecondSum) sumButFirst_ = WORD(sumButFirst_ + v);
    ++written_;
    return true;
  }
  BYTE PlaceholderValue(BYTE k) const {
    CAppState* app = g_lpApp;
    switch (k) {
      case kPhDvrId:
        return app->C_ControlD.GetCurrentDvrId();
      case kPhExternalId:
        if (IsModel626MFamily() && !IsMultiChannel()) return app->C_ControlD.GetCurrentExternalId();
        return app->C_ControlD.GetCurrentDvrId();
      case kPhRank:
        return UserLevelTable[app->b_UserLevelRow < UserLevelTable.size()
                                  ? app->b_UserLevelRow
                                  : UserLevelTable.size() - 1]
            .rank;
      case kPhSum:
        return BYTE(sum_ & 0xFF);
      case kPhSumButFirst:
        return BYTE(sumButFirst_ & 0xFF);
      default:
        if (raw_ || !key_.owner || k >= CTRL_PARAMETER_COUNT) return 0;
        return key_.owner->bParameter[k];
    }
  }

  const KeyCommand& key_;
  BYTE* body_;
  bool raw_;
  int written_ = 0;
  WORD sum_ = 0;
  WORD sumButFirst_ = 0;
};

// Codes first .. first + n - 1 as command bytes; false when they run past
// the key's codes or the body.
bool PutRun(BodyWriter& w, const KeyCommand& key, int first, int n) {
  if (first < 0 || n < 0 || first + n > key.bCount) return false;
  for (int i = first; i < first + n; ++i)
    if (!w.PutCode(i)) return false;
  return true;
}

}  // namespace

int BuildRs485Body(const KeyCommand& key, BYTE repeat, BYTE* body) {
  std::memset(body, 0, RS485_BODY_SIZE);
  if (key.bCount == 0 || !key.pCodes) return 0;
  const BYTE* c = key.pCodes.get();
  const int count = key.bCount;
  const BYTE form = key.IsPlaceholder(0) ? c[0] : 0xFF;

  if (form == kPhRaw) {
    // The count comes first; the command then runs to a %5 pair or to a
    // zero code past the count. The repeat pair is not written.
    if (count < 2) return 0;
    const int n = c[1];
    if (n + 3 > RS485_BODY_SIZE) return 0;
    body[0] = BYTE(n);
    BodyWriter w(key, body, true);
    for (int i = 2;; ++i) {
      if (i >= count) return 0;  // no end before the codes ran out
      if (key.IsPlaceholder(i) && (c[i] == kPhRawByte || c[i] == kPhRawLast)) {
        if (i + 1 >= count || !w.PutSumOnly(c[i + 1])) return 0;
        if (c[i] == kPhRawLast) break;
        ++i;
        continue;
      }
      if (c[i] == 0 && i > n) break;
      if (!w.PutCode(i)) return 0;
    }
    return n + 3;
  }

  BodyWriter w(key, body, false);
  int n = 0;
  if (form == kPhAlternative) {
    int p = 1;
    while (p < count && c[p] != kPhAlternative) ++p;
    if (p + 1 >= count) return 0;
    n = c[p + 1];
    if (!PutRun(w, key, p + 2, n)) return 0;
  } else if (form == kPhActionPreset) {
    int first = 2;
    if (g_lpApp && g_lpApp->dw_ActionPresetState == 0) {
      if (count < 2) return 0;
      n = c[1];
    } else {
      int p = 2;
      while (p < count && !(key.IsPlaceholder(p) && c[p] == kPhActionPreset)) ++p;
      if (p + 1 >= count) return 0;
      n = c[p + 1];
      first = p + 2;
    }
    if (!PutRun(w, key, first, n)) return 0;
  } else {
    n = count;
    if (!PutRun(w, key, 0, n)) return 0;
  }
  body[0] = BYTE(n);
  body[n + 1] = repeat;
  body[n + 2] = RS485_REPEAT_INTERVAL;
  return n + 3;
}

void AddRs485UnitParams(CCgiRequest& request, bool noPelco, bool pelcoDForDvr) {
  CControlDevice& units = g_lpApp->C_ControlD;
  const BYTE p = units.GetCurrentIndexInKind();
  auto pelco = [&](bool isPelco) {
    if (isPelco && !noPelco) {
      request.AddParam("PELOCO", "1");
      request.AddParam("PROTOCOL", "PELCO");
    }
  };
  if (IsModel626MFamily() && IsMultiChannel()) {
    if (p == 0) {
      request.AddParam("MASTER", "1");
    } else {
      request.AddIntParam("CH", p - 1);
      request.AddParam("MASTER", "0");
      pelco(units.GetCurrentType() == 18);
    }
  } else if (!units.IsCurrentDvr()) {
    request.AddIntParam("CH", p);
    request.AddParam("MASTER", "0");
    pelco(units.GetExternalType(p) == 18);
  } else {
    if (IsModel652M() || IsModel351HFamily() || IsModel830T()) {
      request.AddIntParam("CH", p);
      const BYTE t = units.GetCurrentDvrType();
      pelco(t == 18 || (pelcoDForDvr && t == 25));
    }
    request.AddParam("MASTER", "1");
  }
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
}

int SendRs485KeyCode(const KeyCommand& key, BYTE repeat, WORD options) {
  BYTE body[RS485_BODY_SIZE];
  const int length = BuildRs485Body(key, repeat, body);
  if (length == 0) {
    AfxMessageBox(kUnsupported);
    return 0;
  }
  CCgiRequest request(CGI_RS485_COMMAND);
  request.AddParam("Control", "626M");
  AddRs485UnitParams(request, (options & RS485_NO_PELCO) != 0, true);
  CommandStatus status{};
  if (!IxtalSendCommand(CGI_RS485_COMMAND, request.GetBuffer(), body, w32::DWORD(length), &status,
                        nullptr, 0, nullptr, kKeyTimeout, kKeyTimeout)) {
    AfxMessageBox(kSendFailed);
    return 0;
  }
  return 1;
}

void SendDvrKey(int turbo, int keyIndex) {
  CAppState* app = g_lpApp;
  const BYTE type = app->C_ControlD.GetCurrentType();
  DeviceKeyRecord* record = GetDeviceKeyRecord(type);
  if (!record) {
    AfxMessageBox(kNoProtocol);
    return;
  }
  if (keyIndex < 0 || keyIndex >= kModelButtonCount - 1) return;
  const WORD options =
      type < kDeviceTypeCount ? ModelButtonTable()[type].entries[keyIndex].flags : 0;
  SendRs485KeyCode(record->Key[keyIndex], turbo ? app->b_TurboRepeatStep : BYTE(1), options);
}
