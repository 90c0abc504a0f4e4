// libburn's writer thread, watched through its calls as the test program
// sees them (the test program exports libburn's names, so the disc library
// and libburn itself call the ones of writer_watch.cpp, which pass each call
// on to libburn). The drive reads idle before the writer has let go of it
// and of the burn's options: while the watch is on, a writer that frees the
// options after the drive went idle is parked there. The burning thread's
// next call of libburn lets it go on, unless the writer is held: then only
// LetGo does (a writer that never ends, as far as the burn can tell). Every
// call of the burning thread that uses what a parked writer still holds is
// recorded.
#pragma once

#include <string>
#include <vector>

namespace writer_watch {

// Starts (true) or ends the watch; its end lets a parked writer go on. The
// burning thread is the one that makes the next burn's options.
void Watch(bool on);
// A parked writer goes on only at LetGo (or at the watch's end).
void Hold();
// The burning thread sees the drive busy until LetGo (or the watch's end):
// a drive that does not stop, also when its write is cancelled.
void StayBusy();
// Waits (real time, bounded as a guard against a hang) until a writer is
// parked; false when none was.
bool WaitUntilParked();
void LetGo();
// The calls the burning thread made while the writer was parked.
std::vector<std::string> Uses();

}  // namespace writer_watch
