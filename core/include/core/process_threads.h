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

#include "w32/base.h"

// Kernel message codes.
constexpr w32::DWORD Get_Image_TimeOut_Message = 1;
constexpr w32::DWORD KERNEL_DRAW_FRAME = 2;
constexpr w32::DWORD KERNEL_EXIT = 6;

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

// How long the re-login waits between attempts (3 s, and 20 s more after a
// busy answer); tests on the manual clock advance past these.
constexpr w32::DWORD RELOGIN_RETRY_MS = 3000;
constexpr w32::DWORD RELOGIN_BUSY_EXTRA_MS = 20000;
