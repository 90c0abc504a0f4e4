// Run-time loading of shared libraries: LoadLibrary, GetProcAddress and
// FreeLibrary on dlopen, dlsym and dlclose; module handles live in the
// kernel's handle table (one per load, each with its own reference on the
// library). A bare file name is looked for in the program's folder, then in
// each ";"-separated folder of the "PATH" environment variable; other names
// are Windows paths (resolved by the fs module). File version resources do
// not exist here: GetFileVersionInfoSize and GetFileVersionInfo answer 0
// with ERROR_RESOURCE_TYPE_NOT_FOUND.
#pragma once

#include "w32/base.h"

namespace w32 {

using FARPROC = void (*)();

HMODULE LoadLibrary(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);

DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

}  // namespace w32
