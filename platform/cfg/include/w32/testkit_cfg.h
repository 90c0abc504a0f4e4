// Test support: a temporary home folder ($HOME, with XDG_CONFIG_HOME unset)
// for the life of the object, so the registry file, the Desktop folder and
// the configuration folder live there. Restores the environment afterwards.
//
//   w32::testkit::TempHome home;
//   home.WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace w32::testkit {

class TempHome {
 public:
  TempHome() {
    Save("HOME", &home_);
    Save("XDG_CONFIG_HOME", &xdg_);
    char tmpl[] = "/tmp/nvr-home-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    ::setenv("HOME", root_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }
  ~TempHome() {
    Restore("HOME", home_);
    Restore("XDG_CONFIG_HOME", xdg_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Root() const { return root_; }
  // Writes ~/.config/user-dirs.dirs.
  void WriteUserDirs(const std::string& content) const {
    std::filesystem::create_directories(root_ + "/.config");
    std::ofstream(root_ + "/.config/user-dirs.dirs") << content;
  }
  // Points $HOME at a folder that does not exist: the home is unknown.
  void LoseHome() const { ::setenv("HOME", (root_ + "/gone").c_str(), 1); }

 private:
  static void Save(const char* name, std::optional<std::string>* out) {
    if (const char* v = ::getenv(name)) *out = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& v) {
    if (v)
      ::setenv(name, v->c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::string root_;
  std::optional<std::string> home_, xdg_;
};

}  // namespace w32::testkit
