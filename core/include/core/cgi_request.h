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
// Command numbers the transport treats specially.
constexpr w32::BYTE CGI_LOGIN = 0;
constexpr w32::BYTE CGI_REBOOT = 13;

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
