// CreateProcess on posix_spawn; a reaper thread per child collects its exit.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/proc.h"

extern char** environ;

namespace w32 {
namespace {

struct ChildState {
  std::mutex lock;
  std::condition_variable cv;
  bool ended = false;
  DWORD exitCode = 0;
};

class ProcessObject : public kernel::Object {
 public:
  explicit ProcessObject(pid_t p, std::shared_ptr<ChildState> s) : pid(p), state(std::move(s)) {}
  pid_t pid;
  std::shared_ptr<ChildState> state;
};

// The Linux path of the program: the name as given, else without ".exe".
bool FindProgram(const std::string& winPath, std::string* out, DWORD* error) {
  std::string path = fs::ResolvePath(winPath);
  if (path.empty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && path.size() > 4) {
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".exe") {
      std::string bare = fs::ResolvePath(winPath.substr(0, winPath.size() - 4));
      if (!bare.empty() && ::stat(bare.c_str(), &st) == 0) path = bare;
    }
  }
  if (path.size() >= PATH_MAX) {
    *error = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  if (::stat(path.c_str(), &st) != 0) {
    *error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    *error = ERROR_BAD_EXE_FORMAT;
    return false;
  }
  *out = path;
  return true;
}

}  // namespace

namespace proc {

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        std::size_t count = 0;
        while (i < n && line[i] == '\\') ++count, ++i;
        if (i < n && line[i] == '"') {
          word.append(count / 2, '\\');
          if (count % 2) {
            word += '"';
            ++i;
          }
        } else {
          word.append(count, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          word += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
      } else {
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

namespace {
BOOL Spawn(LPCSTR application, const std::vector<std::string>& args, DWORD creationFlags,
           const std::string& folder, PROCESS_INFORMATION* info);
}

BOOL CreateProcessArgs(LPCSTR application, const std::vector<std::string>& args,
                       DWORD creationFlags, PROCESS_INFORMATION* info) {
  return Spawn(application, args, creationFlags, "", info);
}

namespace {
BOOL Spawn(LPCSTR application, const std::vector<std::string>& args, DWORD creationFlags,
           const std::string& folder, PROCESS_INFORMATION* info) {
  if (!application || !*application) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string program;
  DWORD error = 0;
  if (!FindProgram(application, &program, &error)) {
    SetLastError(error);
    return FALSE;
  }
  // Each argument must fit what the system takes for one argument.
  const long argMax = ::sysconf(_SC_ARG_MAX);
  std::size_t total = program.size() + 1;
  for (const std::string& a : args) {
    total += a.size() + 1;
    if (a.size() >= 131072 || (argMax > 0 && total >= static_cast<std::size_t>(argMax) / 2)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return FALSE;
    }
  }
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  if (creationFlags & CREATE_NEW_PROCESS_GROUP) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    SetLastError(rc == ENOENT                        ? ERROR_FILE_NOT_FOUND
                 : rc == ENAMETOOLONG || rc == E2BIG ? ERROR_FILENAME_EXCED_RANGE
                                                     : ERROR_BAD_EXE_FORMAT);
    return FALSE;
  }
  auto state = std::make_shared<ChildState>();
  std::thread([pid, state] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> guard(state->lock);
    state->ended = true;
    state->exitCode = WIFEXITED(status)     ? static_cast<DWORD>(WEXITSTATUS(status))
                      : WIFSIGNALED(status) ? 128u + static_cast<DWORD>(WTERMSIG(status))
                                            : 0u;
    state->cv.notify_all();
  }).detach();
  if (info) {
    auto object = std::make_shared<ProcessObject>(pid, state);
    info->hProcess = kernel::AddHandle(object);
    info->hThread = kernel::AddHandle(object);
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}
}  // namespace

int ProcessIdOf(HANDLE process) {
  auto object = kernel::GetHandleAs<ProcessObject>(process);
  return object ? object->pid : 0;
}

BOOL WaitForProcessExit(HANDLE process, DWORD realTimeoutMs, DWORD* exitCode) {
  auto object = kernel::GetHandleAs<ProcessObject>(process);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::unique_lock<std::mutex> guard(object->state->lock);
  if (!object->state->cv.wait_for(guard, std::chrono::milliseconds(realTimeoutMs),
                                  [&] { return object->state->ended; }))
    return FALSE;
  if (exitCode) *exitCode = object->state->exitCode;
  return TRUE;
}

}  // namespace proc

BOOL CreateProcess(LPCSTR application, LPSTR commandLine, LPVOID, LPVOID, BOOL, DWORD creationFlags,
                   LPVOID, LPCSTR currentDirectory, STARTUPINFOA*, PROCESS_INFORMATION* info) {
  std::vector<std::string> words = proc::SplitCommandLine(commandLine ? commandLine : "");
  std::string program;
  if (application && *application) {
    program = application;
  } else {
    if (words.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    program = words.front();
    words.erase(words.begin());
  }
  std::string folder;
  if (currentDirectory && *currentDirectory) {
    folder = fs::ResolvePath(currentDirectory);
    if (folder.empty()) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }
  return proc::Spawn(program.c_str(), words, creationFlags, folder, info);
}

}  // namespace w32
