// Helpers shared by the sources of the cfg module.
#pragma once

#include <string>

namespace w32::cfg::detail {

// Creates a folder and its missing parents (Linux path); false on failure.
bool MakeFolders(const std::string& path);

// The home folder ($HOME), "" when unset or not a folder.
std::string HomeFolder();

}  // namespace w32::cfg::detail
