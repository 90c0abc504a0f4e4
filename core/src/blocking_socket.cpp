#include "core/blocking_socket.h"

#include <cstdio>
#include <cstring>

using namespace w32;

namespace {

constexpr int kAddressLength = sizeof(sockaddr_in);

[[noreturn]] void Raise(LPCSTR operation) { throw new CBlockingSocketException(operation); }

// select on the one socket for `seconds`: 1 ready, 0 time-out, SOCKET_ERROR.
// Only 0 counts as a time-out; an error lets the call that follows report it.
int WaitOne(SOCKET s, bool forWrite, int seconds) {
  w32::fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  w32::timeval tv{seconds, 0};
  return w32::select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &tv);
}

}  // namespace

IMPLEMENT_DYNAMIC(CBlockingSocketException, CException)
IMPLEMENT_DYNAMIC(CBlockingSocket, CObject)

BOOL CBlockingSocketException::GetErrorMessage(char* buf, UINT maxLen, UINT*) const {
  if (buf != nullptr && maxLen > 0) lstrcpynA(buf, m_strOperation, static_cast<int>(maxLen));
  return TRUE;
}

void CBlockingSocket::Create(int type) {
  m_hSocket = w32::socket(AF_INET, type, 0);
  if (m_hSocket == INVALID_SOCKET) Raise("Create");
}

void CBlockingSocket::Bind(const sockaddr* address) {
  if (w32::bind(m_hSocket, address, kAddressLength) == SOCKET_ERROR) Raise("Bind");
}

void CBlockingSocket::Listen() {
  if (w32::listen(m_hSocket, 5) == SOCKET_ERROR) Raise("Listen");
}

BOOL CBlockingSocket::Accept(CBlockingSocket& connection, LPSOCKADDR address) {
  int length = kAddressLength;
  connection.m_hSocket = w32::accept(m_hSocket, address, &length);
  if (connection.m_hSocket == INVALID_SOCKET) {
    if (w32::WSAGetLastError() != WSAEINTR) Raise("Accept");
    return FALSE;
  }
  return TRUE;
}

void CBlockingSocket::Close() {
  if (m_hSocket == INVALID_SOCKET) return;
  if (w32::closesocket(m_hSocket) == SOCKET_ERROR) Raise("Close");
  m_fConnected = FALSE;
  m_hSocket = INVALID_SOCKET;
}

void CBlockingSocket::Cleanup() {
  if (m_hSocket == INVALID_SOCKET) return;
  w32::closesocket(m_hSocket);
  m_hSocket = INVALID_SOCKET;
}

void CBlockingSocket::Connect(const sockaddr* address) {
  if (w32::connect(m_hSocket, address, kAddressLength) == SOCKET_ERROR) Raise("Connect");
  m_fConnected = TRUE;
}

void CBlockingSocket::WaitWritable(int seconds) {
  if (WaitOne(m_hSocket, true, seconds) == 0) Raise("Send timeout");
}

int CBlockingSocket::Send(const char* data, int size, int seconds) {
  WaitWritable(seconds);
  int sent = w32::send(m_hSocket, data, size, 0);
  if (sent == SOCKET_ERROR) Raise("Send");
  return sent;
}

int CBlockingSocket::Write(const char* data, int size, int seconds) {
  // A count of 0 still waits once for writability.
  int total = 0;
  do {
    total += Send(data + total, size - total, seconds);
  } while (total < size);
  return total;
}

int CBlockingSocket::SendAll(const char* data, int size, int seconds) {
  int total = 0;
  do {
    WaitWritable(seconds);
    int sent = w32::send(m_hSocket, data + total, size - total, 0);
    if (sent == SOCKET_ERROR) Raise("Send");
    total += sent;
  } while (total < size);
  return total;
}

int CBlockingSocket::Receive(char* buffer, int size, int seconds) {
  if (m_hSocket == INVALID_SOCKET) return -1;
  if (WaitOne(m_hSocket, false, seconds) == 0) return -1;
  int got = w32::recv(m_hSocket, buffer, size, 0);
  if (got == SOCKET_ERROR || got == 0) return -1;
  return got;
}

int CBlockingSocket::ReceiveDatagram(char* buffer, int size, LPSOCKADDR sender, int seconds) {
  if (WaitOne(m_hSocket, false, seconds) == 0) Raise("ReceiveDatagram");
  int length = kAddressLength;
  int got = w32::recvfrom(m_hSocket, buffer, size, 0, sender, &length);
  if (got == SOCKET_ERROR) Raise("ReceiveDatagram");
  return got;
}

int CBlockingSocket::SendDatagram(const char* data, int size, const sockaddr* target, int seconds) {
  WaitWritable(seconds);
  int sent = w32::sendto(m_hSocket, data, size, 0, target, kAddressLength);
  if (sent == SOCKET_ERROR) Raise("SendDatagram");
  return sent;
}

int CBlockingSocket::Sendto(const char* data, int size, int) {
  int sent = w32::sendto(m_hSocket, data, size, 0, m_saTarget, kAddressLength);
  if (sent == SOCKET_ERROR) Raise("Sendto");
  return sent;
}

int CBlockingSocket::SetSockOpt() {
  int on = 1;
  if (w32::setsockopt(m_hSocket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
                      sizeof on) == SOCKET_ERROR)
    Raise("SetSockOpt");
  return 0;
}

void CBlockingSocket::GetPeerName(LPSOCKADDR address) {
  int length = kAddressLength;
  if (w32::getpeername(m_hSocket, address, &length) == SOCKET_ERROR) Raise("GetPeerName");
}

void CBlockingSocket::GetSockName(LPSOCKADDR address) {
  int length = kAddressLength;
  if (w32::getsockname(m_hSocket, address, &length) == SOCKET_ERROR) Raise("GetSockName");
}

CSocketAddress CBlockingSocket::GetHostByName(LPCSTR name, USHORT port) {
  if (name == nullptr || name[0] == '\0') Raise("GetHostByName");
  hostent* host = w32::gethostbyname(name);
  if (host == nullptr || host->h_addr_list[0] == nullptr) Raise("GetHostByName");
  CSocketAddress address;
  address.sin_port = htons(port);
  std::memcpy(&address.sin_addr.s_addr, host->h_addr_list[0], 4);
  return address;
}

LPCSTR CBlockingSocket::GetHostByAddr(const sockaddr* address) {
  sockaddr_in sin;
  std::memcpy(&sin, address, sizeof sin);
  hostent* host =
      w32::gethostbyaddr(reinterpret_cast<const char*>(&sin.sin_addr.s_addr), 4, AF_INET);
  if (host == nullptr) Raise("GetHostByAddr");
  return host->h_name;
}

void CBlockingSocket::GetLocalIP(char* text) {
  char name[200] = {};
  std::strcpy(text, "127.0.0.1");
  if (w32::gethostname(name, sizeof name) == SOCKET_ERROR) return;
  hostent* host = w32::gethostbyname(name);
  if (host == nullptr || host->h_addr_list[0] == nullptr) return;
  const auto* b = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
  std::snprintf(text, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

BOOL StartWinsockVersion(BYTE major, BYTE minor) {
  WSADATA data;
  if (w32::WSAStartup(MAKEWORD(major, minor), &data) != 0) return FALSE;
  if (LOBYTE(data.wVersion) != major || HIBYTE(data.wVersion) != minor) {
    w32::WSACleanup();
    return FALSE;
  }
  return TRUE;
}
