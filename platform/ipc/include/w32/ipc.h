// Windows of other processes, reached over a channel of the layer.
//
// A program that offers its windows to others calls `ipc::ServeWindows`: it
// listens on a Unix-domain socket named after its process id in the user's
// runtime folder (kernel::RuntimeFolder(), mode 0700). `WaitForInputIdle`
// on a started process connects to that socket, checks that the peer is
// that process of the same user (SO_PEERCRED) and waits for the program's
// first idle report, which comes with its top-level windows (class and
// owner). From then on those windows are part of this process's window
// system (w32/foreign_windows.h): EnumWindows lists them,
// GetWindowThreadProcessId, GetWindow(GW_OWNER), GetParent and
// GetClassName describe them (process id 0 once the channel closed), and
// PostMessage and SendMessage reach them. A send ends when the peer
// answers, when the channel closes, or after kSendTimeoutMs.
//
// Window handles are private to a process: parameters that carry a window
// are translated on the way when the message is registered with
// `SetWindowParams` (WM_COPYDATA's wParam always is), and WM_COPYDATA's data
// travels with it. A process takes from its peers only the messages it
// named with `AcceptFromPeers`, and only for a window of its own; a frame
// with more than kMaxPayload bytes of data, or one that is malformed, closes
// the channel.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "w32/base.h"

namespace w32 {

// WAIT_OBJECT_0 once the program has reported itself idle; WAIT_TIMEOUT
// after `milliseconds` on the layer's clock; WAIT_FAILED for a handle that
// names no started process, a process that ended, or a peer that is not it.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

namespace ipc {

constexpr std::size_t kMaxPayload = 1024;
constexpr DWORD kSendTimeoutMs = 10000;

// Starts listening; false when the runtime folder or the socket cannot be
// made. The idle report goes out when a thread owning a top-level window
// first waits for messages with nothing to do.
bool ServeWindows();
// Messages (posted or sent) that peers may deliver to this process's windows.
void AcceptFromPeers(std::initializer_list<UINT> messages);
// Marks the parameters of `message` that carry window handles.
void SetWindowParams(UINT message, bool wParamIsWindow, bool lParamIsWindow);

// The socket path of a process's channel ("" without a runtime folder).
std::string ChannelPath(DWORD processId);

}  // namespace ipc
}  // namespace w32
