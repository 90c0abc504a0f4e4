// The end of the session: one request from a lost display or a signal.
#include "w32/session_end.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstddef>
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

// Notes a SIGINT that came at `atMs`; true when it is the impatient second
// Ctrl+C.
bool IsSecondCtrlC(std::uint64_t atMs) {
  std::uint64_t first = kNoCtrlC;
  if (g_firstCtrlCMs.compare_exchange_strong(first, atMs)) return false;
  return atMs >= first && atMs - first >= kSecondCtrlCMs;
}

// The signal pipe: the handler writes a note of the signal and the time it
// came, the layer's signal thread reads it. A second Ctrl+C is judged by the
// times the signals came, not by when the thread got to read them (on a
// loaded machine that may be much later, and two presses half a second
// apart would then look a second apart).
int g_pipe[2] = {-1, -1};

struct SignalNote {
  std::uint64_t atMs;  // on the layer's clock
  int signal;
};
// Written in one piece: no note is ever read in halves.
static_assert(sizeof(SignalNote) <= PIPE_BUF);

void OnSignal(int sig) {
  const int saved = errno;
  // The layer's clock reads clock_gettime (an atomic on the manual clock):
  // safe in a signal handler. A full pipe loses the note rather than block
  // the thread the signal landed on.
  const SignalNote note{clock::NowMs(), sig};
  [[maybe_unused]] ssize_t n = write(g_pipe[1], &note, sizeof note);
  errno = saved;
}

// One whole note from the pipe; false once the pipe cannot be read.
bool ReadNote(SignalNote* note) {
  char* to = reinterpret_cast<char*>(note);
  std::size_t got = 0;
  while (got < sizeof *note) {
    const ssize_t n = read(g_pipe[0], to + got, sizeof *note - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

void SignalThread() {
  // This thread takes no signal itself: they are handled wherever they land
  // and only reach it through the pipe.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  SignalNote note{};
  while (ReadNote(&note)) RequestSessionEnd(SessionEndReason::Signal, note.signal, note.atMs);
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

bool RequestSessionEnd(SessionEndReason reason, int signal, std::optional<std::uint64_t> atMs) {
  const bool secondCtrlC = reason == SessionEndReason::Signal && signal == SIGINT &&
                           IsSecondCtrlC(atMs ? *atMs : clock::NowMs());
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
    // Only the handler writes, and it must never block.
    fcntl(g_pipe[1], F_SETFL, fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    // The clock's first reading sets it up: the handler's readings only read.
    clock::NowMs();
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
