// Trace logs.
#include "core/trace_log.h"

#include <cstring>
#include <string>
#include <vector>

#include "w32/fs.h"
#include "w32/kernel.h"

using namespace w32;

namespace {

// Set at initialisation on the user interface thread, before any writer runs.
std::string g_tracePath;
DWORD g_lineLimit = 0;
HANDLE g_traceGuard = 0;

// Lines are counted the way they are read: pieces of at most 99
// characters, each ending after a line feed or after 99 characters.
constexpr size_t kPiece = 99;

// The guard is set again on every way out, so a failed write never leaves
// later writers waiting.
class GuardRelease {
 public:
  explicit GuardRelease(HANDLE guard) : guard_(guard) {}
  ~GuardRelease() { SetEvent(guard_); }
  GuardRelease(const GuardRelease&) = delete;
  GuardRelease& operator=(const GuardRelease&) = delete;

 private:
  HANDLE guard_;
};

}  // namespace

void TraceLogInit(DWORD lineLimit, const char* folder) {
  g_lineLimit = lineLimit;
  g_tracePath = std::string(folder ? folder : "") + "trace.log";
  if (!g_traceGuard) g_traceGuard = CreateEvent(nullptr, FALSE, TRUE, nullptr);
}

void TraceLogWrite(const char* text) {
  if (!g_traceGuard || g_tracePath.empty()) return;
  if (WaitForSingleObject(g_traceGuard, INFINITE) != WAIT_OBJECT_0) return;
  GuardRelease release(g_traceGuard);

  HANDLE file = CreateFile(g_tracePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return;  // the line is lost

  // A log that cannot be read is left as it is rather than replaced by
  // the one new line.
  DWORD size = GetFileSize(file, nullptr), got = 0;
  std::string content(size == INVALID_FILE_SIZE ? 0 : size, '\0');
  if (size == INVALID_FILE_SIZE ||
      (size > 0 && (!ReadFile(file, content.data(), size, &got, nullptr) || got != size))) {
    CloseHandle(file);
    return;
  }

  DWORD pieces = 0;
  size_t firstLength = 0;
  for (size_t pos = 0; pos < content.size(); ++pieces) {
    size_t lf = content.find('\n', pos);
    size_t end = std::min(lf == std::string::npos ? content.size() : lf + 1, pos + kPiece);
    end = std::min(end, content.size());
    if (pieces == 0) firstLength = end;
    pos = end;
  }
  std::string out = pieces == g_lineLimit ? content.substr(firstLength) : content;
  out += text ? text : "";
  out += "\r\n";

  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  if (WriteFile(file, out.data(), DWORD(out.size()), &written, nullptr)) SetEndOfFile(file);
  CloseHandle(file);
}

void TraceLogClose() {
  if (g_traceGuard) CloseHandle(g_traceGuard);
  g_traceGuard = 0;
  g_tracePath.clear();
}

CDebugTrace::~CDebugTrace() { Close(); }

int CDebugTrace::Open(const char* folder) {
  m_strPath = CString(folder ? folder : "") + "DebugTrace.log";
  if (!m_hFile) {
    HANDLE h =
        CreateFile(m_strPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return 0;
    m_hFile = h;
  }
  if (!m_hGuard) m_hGuard = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  return m_hGuard ? 1 : 0;
}

int CDebugTrace::Write(const char* text) {
  // A wait that runs out goes on without the guard, as a stuck writer must
  // not stop the others for good.
  WaitForSingleObject(m_hGuard, 10000);
  GuardRelease release(m_hGuard);
  std::string line = std::string(text ? text : "") + "\r\n";
  if (++m_dwWriteCount > 1048576) {
    if (m_hFile) CloseHandle(m_hFile);
    m_hFile = 0;
    HANDLE h =
        CreateFile(m_strPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return 0;
    m_hFile = h;
    m_dwWriteCount = 0;
  }
  if (!m_hFile) return 0;
  DWORD written = 0;
  return WriteFile(m_hFile, line.data(), DWORD(line.size()), &written, nullptr) ? 1 : 0;
}

int CDebugTrace::Close() {
  if (m_hFile) CloseHandle(m_hFile);
  m_hFile = 0;
  if (m_hGuard) CloseHandle(m_hGuard);
  m_hGuard = 0;
  return 1;
}

int CDebugTrace::Delete() {
  if (!m_strPath.IsEmpty()) DeleteFile(m_strPath);
  return 1;
}
