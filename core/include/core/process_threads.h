// The process threads behind the main window and the kernel mailbox.
//
// The mailbox is one slot: a sender waits for h_KernelMailboxSemaphore,
// writes the code and its two argument words and releases
// h_KernelMessageSemaphore; Process_KernelMessageThread carries the request
// out and frees the slot. Frame drawing (code 2) therefore runs on the
// dispatch thread, one frame at a time.
//
// Process resources (mailbox, process threads, their events) live from
// InitProcessResource to ExitProcessResource; login resources (the live
// view's, connection and recorder threads and their events) from
// InitLoginResource to ExitLoginResource, and are torn down by
// Process_Terminate_Thread on an image time-out and built again by
// Process_Init_Thread after the re-login.
#pragma once

#include <cstddef>

#include "w32/base.h"

// Kernel message codes.
constexpr w32::DWORD Get_Image_TimeOut_Message = 1;
constexpr w32::DWORD KERNEL_DRAW_FRAME = 2;
constexpr w32::DWORD KERNEL_RELOAD_ALARM_SOUND = 4;
constexpr w32::DWORD KERNEL_STOP_ALARM_SOUND = 5;
constexpr w32::DWORD KERNEL_EXIT = 6;
// Arg1 points to the downloaded file's name text (kept valid by the sender).
constexpr w32::DWORD KERNEL_START_PLAYER = 7;

// Posts a message into the mailbox, waiting for the slot without limit.
void PostKernelMessage(w32::DWORD code, w32::DWORD_PTR arg1 = 0, w32::DWORD_PTR arg2 = 0);

int InitProcessResource();
int ExitProcessResource();
int InitLoginResource();
int ExitLoginResource();

// The stop step: waits for the thread up to `ms`, terminates it with exit
// code 31 when it has not ended, closes the handle and clears it. Nothing
// for a handle of 0.
void StopThreadWithin(w32::HANDLE& thread, w32::DWORD ms);

w32::DWORD Process_KernelMessageThread(w32::LPVOID);
w32::DWORD Process_Terminate_Thread(w32::LPVOID);
w32::DWORD Process_Init_Thread(w32::LPVOID);
w32::DWORD Connection_Thread(w32::LPVOID);
// Logs in again until the device accepts, then has the login resources
// built again (argument: the main window, not used).
w32::DWORD ReLoginThread(w32::LPVOID);

// The re-login's waits. A failed attempt waits RELOGIN_RETRY_MS, posts its
// status, waits ReLoginBackOffMs(k) for the k-th failure (0-based), then
// RELOGIN_PAUSE_MS; a busy device first adds RELOGIN_BUSY_EXTRA_MS.
constexpr w32::DWORD RELOGIN_RETRY_MS = 3000;
constexpr w32::DWORD RELOGIN_BUSY_EXTRA_MS = 20000;
constexpr w32::DWORD RELOGIN_PAUSE_MS = 2000;
constexpr w32::DWORD RELOGIN_BACKOFF_DIVISOR = 2000;
// 3000 x (1 + k / 2000) ms, at most 30000.
w32::DWORD ReLoginBackOffMs(unsigned long long failedAttempts);
// How long the re-login waits for the rebuild of the picture threads.
constexpr w32::DWORD RELOGIN_REBUILD_WAIT_MS = 5000;

// Copies a packed 45-byte device-information record (little-endian) into the
// shared state's DeviceInfoRecord, field by field: five 32-bit words, six
// bytes, one byte, two 32-bit words, three 16-bit words, one byte, one
// 16-bit word, one byte. Answers 1.
constexpr std::size_t kPackedDeviceInfoSize = 45;
int UnpackDeviceInfoRecord(const w32::BYTE (&record)[kPackedDeviceInfoSize]);

// A connection probe: 1 when a connection to the settings' server address
// (looked up as the command transport looks it up, nothing stored) and web
// port can be made, 0 when the address is empty, cannot be looked up or the
// connect fails. The connection is closed again at once.
int DectectSocketConnection();

// The player program in the program folder ("VideoPlayer.exe"; the layer
// also finds it without the extension).
constexpr const char* PLAYER_PROGRAM = "VideoPlayer.exe";
// Starts the player on a file: the file's Windows path becomes its Linux
// form, passed as one argument, followed by the words of `extra` (may be
// null). 0 when the program cannot be started or the path is longer than
// the platform takes; null or empty `file` starts it without a file.
int StartPlayerProgram(const char* file, const char* extra, w32::DWORD creationFlags);
