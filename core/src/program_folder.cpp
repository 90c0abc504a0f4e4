// Files of the program folder.
#include "core/program_folder.h"

#include <string>

#include "core/app_state.h"
#include "w32/fs.h"

namespace {

bool IsAbsolute(const char* name) {
  return name[0] == '\\' || name[0] == '/' || (name[0] != '\0' && name[1] == ':');
}

// The running program's folder, with its trailing "\"; "" when its name
// cannot be read.
CString RunningProgramFolder() {
  char module[4096] = {};
  const w32::DWORD length = w32::GetModuleFileName(0, module, sizeof module);
  if (length == 0 || length >= sizeof module) return CString();
  const std::string path(module, length);
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? CString() : CString(path.substr(0, slash + 1).c_str());
}

}  // namespace

CString ProgramFolderFile(const char* name) {
  if (!name) name = "";
  if (IsAbsolute(name)) return CString(name);
  CString folder = g_lpApp ? g_lpApp->C_SettingINI.m_strProgramPath : CString();
  if (folder.IsEmpty()) folder = RunningProgramFolder();
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += '\\';
  return folder + name;
}
