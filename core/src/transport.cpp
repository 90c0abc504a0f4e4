#include "core/transport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/cgi_request.h"
#include "core/text_helpers.h"
#include "w32/msgbox.h"

using namespace w32;

CString g_strLocalAddress;
CString g_strNewServerAddress;
WORD g_wNewServerPort = 0;
BOOL g_fNewAddressPending = FALSE;
BOOL g_fNewPortPending = FALSE;

namespace {

constexpr int kRequestBufferSize = 4096;
constexpr int kReceiveBufferSize = 4096;
constexpr int kNumberTextSize = 128;
constexpr int kHeadReads = 30;
constexpr int kHeadReadSize = 1460;
constexpr size_t kHostNameSize = 256;

constexpr char kHeadStart[] =
    "GET %s HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw\r\nAccept-Encoding: gzip, "
    "deflate\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR "
    "1.1.4322)\r\n";
constexpr char kHeadStartWithBody[] =
    "GET %s HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw\r\nContent-Length: "
    "%lu\r\nAccept-Encoding: gzip, deflate\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; "
    "Windows NT 5.1; SV1; .NET CLR 1.1.4322)\r\n";
constexpr char kHeadEnd[] = "Host: %s\r\nConnection: Keep-Alive\r\n\r\n";

// Closes the connection on every way out, also when a terminated thread
// unwinds through the call.
class Connection {
 public:
  CBlockingSocket socket;
  ~Connection() {
    try {
      socket.Close();
    } catch (CBlockingSocketException* e) {
      e->Delete();
    }
    socket.Cleanup();
  }
};

// Composes head and body; the total length, or -1 when it does not fit.
int ComposeRequest(char* out, LPCSTR request, const void* body, DWORD bodyLength) {
  if (request == nullptr) return -1;
  int head = body != nullptr ? std::snprintf(out, kRequestBufferSize, kHeadStartWithBody, request,
                                             static_cast<unsigned long>(bodyLength))
                             : std::snprintf(out, kRequestBufferSize, kHeadStart, request);
  if (head < 0 || head >= kRequestBufferSize) return -1;
  CString host;
  {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    host = g_strLocalAddress;
  }
  int tail = std::snprintf(out + head, static_cast<size_t>(kRequestBufferSize - head), kHeadEnd,
                           static_cast<const char*>(host));
  if (tail < 0 || head + tail >= kRequestBufferSize) return -1;
  int total = head + tail;
  if (body == nullptr) return total;
  if (bodyLength > static_cast<DWORD>(kRequestBufferSize - total)) return -1;
  std::memcpy(out + total, body, bodyLength);
  return total + static_cast<int>(bodyLength);
}

// The decimal number at the start of `text`, read through a 128-byte number
// text as the device's replies are. A number too large for 32 bits reads as
// the largest one rather than wrapping round (to 200, say).
DWORD NumberAt(std::string_view text) {
  char number[kNumberTextSize] = {};
  const size_t n = std::min(text.size(), sizeof number - 1);
  std::memcpy(number, text.data(), n);
  const unsigned long long value = std::strtoull(number, nullptr, 10);
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

// The HTTP status: the text after the first blank up to the next blank.
// False when the text has no blank at all.
bool ParseStatus(std::string_view upper, DWORD* status) {
  const size_t first = upper.find(' ');
  if (first == std::string_view::npos) return false;
  std::string_view rest = upper.substr(first + 1);
  *status = NumberAt(rest.substr(0, rest.find(' ')));
  return true;
}

// The Content-Length value of the head (0 without the header); the value
// starts after the colon and any blanks and runs to the line end.
DWORD ParseLength(std::string_view upperHead) {
  constexpr std::string_view kName = "CONTENT-LENGTH";
  const size_t at = upperHead.find(kName);
  if (at == std::string_view::npos) return 0;
  size_t pos = at + kName.size();
  while (pos < upperHead.size() &&
         (upperHead[pos] == ':' || upperHead[pos] == ' ' || upperHead[pos] == '\t'))
    ++pos;
  std::string_view value = upperHead.substr(pos);
  return NumberAt(value.substr(0, value.find("\r\n")));
}

void ApplyPendingChange(CSettingINI& settings) {
  std::lock_guard<std::mutex> guard(SessionTextLock());
  if (g_fNewPortPending) {
    settings.m_wWebPort = g_wNewServerPort;
    g_fNewPortPending = FALSE;
  }
  if (g_fNewAddressPending) {
    settings.m_strServerName = g_strNewServerAddress;
    g_fNewAddressPending = FALSE;
  }
}

// Remembers the name a login looked up and puts its address in its place.
void ReplaceHostName(CSettingINI& settings, const CString& name, ULONG ip) {
  std::lock_guard<std::mutex> guard(SessionTextLock());
  std::memset(settings.m_szHostName, 0, kHostNameSize);
  lstrcpynA(settings.m_szHostName, name, static_cast<int>(kHostNameSize));
  settings.m_strServerName.Format("%d.%d.%d.%d", int((ip >> 24) & 0xFF), int((ip >> 16) & 0xFF),
                                  int((ip >> 8) & 0xFF), int(ip & 0xFF));
}

}  // namespace

int IxtalSendCommand(BYTE command, LPCSTR request, const void* body, DWORD bodyLength,
                     CommandStatus* status, void* reply, DWORD replyCapacity, LONG* replyLength,
                     WORD sendTimeout, WORD receiveTimeout) {
  CSettingINI& settings = g_lpApp->C_SettingINI;
  char requestBuffer[kRequestBufferSize];
  const int requestLength = ComposeRequest(requestBuffer, request, body, bodyLength);
  if (requestLength < 0) return 0;

  Connection connection;
  CBlockingSocket& socket = connection.socket;
  try {
    socket.Create(SOCK_STREAM);
    CString server;
    WORD port;
    {
      std::lock_guard<std::mutex> guard(SessionTextLock());
      server = settings.m_strServerName;
      port = settings.m_wWebPort;
    }
    if (server.IsEmpty()) return 0;

    CSocketAddress address;
    if (IsIPAddressString(server) == 2) {
      address = CSocketAddress(server, port);
    } else {
      try {
        address = CBlockingSocket::GetHostByName(server, port);
      } catch (CBlockingSocketException* e) {
        e->Delete();
        AfxMessageBox("IP Address is wrong.", MB_OK);
        return 0;
      }
      // Later commands connect to the address without a lookup; the name is
      // kept for the settings file and the automatic re-login.
      if (command == CGI_LOGIN) ReplaceHostName(settings, server, address.GetIPAddress());
    }

    socket.Connect(address);
    socket.SendAll(requestBuffer, requestLength, sendTimeout);
    if (command == CGI_REBOOT) return 1;

    // The head: at most 30 reads until the blank line has arrived.
    char received[kReceiveBufferSize];
    int have = 0;
    size_t headEnd = std::string_view::npos;
    for (int read = 0; read < kHeadReads && headEnd == std::string_view::npos; ++read) {
      const int room = std::min(kHeadReadSize, kReceiveBufferSize - have);
      if (room == 0) return 0;  // a head larger than the buffer
      const int got = socket.Receive(received + have, room, receiveTimeout);
      if (got == -1) return 0;
      have += got;
      headEnd = std::string_view(received, static_cast<size_t>(have)).find("\r\n\r\n");
    }
    if (headEnd == std::string_view::npos) return 0;
    headEnd += 4;

    // Header names match in any case: every search is made in an upper-cased copy.
    char upper[kReceiveBufferSize];
    std::transform(received, received + have, upper, [](char c) {
      return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    const std::string_view upperText(upper, static_cast<size_t>(have));

    DWORD httpStatus = 0;
    const bool statusFound = ParseStatus(upperText, &httpStatus);
    if (httpStatus != 200) {
      if (status != nullptr && statusFound) status->dwHttpStatus = httpStatus;
      return 0;
    }
    // The length header is looked for in the head only: body bytes that came
    // with it are never read as a header.
    const DWORD length = ParseLength(upperText.substr(0, headEnd));
    ApplyPendingChange(settings);

    if (length == 0) {
      if (replyLength != nullptr) *replyLength = 0;
      return 1;
    }
    if (reply == nullptr) return 1;
    auto* out = static_cast<char*>(reply);
    if (length > replyCapacity) {
      if (replyLength != nullptr) *replyLength = 0;
      return 0;  // the announced body cannot fit the caller's buffer
    }

    // Body bytes that came with the head, all of them as far as they fit.
    DWORD arrived = std::min(static_cast<DWORD>(have - static_cast<int>(headEnd)), replyCapacity);
    std::memcpy(out, received + headEnd, arrived);
    if (replyLength != nullptr) *replyLength = static_cast<LONG>(arrived);
    while (arrived < length) {
      const DWORD missing = std::min<DWORD>(length - arrived, 0x7FFFFFFF);
      const int got = socket.Receive(out + arrived, static_cast<int>(missing), receiveTimeout);
      if (got == -1) return 0;  // cut short: the reply holds what arrived
      arrived += static_cast<DWORD>(got);
      if (replyLength != nullptr) *replyLength = static_cast<LONG>(arrived);
    }
    return 1;
  } catch (CBlockingSocketException* e) {
    // No socket, connect or send failed.
    e->Delete();
    return 0;
  }
}
