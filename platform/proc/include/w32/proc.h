// Starting other programs.
//
// CreateProcess starts a program with posix_spawn. The program is a Windows
// path (resolved through the fs module); when no file of that name exists and
// the name ends in ".exe", the same name without the extension is tried, so
// "VideoPlayer.exe" in a program folder finds the Linux program "VideoPlayer".
// The arguments reach the program as an argument vector: CreateProcessArgs
// takes them as they are, CreateProcess splits a Windows command line by the
// platform's quoting rules. No shell is involved.
//
// CREATE_NEW_PROCESS_GROUP puts the child in a process group of its own;
// the priority classes and CREATE_DEFAULT_ERROR_MODE are accepted and have
// no effect (raising a priority needs privileges here). The handles in
// PROCESS_INFORMATION name the started process; closing them neither waits
// for nor stops it. Ended children are reaped by the layer.
#pragma once

#include <string>
#include <vector>

#include "w32/base.h"

namespace w32 {

constexpr DWORD DEBUG_PROCESS = 0x00000001;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x00000100;
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_DEFAULT_ERROR_MODE = 0x04000000;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;

struct STARTUPINFOA {
  DWORD cb = sizeof(STARTUPINFOA);
  LPSTR lpReserved = nullptr;
  LPSTR lpDesktop = nullptr;
  LPSTR lpTitle = nullptr;
  DWORD dwX = 0, dwY = 0, dwXSize = 0, dwYSize = 0;
  DWORD dwXCountChars = 0, dwYCountChars = 0, dwFillAttribute = 0;
  DWORD dwFlags = 0;
  WORD wShowWindow = 0;
};
using STARTUPINFO = STARTUPINFOA;

struct PROCESS_INFORMATION {
  HANDLE hProcess = 0;
  HANDLE hThread = 0;
  DWORD dwProcessId = 0;
  DWORD dwThreadId = 0;
};

// The platform's CreateProcess. `application` may be null: the program is
// then the first word of `commandLine`. With an application the whole
// command line becomes the arguments after the program (the platform passes
// it as written; programs that take it as one text, as the player does,
// receive its words as they were split). `environment` must be null (the
// caller's); `currentDirectory` null keeps the caller's. FALSE with the
// error set when the program cannot be started: ERROR_FILE_NOT_FOUND,
// ERROR_BAD_EXE_FORMAT (not executable), ERROR_FILENAME_EXCED_RANGE (a path
// or argument longer than the platform takes).
BOOL CreateProcess(LPCSTR application, LPSTR commandLine, LPVOID processAttributes,
                   LPVOID threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                   PROCESS_INFORMATION* info);

namespace proc {

// Starts `application` (Windows path, ".exe" rule above) with `args` as its
// arguments after the program name, each passed unchanged. Same results and
// errors as CreateProcess; `info` may be null.
BOOL CreateProcessArgs(LPCSTR application, const std::vector<std::string>& args,
                       DWORD creationFlags, PROCESS_INFORMATION* info);

// Splits a Windows command line into words: blanks separate words, double
// quotes group, 2n backslashes before a quote give n backslashes and the
// quote acts, 2n + 1 give n and a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The Linux process id behind a process handle, 0 for anything else.
int ProcessIdOf(HANDLE process);
// Waits up to `realTimeoutMs` of real time for the process to end (a child
// program runs on real time, not on the layer's clock); TRUE with its exit
// status in `exitCode` (128 + the signal when a signal ended it).
BOOL WaitForProcessExit(HANDLE process, DWORD realTimeoutMs, DWORD* exitCode);

}  // namespace proc
}  // namespace w32
