// The application object: the whole start-up (shared state, buffers,
// settings, trace files, the login dialog until a login succeeds or the
// user gives up, the process and live-view threads, the main window) and
// the release of everything it built.
#pragma once

#include "afx/afxwin.h"

class CVelmoranApp : public CWinApp {
 public:
  // The program's exit status after a start that failed (sockets, the
  // shared state with its "CtrlFile.ini", the buffers, the threads).
  static constexpr int kStartFailedStatus = 1;

  CVelmoranApp();
  ~CVelmoranApp() override;

  // The start-up sequence; FALSE in every case, so no message loop follows.
  w32::BOOL InitInstance() override;
  // Releases what the start built; answers the exit status: 0, or
  // kStartFailedStatus when a step of the start failed.
  int ExitInstance() override;

  int InitLocalAddress();
  int InitKernelObject();
  int InitDisplayScale();
  int AllocateSystemBuffer();
  int FreeSystemBuffer();
  int InitialSemaphore();
  int FreeSemaphore();
  int InitProcessResource();
  int ExitProcessResource();
  int InitLoginResource();
  int ExitLoginResource();
  int LoadLanguageModule();
  // A login without the dialog, to the device the program's arguments name
  // (the first one found by a search of the local network when there are
  // none; "192.168.1.10" when none answers within 7 s), with the login
  // defaults on port 80. 1 with w_LoginResult 30 after a login to a
  // recorder model; 0 otherwise.
  int CommandLineLogin();

  // Runs the main window, made the framework's main window, until it is
  // destroyed (start-up step 18): its close button is the orderly
  // shut-down, the system menu's close ends the process at once.
  void RunMainWindow();

 private:
  bool m_fStartFailed = false;  // a step of InitInstance failed
};

// Makes the program folder (the executable's own) the current folder, as a
// program started from its shortcut runs in its own folder. The program's
// own files are found by their full names there (core/program_folder.h),
// whatever the current folder becomes. 0 when the folder cannot be entered.
int EnterProgramFolder();

// Sockets, then the application's start with the program's arguments (the
// framework's command line, without the program's name); answers the exit code.
int RunVelmoranApp(const char* arguments = "");
