// The end of the session: one request from a lost display or a signal.
#include "w32/session_end.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "w32/clock.h"

namespace w32::kernel {

namespace {

std::mutex g_lock;
SessionEndHandler g_handler;
std::atomic<bool> g_requested{false};

// A Ctrl+C that comes at least this long after an earlier one is the user's
// second, impatient one. Signals sent together (a logout, a process manager
// sending SIGTERM, SIGINT and SIGHUP at once, or a Ctrl+C that reaches the
// process twice) arrive well inside it.
constexpr std::uint64_t kSecondCtrlCMs = 1000;
constexpr std::uint64_t kNoCtrlC = UINT64_MAX;
// When the first SIGINT came, on the layer's clock.
std::atomic<std::uint64_t> g_firstCtrlCMs{kNoCtrlC};

// Notes a SIGINT; true when it is the impatient second Ctrl+C.
bool IsSecondCtrlC() {
  const std::uint64_t now = clock::NowMs();
  std::uint64_t first = kNoCtrlC;
  if (g_firstCtrlCMs.compare_exchange_strong(first, now)) return false;
  return now >= first && now - first >= kSecondCtrlCMs;
}

// The signal pipe: the handler writes the signal's number, the layer's
// signal thread reads it.
int g_pipe[2] = {-1, -1};

void OnSignal(int sig) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void SignalThread() {
  // This thread takes no signal itself: they are handled wherever they land
  // and only reach it through the pipe.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = read(g_pipe[0], &byte, 1);
    if (n == 1) {
      RequestSessionEnd(SessionEndReason::Signal, byte);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

// The signal does what it does uncaught (sent to the process: the layer's
// signal thread blocks every signal).
void EndAsUncaught(int signal) {
  ::signal(signal, SIG_DFL);
  ::kill(::getpid(), signal);
}

}  // namespace

SessionEndHandler SetSessionEndHandler(SessionEndHandler handler) {
  std::lock_guard lock(g_lock);
  SessionEndHandler previous = std::move(g_handler);
  g_handler = std::move(handler);
  return previous;
}

bool RequestSessionEnd(SessionEndReason reason, int signal) {
  const bool secondCtrlC =
      reason == SessionEndReason::Signal && signal == SIGINT && IsSecondCtrlC();
  if (g_requested.exchange(true)) {
    // Ctrl+C again, a while after the first, with the end under way: the
    // user will not wait for it, and the process ends as an uncaught Ctrl+C
    // ends it. Any other signal meanwhile leaves the end to finish.
    if (secondCtrlC) EndAsUncaught(signal);
    return false;
  }
  SessionEndHandler handler;
  {
    std::lock_guard lock(g_lock);
    handler = g_handler;
  }
  if (handler) {
    handler(reason, signal);
  } else if (reason == SessionEndReason::Signal && signal > 0) {
    // Nobody takes the end over: the signal does what it does uncaught.
    EndAsUncaught(signal);
  }
  return true;
}

bool SessionEndRequested() { return g_requested.load(); }

void EndSessionOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(g_pipe, O_CLOEXEC) != 0) return;
    std::thread(SignalThread).detach();
    struct sigaction sa {};
    sa.sa_handler = &OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
  });
}

void ResetSessionEndForTesting() {
  g_requested = false;
  g_firstCtrlCMs = kNoCtrlC;
}

}  // namespace w32::kernel
