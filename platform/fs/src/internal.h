// Helpers shared by the sources of the fs module.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "w32/base.h"
#include "w32/fs.h"

namespace w32::fs::detail {

// Resolves a path for a call that works on it; on failure sets
// ERROR_PATH_NOT_FOUND and answers "".
std::string ResolveForCall(LPCSTR winPath);

// A network (UNC) path: "\\server\share..." or "\\?\UNC\server\share...".
bool IsNetworkPath(std::string_view winPath);

// Sets GetLastError from errno.
void SetErrorFromErrno(int err);

// FILETIME of a timespec.
FILETIME ToFileTime(const struct timespec& ts);

// Windows attributes of a stat result.
DWORD AttributesOf(const struct stat& st);

// Creation time of a path when the file system records one, else its last
// write time.
FILETIME CreationTimeOf(const std::string& linuxPath, const struct stat& st);

// Sharing check for deletes and renames: false (ERROR_SHARING_VIOLATION set)
// when an open of this process does not allow FILE_SHARE_DELETE.
bool DeleteAllowed(const struct stat& st);

// The folder holding `path` exists (a path not found vs a file not found).
bool ParentExists(const std::string& path);

// `linuxPath` with its last component replaced by the last component of
// the Windows path `winPath`, spelled as written there.
std::string WithLastName(const std::string& linuxPath, std::string_view winPath);

// Copies one file to another through the module's own file objects.
bool CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists);

}  // namespace w32::fs::detail
