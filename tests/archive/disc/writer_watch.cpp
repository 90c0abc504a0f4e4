// libburn's writer thread watched through the names of libburn that the
// test program exports (see writer_watch.h).
#include "writer_watch.h"

#include <dlfcn.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace writer_watch {
namespace {

std::mutex lock;
std::condition_variable changed;
bool watching = false;
bool hold = false;              // a parked writer waits for LetGo
bool stayBusy = false;          // the burning thread sees the drive busy
std::thread::id burner;         // the thread that asked for the write
void* drive = nullptr;          // the drive of its options
bool parked = false;            // the writer waits at its free
bool released = false;          // it may go on
std::vector<std::string> uses;  // calls made while the writer was parked

template <class Fn>
Fn Real(const char* name) {
  // Looked up at each call: the disc library, and libburn with it, is loaded
  // afresh by each test.
  void* lib = ::dlopen("libburn.so.4", RTLD_NOW | RTLD_NOLOAD);
  void* fn = lib ? ::dlsym(lib, name) : nullptr;
  if (lib) ::dlclose(lib);
  if (!fn) std::abort();
  return reinterpret_cast<Fn>(fn);
}

bool Burner() { return watching && std::this_thread::get_id() == burner; }

// A call of the burning thread: it lets a parked writer go on (unless it is
// held), and is recorded if it uses what the writer still holds.
void BurnerCall(const char* name, bool usesWhatTheWriterHolds) {
  std::lock_guard<std::mutex> g(lock);
  if (!Burner() || !parked) return;
  if (usesWhatTheWriterHolds) uses.push_back(name);
  if (hold) return;
  released = true;
  changed.notify_all();
}

}  // namespace

void Watch(bool on) {
  std::lock_guard<std::mutex> g(lock);
  watching = on;
  hold = stayBusy = false;
  burner = {};
  drive = nullptr;
  if (on) uses.clear();
  released = true;  // a writer still parked when the watch ends goes on
  changed.notify_all();
}

void Hold() {
  std::lock_guard<std::mutex> g(lock);
  hold = true;
}

void StayBusy() {
  std::lock_guard<std::mutex> g(lock);
  stayBusy = true;
}

bool WaitUntilParked() {
  std::unique_lock<std::mutex> g(lock);
  return changed.wait_for(g, std::chrono::minutes(2), [] { return parked; });
}

void LetGo() {
  std::lock_guard<std::mutex> g(lock);
  hold = stayBusy = false;
  released = true;
  changed.notify_all();
}

std::vector<std::string> Uses() {
  std::lock_guard<std::mutex> g(lock);
  return uses;
}

}  // namespace writer_watch

using namespace writer_watch;

extern "C" {
void* burn_write_opts_new(void* d) {
  {
    std::lock_guard<std::mutex> g(lock);
    if (watching && burner == std::thread::id()) burner = std::this_thread::get_id();
    if (Burner()) drive = d;
  }
  return Real<void* (*)(void*)>("burn_write_opts_new")(d);
}
void burn_write_opts_free(void* opts) {
  bool park = false;
  {
    std::lock_guard<std::mutex> g(lock);
    park = watching && std::this_thread::get_id() != burner && drive &&
           Real<int (*)(void*, void*)>("burn_drive_get_status")(drive, nullptr) == 0;
  }
  if (park) {
    std::unique_lock<std::mutex> g(lock);
    parked = true;
    released = false;
    changed.notify_all();
    changed.wait(g, [] { return released; });
    parked = false;
  } else {
    BurnerCall("burn_write_opts_free", true);
  }
  Real<void (*)(void*)>("burn_write_opts_free")(opts);
}
int burn_drive_get_status(void* d, void* progress) {
  const int status = Real<int (*)(void*, void*)>("burn_drive_get_status")(d, progress);
  std::lock_guard<std::mutex> g(lock);
  return status == 0 && Burner() && stayBusy ? 3 : status;  // writing
}
void burn_source_free(void* source) {
  BurnerCall("burn_source_free", true);
  Real<void (*)(void*)>("burn_source_free")(source);
}
int burn_random_access_write(void* d, off_t at, char* data, off_t count, int flag) {
  BurnerCall("burn_random_access_write", true);
  return Real<int (*)(void*, off_t, char*, off_t, int)>("burn_random_access_write")(d, at, data,
                                                                                    count, flag);
}
int burn_msgs_obtain(char* severity, int* code, char* text, int* errnum, char* seen) {
  BurnerCall("burn_msgs_obtain", false);
  return Real<int (*)(char*, int*, char*, int*, char*)>("burn_msgs_obtain")(severity, code, text,
                                                                            errnum, seen);
}
}  // extern "C"
