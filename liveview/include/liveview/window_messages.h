// Private window messages of the main window and the sensor toolbar, and the
// one way worker threads hand them over.
//
// Worker threads (receive, decode, display, message dispatch, recorders,
// re-login) never touch a window's controls: they post one of these messages
// and the window's own thread acts on it. State that the threads share stays
// where it is kept (the shared state, the member objects); a message only
// asks for what shows on screen.
#pragma once

#include "w32/base.h"

constexpr w32::UINT kWindowMessageUserBase = 0x0400;  // the platform's WM_USER

// lParam 0: start the alarm sound; 2: stop it. wParam 0.
constexpr w32::UINT WM_POSTALARMAUDIO = kWindowMessageUserBase + 2;
// wParam: string-table id of a message box text; lParam 0.
constexpr w32::UINT WM_SHOWMESSAGEID = kWindowMessageUserBase + 6;
// A click on the picture while the hot point is on (position in the shared state).
constexpr w32::UINT WM_PTZHOTPOINTCLICK = kWindowMessageUserBase + 10;
// Leave PTZ control: the recorder becomes the current unit again.
constexpr w32::UINT WM_PTZCONTROLRESET = kWindowMessageUserBase + 11;
constexpr w32::UINT WM_LIFETIMEEXPIRED = kWindowMessageUserBase + 12;
// Repaint the information box (recorder clock); both parameters 0.
constexpr w32::UINT WM_UPDATETIMETEXT = kWindowMessageUserBase + 19;
// The re-login thread's status: code in lParam, seconds in wParam for code 0.
constexpr w32::UINT WM_SHOWSTATUS = kWindowMessageUserBase + 27;
// To the sensor toolbar: wParam the sensor-state byte; lParam 0.
constexpr w32::UINT WM_SENSORSTATE = kWindowMessageUserBase + 32;

// Messages of the live picture's threads to the main window:
// the frame size class changed (wParam the new class 0-5, lParam 0): the
// window refreshes its control buttons, re-lays the channel bar (626M
// family) and applies the skin of that class. b_SizeClass, b_AppliedSizeClass
// and w_LayoutIndex are already set when it arrives.
constexpr w32::UINT WM_SIZECLASSCHANGED = kWindowMessageUserBase + 60;
// The stream reports a new channel (wParam the channel, lParam 0): the window
// shows that channel's button pressed and refreshes its control buttons. The
// setting "Selected Channel" and the current unit are already set.
constexpr w32::UINT WM_CHANNELCHANGED = kWindowMessageUserBase + 61;
// The R.E.T.R. state changed (wParam the new state byte, lParam the state
// held before): the window switches the image and caption of its R.E.T.R.
// button.
constexpr w32::UINT WM_RETRSTATECHANGED = kWindowMessageUserBase + 62;
// Full screen was entered and the frame drawing has begun scaling to the
// work area (both parameters 0): the window sets its region and position
// and hides its title-bar, channel, panel, power and model buttons.
constexpr w32::UINT WM_APPLYFULLSCREEN = kWindowMessageUserBase + 63;

// The re-login thread has logged in again and rebuilt the unit list (both
// parameters 0): the window refreshes its control buttons, re-lays itself
// and repaints.
constexpr w32::UINT WM_RELOGINDONE = kWindowMessageUserBase + 64;
// A worker thread asks for a button image (wParam the control id, lParam
// the image index).
constexpr w32::UINT WM_BUTTONIMAGE = kWindowMessageUserBase + 65;
// The window's start stopped early (both parameters 0): it says so.
constexpr w32::UINT WM_STARTFAILED = kWindowMessageUserBase + 66;
// A channel request failed (wParam the string id of the text, lParam 0):
// the window says so in a box and tells the channel bar when it is closed.
constexpr w32::UINT WM_CHANNELREQUESTFAILED = kWindowMessageUserBase + 67;
// A local recording has ended (wParam 0 the manual recorder, 1 the alarm
// recorder; lParam 1 when a write to its file failed): the window says so
// in its status bar and shows the record button as the manual recorder
// stands, so that a recording that stopped by itself reads idle.
constexpr w32::UINT WM_RECORDINGENDED = kWindowMessageUserBase + 70;
// The alarm recorder was told to exit (both parameters 0): the window
// empties its alarm text.
constexpr w32::UINT WM_CLEARALARMTEXT = kWindowMessageUserBase + 71;
// An alarm recording's entry is not in the alarm list (wParam the list's
// result, kAlarmDbNotWritten or kAlarmDbUnreadable; lParam 0): the window
// says so in its status bar.
constexpr w32::UINT WM_ALARMLISTFAILED = kWindowMessageUserBase + 72;
// An alarm is not recorded, as its file could not be created (both
// parameters 0): the window says so in its status bar.
constexpr w32::UINT WM_ALARMNOTRECORDED = kWindowMessageUserBase + 73;

// Posts a message to a window without waiting for it to be handled; FALSE
// when no window takes it. Callable from any thread.
w32::BOOL PostWindowMessage(w32::HWND hwnd, w32::UINT message, w32::WPARAM wParam,
                            w32::LPARAM lParam);

// Where posted messages go: the window system's PostMessage unless another
// poster is installed (tests of code without windows install a recorder).
// Returns the previous one.
using WindowMessagePoster = w32::BOOL (*)(w32::HWND, w32::UINT, w32::WPARAM, w32::LPARAM);
WindowMessagePoster SetWindowMessagePoster(WindowMessagePoster poster);
