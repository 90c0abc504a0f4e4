// The device's forty CGI request paths and the builder of one request text
// (path and query) from a command number and its parameters.
#pragma once

#include "afx/cstring.h"
#include "w32/base.h"

struct CgiCommand {
  w32::DWORD dwCommand;  // equal to the row
  const char* szPath;
};

constexpr int kCgiCommandCount = 40;
// The rows the client sends, named after their paths. The transport treats
// two specially: after a login it records the device's host name, and it
// reads no reply to a reboot.
constexpr w32::BYTE CGI_LOGIN = 0;
constexpr w32::BYTE CGI_SET_CHANNEL = 2;
constexpr w32::BYTE CGI_SET_RESOLUTION = 3;
constexpr w32::BYTE CGI_SET_QUALITY = 4;
constexpr w32::BYTE CGI_GET_SYS_CFG = 6;
constexpr w32::BYTE CGI_SET_SYS_CFG = 8;
constexpr w32::BYTE CGI_UPGRADE_FW = 9;
constexpr w32::BYTE CGI_RS485_COMMAND = 11;
constexpr w32::BYTE CGI_REBOOT = 13;
constexpr w32::BYTE CGI_GET_DEVICE_INFO = 14;
constexpr w32::BYTE CGI_GET_LOG = 15;
constexpr w32::BYTE CGI_SET_RETR = 16;
constexpr w32::BYTE CGI_GET_DVR_HDD = 17;
constexpr w32::BYTE CGI_PTZ_RESET = 19;
constexpr w32::BYTE CGI_GET_COLOR = 20;
constexpr w32::BYTE CGI_SET_COLOR = 21;
constexpr w32::BYTE CGI_SYNC_TIME = 22;
constexpr w32::BYTE CGI_GET_SEARCH_LIST = 23;
constexpr w32::BYTE CGI_GET_VERSION = 24;
constexpr w32::BYTE CGI_CANCEL_NB = 25;
constexpr w32::BYTE CGI_OV9653_ZOOM = 30;
constexpr w32::BYTE CGI_OV9653_ROTATE = 31;
constexpr w32::BYTE CGI_CLEAR_LOG = 32;
constexpr w32::BYTE CGI_GET_DVR_DATE = 33;
constexpr w32::BYTE CGI_SET_DVR_DATE = 34;
constexpr w32::BYTE CGI_GET_RECORD_SETTING = 35;
constexpr w32::BYTE CGI_SET_RECORD_SETTING = 36;
constexpr w32::BYTE CGI_CANCEL_UPFW = 37;
constexpr w32::BYTE CGI_SET_BUZZER = 38;
constexpr w32::BYTE CGI_SEARCH_PLAYBACK = 39;

extern const CgiCommand g_CgiTable[kCgiCommandCount];

// Built on the stack for one command: construct with the number, add the
// parameters in order, hand GetBuffer/GetLength to IxtalSendCommand, then
// Reset to build another request on the same object, or destroy.
class CCgiRequest {
 public:
  // Takes the low 8 bits of the number as the row; a row past the table
  // starts from an empty path.
  explicit CCgiRequest(w32::UINT command);
  ~CCgiRequest();
  CCgiRequest(const CCgiRequest&) = delete;
  CCgiRequest& operator=(const CCgiRequest&) = delete;

  // "?name=value" for the first parameter, "&name=value" after; nothing is
  // escaped. 1.
  w32::BOOL AddParam(w32::LPCSTR name, w32::LPCSTR value);
  w32::BOOL AddIntParam(w32::LPCSTR name, w32::LONG value);
  int GetLength() const;
  // Valid until the next Reset, AddParam, AddIntParam or the destructor.
  char* GetBuffer();
  // Back to the bare path of the row; 1.
  w32::BOOL Reset();

 private:
  void GiveUpBuffer();

  CString m_strRequest;
  w32::WORD m_wParamCount = 0;
  w32::BYTE m_bCommand = 0;
  bool m_fBufferOut = false;
};
