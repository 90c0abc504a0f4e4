// The end of the user's session, as the layer sees it: the display the
// windows were shown on went away, or the process was asked to end by a
// signal (SIGTERM at a system shut-down, SIGHUP at a logout or a closed
// terminal, SIGINT for Ctrl+C). Either is one request, handed to the
// handler the program installed; the framework's handler closes the
// application's main window as the window manager's close does.
//
// Signals are caught async-signal-safely: the handler only writes the
// signal's number and the time it came into a pipe, which a thread of the
// layer reads and turns into the request. Only the first request reaches the
// handler; later ones change nothing, but for the user's impatient second
// Ctrl+C: a SIGINT that came at least a second (on the layer's clock) after
// an earlier SIGINT, while the end is under way, ends the process at once,
// as it does uncaught. Signals sent together (SIGTERM, SIGINT and SIGHUP at a
// logout) let the end finish, however late the thread gets to read them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace w32::kernel {

enum class SessionEndReason { DisplayLost, Signal };

using SessionEndHandler = std::function<void(SessionEndReason, int signal)>;

// Installs the handler (an empty one removes it) and returns the previous.
// Without a handler a lost display is only noted, and a signal ends the
// process as it would uncaught.
SessionEndHandler SetSessionEndHandler(SessionEndHandler handler);

// Asks for the end of the session from any thread (not from a signal
// handler). The first request calls the handler on the calling thread;
// returns true when this call was that first one. A later request by
// SIGINT that came a second or more after an earlier SIGINT ends the
// process. `atMs` is when the signal came, on the layer's clock (the signal
// thread passes the time its handler noted); now when not given.
bool RequestSessionEnd(SessionEndReason reason, int signal = 0,
                       std::optional<std::uint64_t> atMs = std::nullopt);

// True once a request was made.
bool SessionEndRequested();

// Catches SIGTERM, SIGHUP and SIGINT from now on and turns each into a
// request on the layer's signal thread. Called once by the program's start;
// a second call changes nothing.
void EndSessionOnSignals();

// For tests: forgets that a request was made, and any earlier SIGINT.
void ResetSessionEndForTesting();

}  // namespace w32::kernel
