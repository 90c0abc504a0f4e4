// A small synchronous socket layer: one IPv4 stream or datagram socket whose
// transfers wait at most a given number of whole seconds, an IPv4 socket
// address, and the exception the layer raises.
//
// Every failing operation raises CBlockingSocketException (thrown by
// pointer; the catcher calls Delete), except Receive, which answers -1,
// Cleanup, which never raises, and Accept, which answers 0 when its wait is
// interrupted. The destructor leaves an open socket open: owners call Close
// and Cleanup on every way out.
#pragma once

#include "afx/cexception.h"
#include "afx/cobject.h"
#include "afx/cstring.h"
#include "w32/base.h"
#include "w32/net.h"

// The platform's 16-byte IPv4 socket address with constructors.
class CSocketAddress : public w32::sockaddr_in {
 public:
  CSocketAddress() {
    sin_family = w32::AF_INET;
    sin_port = 0;
    sin_addr.s_addr = 0;
    for (char& c : sin_zero) c = 0;
  }
  // A dotted IPv4 text and a port in host byte order. A text that is not a
  // dotted address gives the address INADDR_NONE, without an error.
  CSocketAddress(w32::LPCSTR dotted, w32::USHORT port) : CSocketAddress() {
    sin_port = w32::htons(port);
    sin_addr.s_addr = w32::inet_addr(dotted);
  }
  explicit CSocketAddress(const w32::sockaddr_in& sin) : w32::sockaddr_in(sin) {}

  operator w32::LPSOCKADDR() { return reinterpret_cast<w32::LPSOCKADDR>(this); }
  operator const w32::sockaddr*() const { return reinterpret_cast<const w32::sockaddr*>(this); }

  // The address in host byte order: the most significant byte is the first
  // number of the dotted text.
  w32::ULONG GetIPAddress() const { return w32::ntohl(sin_addr.s_addr); }
};

class CBlockingSocketException : public CException {
  DECLARE_DYNAMIC(CBlockingSocketException)

 public:
  explicit CBlockingSocketException(w32::LPCSTR operation) : m_strOperation(operation) {}
  // Copies the operation's name; TRUE.
  w32::BOOL GetErrorMessage(char* buf, w32::UINT maxLen,
                            w32::UINT* helpContext = nullptr) const override;

  CString m_strOperation;
};

class CBlockingSocket : public CObject {
  DECLARE_DYNAMIC(CBlockingSocket)

 public:
  CBlockingSocket() = default;
  ~CBlockingSocket() override = default;  // leaves an open socket open

  // type: SOCK_STREAM (1) or SOCK_DGRAM (2).
  void Create(int type = w32::SOCK_STREAM);
  void Bind(const w32::sockaddr* address);
  void Listen();
  // 1 with the new connection in `connection`; 0 when the wait was interrupted.
  w32::BOOL Accept(CBlockingSocket& connection, w32::LPSOCKADDR address);
  void Close();
  void Cleanup();
  void Connect(const w32::sockaddr* address);
  int Send(const char* data, int size, int seconds);
  int Write(const char* data, int size, int seconds);
  int SendAll(const char* data, int size, int seconds);
  // Bytes received (1 to size); -1 on time-out, error, closed connection, or no socket.
  int Receive(char* buffer, int size, int seconds);
  // Waits at most `seconds` for a datagram; a time-out raises as a failure does.
  int ReceiveDatagram(char* buffer, int size, w32::LPSOCKADDR sender, int seconds);
  int SendDatagram(const char* data, int size, const w32::sockaddr* target, int seconds);
  // Sends to m_saTarget without waiting; `seconds` is not used.
  int Sendto(const char* data, int size, int seconds);
  // Enables broadcast; 0.
  int SetSockOpt();
  void GetPeerName(w32::LPSOCKADDR address);
  void GetSockName(w32::LPSOCKADDR address);

  // The first address of the host; a dotted text is its own address. An
  // empty name raises: it would otherwise stand for this computer.
  static CSocketAddress GetHostByName(w32::LPCSTR name, w32::USHORT port = 0);
  // The platform's text, valid until the thread's next lookup.
  static w32::LPCSTR GetHostByAddr(const w32::sockaddr* address);
  // The computer's own IPv4 address as dotted text into a buffer of at least
  // 16 bytes ("127.0.0.1" when the own name has no address).
  static void GetLocalIP(char* text);

  w32::SOCKET m_hSocket = w32::INVALID_SOCKET;  // INVALID_SOCKET: no socket
  CSocketAddress m_saTarget;
  w32::BOOL m_fConnected = w32::FALSE;

 private:
  // Waits for writability: raises "Send timeout" when none comes in time.
  void WaitWritable(int seconds);
};

// Starts the platform's sockets with the given version: 1 when exactly that
// version is granted, else 0 (and the platform is released again).
w32::BOOL StartWinsockVersion(w32::BYTE major, w32::BYTE minor);
