// A stand-in for the player program, for the hand-off tests: a program of
// the layer that offers its windows over the window channel, logs what it
// is given, and behaves as the words of its script say.
//
//   $NVR_STUB_LOG     file the log lines are appended to (flushed each)
//   $NVR_STUB_SCRIPT  words: "buffer=<KB>" answer an attach with the ready
//                     message; "refuse" answer an attach with the error
//                     message; "never-idle" never wait for messages;
//                     "owned" the first listed window is owned by another;
//                     "exit-on-end" quit after the download-end notice;
//                     "read" read the growing file under the mutex at each
//                     new-data notice; "hold" take the mutex at the first
//                     new-data notice and never give it back (a player that
//                     stopped while it read)
//
// Log lines: "args <word>..." "copydata <dwData> <cbData> <text>"
// "notice <attach|newdata|end|error> <window> <wParam> <lParam>"
// "read <bytes> <whole|half>" "hold".
#include <sys/prctl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "w32/fs.h"
#include "w32/ipc.h"
#include "w32/kernel.h"
#include "w32/user.h"

using namespace w32;

namespace {

constexpr UINT kAttach = WM_USER + 3584, kBuffer = WM_USER + 3585, kNewData = WM_USER + 3586,
               kEnd = WM_USER + 3587, kError = WM_USER + 3588;

std::set<std::string> g_script;
int g_bufferKb = -1;
std::string g_logPath;
std::string g_file;       // the file followed
std::string g_mutexName;  // from the first copied data
HWND g_main = 0, g_owned = 0;
HANDLE g_held = 0;  // the mutex a "hold" player keeps

void Log(const std::string& line) {
  if (g_logPath.empty()) return;
  std::FILE* f = std::fopen(g_logPath.c_str(), "a");
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

std::string WindowName(HWND h) { return h == g_owned ? "owned" : "main"; }

// Size of the followed file, in either path form.
long long FileSize(const std::string& path) {
  std::string native = path;
  if (path.empty() || path[0] != '/') native = fs::ResolvePath(path);
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  std::ostringstream line;
  switch (msg) {
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      std::string text;
      if (cds->lpData) text.assign(static_cast<const char*>(cds->lpData), cds->cbData);
      const std::size_t zero = text.find('\0');
      std::string shown = text.substr(0, zero);
      if (cds->dwData == 2) g_mutexName = shown;
      if (cds->dwData == 1) g_file = shown;
      line << "copydata " << cds->dwData << " " << cds->cbData << " " << shown << " "
           << WindowName(h) << " from-window " << (IsWindow(HWND(wp)) ? 1 : 0);
      Log(line.str());
      return TRUE;
    }
    case kAttach:
      line << "notice attach " << WindowName(h) << " " << wp << " " << (IsWindow(HWND(lp)) ? 1 : 0);
      Log(line.str());
      if (g_bufferKb >= 0) PostMessage(HWND(lp), kBuffer, WPARAM(g_bufferKb), LPARAM(g_main));
      if (g_script.count("refuse")) PostMessage(HWND(lp), kError, 0, 0);
      return 0;
    case kNewData:
      line << "notice newdata " << WindowName(h) << " " << wp << " " << lp;
      Log(line.str());
      if (g_script.count("hold") && !g_held && !g_mutexName.empty()) {
        g_held = CreateMutex(nullptr, FALSE, g_mutexName.c_str());
        if (g_held && WaitForSingleObject(g_held, INFINITE) != WAIT_FAILED) Log("hold");
      }
      if (g_script.count("read") && !g_mutexName.empty()) {
        HANDLE m = CreateMutex(nullptr, FALSE, g_mutexName.c_str());
        if (m && WaitForSingleObject(m, INFINITE) != WAIT_FAILED) {
          const long long size = FileSize(g_file);
          // Let the downloader try to append meanwhile: it must wait.
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          const long long again = FileSize(g_file);
          ReleaseMutex(m);
          std::ostringstream r;
          r << "read " << size << " " << (size % 2048 == 0 && size == again ? "whole" : "half");
          Log(r.str());
        }
        if (m) CloseHandle(m);
      }
      return 0;
    case kEnd:
      line << "notice end " << WindowName(h) << " " << wp << " " << lp;
      Log(line.str());
      if (g_script.count("exit-on-end")) PostQuitMessage(0);
      return 0;
    case kError:
      line << "notice error " << WindowName(h) << " " << wp << " " << lp;
      Log(line.str());
      return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  // The player goes with the test that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (const char* p = std::getenv("NVR_STUB_LOG")) g_logPath = p;
  if (const char* p = std::getenv("NVR_STUB_SCRIPT")) {
    std::ifstream in(p);
    for (std::string word; in >> word;) {
      if (word.rfind("buffer=", 0) == 0) g_bufferKb = std::atoi(word.c_str() + 7);
      g_script.insert(word);
    }
  }
  std::string args = "args";
  for (int i = 1; i < argc; ++i) args += std::string(" ") + argv[i];
  Log(args);
  if (argc > 1) g_file = argv[1];

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "StubPlayerMain";
  RegisterClassEx(&wc);
  wc.lpszClassName = "StubPlayerOwned";
  RegisterClassEx(&wc);
  g_main = CreateWindowEx(0, "StubPlayerMain", "Player", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, 0, 0,
                          0, nullptr);
  if (g_script.count("owned"))
    g_owned = CreateWindowEx(0, "StubPlayerOwned", "Player tools", WS_POPUP, 0, 0, 100, 100, g_main,
                             0, 0, nullptr);
  // The owned window comes first in the window order.
  if (g_owned)
    SetWindowPos(g_owned, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ipc::AcceptFromPeers({WM_COPYDATA, kAttach, kNewData, kEnd, kError});
  ipc::SetWindowParams(kAttach, false, true);
  ipc::SetWindowParams(kBuffer, false, true);
  if (!ipc::ServeWindows()) {
    Log("serve failed");
    return 2;
  }
  if (g_script.count("never-idle")) {
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 0;
  }
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
  Log("exit");
  return 0;
}
