// Finding devices on the local network without knowing their addresses:
// one 76-byte UDP packet, broadcast from port 3333 to 255.255.255.255 port
// 7777, asks every device for its network settings (search), or asks the
// device with a given MAC to take new settings (set address) or its factory
// ones (reset); answers come back to port 3332. The search dialog drives all
// three and hands the chosen device's address and web port to its opener.
#pragma once

#include <cstddef>
#include <list>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/cstring.h"
#include "core/blocking_socket.h"
#include "w32/base.h"

constexpr w32::UINT IDD_DEVICE_SEARCH = 158;
constexpr w32::UINT IDD_CONFIRM_AUTHORITY = 285;

constexpr std::size_t kDiscoveryPacketSize = 76;
constexpr w32::USHORT kDiscoveryRequestPort = 3333;  // requests leave from here
constexpr w32::USHORT kDiscoveryDevicePort = 7777;   // devices listen here
constexpr w32::USHORT kDiscoveryAnswerPort = 3332;   // answers arrive here

enum DiscoveryKind : w32::BYTE {
  kDiscoverySearch = 1,
  kDiscoverySetAddress = 2,
  kDiscoveryReset = 3
};

// The packet, field by field (integers little-endian, addresses in written order).
struct DiscoveryPacket {
  char szKeyword[16];
  w32::BYTE bKind;
  w32::BYTE bTypeOrStatus;
  w32::BYTE bMac[6];
  char szUserName[16];
  char szPassword[16];
  w32::BYTE bAddress[4];
  w32::BYTE bMask[4];
  w32::BYTE bGateway[4];
  w32::BYTE bDns[4];
  w32::BYTE bPort[2];
  w32::BYTE bZero[2];
};
static_assert(sizeof(DiscoveryPacket) == kDiscoveryPacketSize);

// The texts of a request's fields, as the dialog holds them.
struct DiscoveryFields {
  CString mac;  // "00:11:22:33:44:ab"
  CString userName, password;
  CString address, mask, gateway, dns;
  w32::WORD port = 0;
};

// A request: the search carries only the computer's address and port 3333;
// set-address and reset carry every field. Address texts take at most four
// numbers, each cut to 8 bits, missing ones 0.
DiscoveryPacket BuildSearchRequest(const char* localAddress);
DiscoveryPacket BuildDeviceRequest(DiscoveryKind kind, const DiscoveryFields& fields);

// One answer read into texts ("%.2x:..." MAC, "%d.%d.%d.%d" addresses).
struct SearchDeviceRecord {
  CString mac, address, gateway, dns, mask;
  w32::DWORD port = 0;
  w32::BYTE type = 0;  // 50 for codes the table does not know
  int key = 0;         // order of arrival from 0
};
SearchDeviceRecord ReadDiscoveryAnswer(const DiscoveryPacket& answer);
// The DEVICE column's text of a type code; `recorded` gets the code kept
// for the device (50 for an unknown one).
const char* DeviceTypeText(w32::BYTE code, w32::BYTE* recorded);
// Set-address and reset go only to devices of these codes.
bool CanChangeNetwork(w32::BYTE recordedCode);

// Asks the local network once, without the dialog: one search request from
// port 3333, then up to `seconds` for the first answer on port 3332 (bound
// before the request leaves). 1 with that device in `found`; 0 when none
// answered in time or the answer socket cannot be made; -1 when the request
// socket cannot be set up; -2 when the request cannot be sent.
int FindFirstDevice(int seconds, SearchDeviceRecord* found);

// The one socket every request is sent through.
extern CBlockingSocket g_sockBroadcast;

class CConfirmAuthorityDlg : public CDialog {
 public:
  explicit CConfirmAuthorityDlg(CWnd* parent = nullptr);
  ~CConfirmAuthorityDlg() override;
  CString m_strUserName;
  CString m_strPassword;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()
};

class CDeviceSearchDlg : public CDialog {
 public:
  explicit CDeviceSearchDlg(CWnd* parent = nullptr);
  ~CDeviceSearchDlg() override;

  // Sends one packet from port 3333 of the computer's address to the broadcast address.
  void SendBroadcast(DiscoveryPacket packet);
  static w32::DWORD ReceiveThread(w32::LPVOID dialog);
  void AddDevice(DiscoveryPacket answer);
  SearchDeviceRecord* FindDevice(int key);

  w32::HANDLE m_hReceiveThread = 0;
  std::list<SearchDeviceRecord> m_pDeviceList;
  int m_nDeviceCount = 0;
  int m_nSelectedDevice = -1;
  CString m_strUserName, m_strPassword;
  CListCtrl m_listDevices;
  CString m_strMacAddress;
  CString m_strIPAddress;
  int m_nWebPort = 0;
  CString m_strNetMask, m_strGateway, m_strDnsServer;
  w32::BOOL m_fResult = 0;
  CString m_strResultAddress;
  w32::UINT m_nTick = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;
  w32::BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnItemChanged(w32::NMHDR* hdr, w32::LRESULT* result);
  afx_msg void OnSearchAgain();
  afx_msg void OnApply();
  afx_msg void OnResetDefault();
  afx_msg void OnTimer(w32::UINT_PTR id);
  afx_msg void OnShowWindow(w32::BOOL show, w32::UINT status);
  DECLARE_MESSAGE_MAP()

 private:
  void StartSearch();
  void StopSearchThread();
  void EnableControls(bool enable);
  void EndSearch();
  // Sends the request and waits for the one answer, with the answer socket
  // bound first. Answers true when an answer's status was shown.
  bool Exchange(DiscoveryPacket request, int timeoutSeconds, bool apply);
  bool TakeRequestFields(SearchDeviceRecord** record, bool exchangeData);
};
