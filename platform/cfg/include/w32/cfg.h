// Configuration stores of the platform: profile (ini) files, a small
// registry, the environment.
//
// Profile files follow the platform's rules: section and key names compare
// ignoring case, values are read trimmed (one pair of enclosing quotes is
// removed), integers are read from their leading decimal digits with sign,
// lines the call does not change are kept byte for byte, a new key goes
// after the last key of its section, a new section is appended, written
// lines end in CR LF, and the file is created on the first write. A file
// name without a folder names a file in the configuration folder below.
//
// The registry keeps the HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE trees in
// one per-user text file, "registry.txt" in the configuration folder
// ($XDG_CONFIG_HOME/nvrclient, else $HOME/.config/nvrclient), read and
// written at each call, so tests point $HOME or $XDG_CONFIG_HOME at a
// temporary folder. The current user's key
// "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" answers
// "Desktop" from the XDG user directories (XDG_DESKTOP_DIR of user-dirs.dirs,
// else the home folder's "Desktop") in Windows form; that key cannot be
// opened when the home folder is unknown or missing.
#pragma once

#include <string>

#include "w32/base.h"

namespace w32 {

// ---- profile files ----
// section null: the section names; key null: the key names of the section;
// both as a list of terminated texts ending in an empty one. A cut text
// answers size - 1 (size - 2 for lists).
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buf, DWORD size,
                              LPCSTR fileName);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// key null deletes the section, value null deletes the key.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// ---- registry ----
using REGSAM = DWORD;
using PHKEY = HKEY*;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results are error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA, ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED).
// HKEY_CLASSES_ROOT and HKEY_USERS hold nothing: opening below them fails.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                    REGSAM access, LPVOID sa, PHKEY result, LPDWORD disposition);
// data null: only the size. Texts are stored with their terminator.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize);
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD dataSize);
LONG RegDeleteValue(HKEY key, LPCSTR valueName);
LONG RegCloseKey(HKEY key);

// The framework's registry key of the application ("Software\<company>\...").
// Nothing is created until a value is stored under it.
void SetRegistryKey(LPCSTR company);
std::string GetRegistryKey();

// ---- environment ----
// Answers the length, or the size needed (with terminator) when buf is too
// small; 0 with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buf, DWORD size);
// value null removes the variable.
BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value);
// Replaces each "%NAME%" of a set variable; answers the size needed with terminator.
DWORD ExpandEnvironmentStrings(LPCSTR src, LPSTR dst, DWORD size);

constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;

}  // namespace w32

namespace w32::cfg {

// The configuration folder (Linux path) and the registry file in it.
std::string ConfigFolder();
std::string RegistryFilePath();
// The current user's Desktop folder (Linux path), "" when unknown.
std::string DesktopFolder();

}  // namespace w32::cfg
