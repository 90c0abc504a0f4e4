// Trace logs: "trace.log" in the program folder, which keeps its last lines
// (300 at start-up), and "DebugTrace.log", created empty at every start.
#pragma once

#include "afx/cstring.h"
#include "w32/base.h"

// Sets the line limit and the path (folder text, ending in "\", followed by
// "trace.log") and creates the guard on the first call.
void TraceLogInit(w32::DWORD lineLimit, const char* folder);
// Appends one line (the text and CR LF). When the file already holds
// exactly the limit, its first line is dropped. Callable from any thread;
// the guard serialises whole read-modify-write cycles. A line that cannot
// be written is lost; nothing is reported.
void TraceLogWrite(const char* text);
// Closes the guard and forgets the path; writes after it are dropped.
void TraceLogClose();

// The debug-trace member of the shared state.
class CDebugTrace {
 public:
  CDebugTrace() = default;
  ~CDebugTrace();
  CDebugTrace(const CDebugTrace&) = delete;
  CDebugTrace& operator=(const CDebugTrace&) = delete;

  // Creates "<folder>DebugTrace.log" anew and empty, shared for reading and
  // writing, and the guard. 1 success, 0 failure.
  int Open(const char* folder);
  // Appends the text and CR LF; after 1048576 writes the file starts again
  // empty. 1 success, 0 failure.
  int Write(const char* text);
  int Close();
  int Delete();

  w32::HANDLE m_hGuard = 0;
  w32::HANDLE m_hFile = 0;
  CString m_strPath;
  w32::DWORD m_dwWriteCount = 0;
};
