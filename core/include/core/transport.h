// The HTTP command transport: the one path by which a CGI command reaches
// the device and its reply comes back. Every call opens its own connection
// to the device address and web port of the settings, writes one GET request
// (with optional body bytes after the head), reads the reply head and, on
// status 200, the announced body, and closes the connection.
#pragma once

#include "afx/cstring.h"
#include "w32/base.h"

// The status pair: callers zero it; the transport writes only the second
// word, and only when a status other than 200 arrived.
struct CommandStatus {
  w32::DWORD dwReserved;
  w32::DWORD dwHttpStatus;
};

// The PC's own IPv4 address as dotted text: the "Host:" value of every request.
// Start-up and the device search write it, under SessionTextLock(), while
// commands may be on their way on other threads.
extern CString g_strLocalAddress;

// An address or port change left pending by the network settings page; the
// transport applies and clears them on the next reply with status 200. Both
// sides touch them, and the settings' web port, under SessionTextLock().
extern CString g_strNewServerAddress;
extern w32::WORD g_wNewServerPort;
extern w32::BOOL g_fNewAddressPending;
extern w32::BOOL g_fNewPortPending;

// Sends one command and reads its reply.
//   command        the CGI table row (0 login, 13 reboot)
//   request        path and query from CCgiRequest::GetBuffer
//   body           bytes sent after the head, or null (a Content-Length line
//                  is sent exactly when body is given, also for length 0)
//   status         the status pair, or null
//   reply          the reply buffer, or null (then no body is read)
//   replyCapacity  bytes the transport may write into `reply`; a caller that
//                  reads the reply as text zeroes its buffer and passes one
//                  less than its size, so a terminator always remains
//   replyLength    the body's length out, or null
//   sendTimeout, receiveTimeout  whole seconds for each wait
// Returns 1 when the device answered 200 and the whole announced body
// arrived and fitted (bytes that came with the head beyond the announced
// length are kept as far as they fit), and 1 for the reboot command once the
// request is written. Returns 0 otherwise: no server address, a failed
// lookup (after the box "IP Address is wrong."), connect, send or head
// read, a head that does not fit the transport's buffer, a request that does
// not fit, another status (then in `status`), an announced body larger than
// the capacity, or a body cut short (`replyLength` then holds the bytes that
// arrived, and they are in `reply`).
int IxtalSendCommand(w32::BYTE command, w32::LPCSTR request, const void* body,
                     w32::DWORD bodyLength, CommandStatus* status, void* reply,
                     w32::DWORD replyCapacity, w32::LONG* replyLength, w32::WORD sendTimeout,
                     w32::WORD receiveTimeout);
