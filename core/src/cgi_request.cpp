#include "core/cgi_request.h"

using namespace w32;

const CgiCommand g_CgiTable[kCgiCommandCount] = {
    {0, "/Login.cgi"},
    {1, "/Getvideo.cgi"},
    {2, "/SetChannel.cgi"},
    {3, "/Setresolution.cgi"},
    {4, "/Setquality.cgi"},
    {5, "/Setbrcssa.cgi"},
    {6, "/GetSysCfg.cgi"},
    {7, "/Periodcommand.cgi"},
    {8, "/SetSysCfg.cgi"},
    {9, "/UpgradeFW.cgi"},
    {10, "/GetOnlineUser.cgi"},
    {11, "/RS485Cmd.cgi"},
    {12, "/SetIxtal.cgi"},
    {13, "/Reboot.cgi"},
    {14, "/Getdeviceinfo.cgi"},
    {15, "/Getlog.cgi"},
    {16, "/SetRetr.cgi"},
    {17, "/GetDvrHDD.cgi"},
    {18, "/NetworkBk.cgi"},
    {19, "/PTZReset.cgi"},
    {20, "/GetColor.cgi"},
    {21, "/SetColor.cgi"},
    {22, "/SyncTime.cgi"},
    {23, "/GetSearchList.cgi"},
    {24, "/GetVersion.cgi"},
    {25, "/CancelNB.cgi"},
    {26, "/GetVersion.cgi"},
    {27, "/GetDvrName.cgi"},
    {28, "/getDefaultLang.cgi"},
    {29, "/getIndexLang.cgi"},
    {30, "/OV9653Zoom.cgi"},
    {31, "/OV9653Rotate.cgi"},
    {32, "/ClearLog.cgi"},
    {33, "/GetDvrDate.cgi"},
    {34, "/SetDvrDate.cgi"},
    {35, "/GetRecordSetting.cgi"},
    {36, "/SetRecordSetting.cgi"},
    {37, "/CancelUPFW.cgi"},
    {38, "/SetBuzzer.cgi"},
    {39, "/SearchPlayBack.cgi"},
};

namespace {
const char* PathOf(BYTE row) { return row < kCgiCommandCount ? g_CgiTable[row].szPath : ""; }
}  // namespace

CCgiRequest::CCgiRequest(UINT command)
    : m_strRequest(PathOf(static_cast<BYTE>(command))), m_bCommand(static_cast<BYTE>(command)) {}

CCgiRequest::~CCgiRequest() { GiveUpBuffer(); }

void CCgiRequest::GiveUpBuffer() {
  if (m_fBufferOut) m_strRequest.ReleaseBuffer();
  m_fBufferOut = false;
}

BOOL CCgiRequest::AddParam(LPCSTR name, LPCSTR value) {
  GiveUpBuffer();
  m_strRequest.AppendFormat(m_wParamCount == 0 ? "?%s=%s" : "&%s=%s", name ? name : "",
                            value ? value : "");
  ++m_wParamCount;
  return TRUE;
}

BOOL CCgiRequest::AddIntParam(LPCSTR name, LONG value) {
  GiveUpBuffer();
  m_strRequest.AppendFormat(m_wParamCount == 0 ? "?%s=%d" : "&%s=%d", name ? name : "",
                            static_cast<int>(value));
  ++m_wParamCount;
  return TRUE;
}

int CCgiRequest::GetLength() const { return m_strRequest.GetLength(); }

char* CCgiRequest::GetBuffer() {
  m_fBufferOut = true;
  return m_strRequest.GetBuffer();
}

BOOL CCgiRequest::Reset() {
  GiveUpBuffer();
  m_strRequest = PathOf(m_bCommand);
  m_wParamCount = 0;
  return TRUE;
}
