// Shared state of the disc-writing library's sources.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "w32/discapi.h"

namespace discapi::lib {

// A drive as the library knows it.
struct Drive {
  enum KindOf { kReal, kPseudo, kImage } kind = kImage;
  std::string name;
  std::string path;  // real: libburn address; pseudo: the image file
  bool dvd = false;
  std::uint32_t capacityBlocks = 0;
  bool noMedium = false;
  bool closedByConfig = false;
};

// What each handed-out block is, for the leak report of NeroDone.
enum class Kind { kMemory, kItem, kTrack, kDevice, kStamp };

struct Device {
  Drive drive;
  void* grabbed = nullptr;  // a real drive's libburn drive list while open
};

// The session an import came from: a burn appends behind it.
struct Stamp {
  std::string path;  // pseudo-drive image file or real drive address
  bool real = false;
  std::uint32_t sessionStart = 0;  // block of the imported session
};

struct State {
  // Objects still handed out when the library is unloaded go with it.
  ~State();

  std::recursive_mutex lock;
  bool initialized = false;
  bool librariesUp = false;
  bool burnUp = false;
  bool isoUp = false;
  Settings settings{};
  std::vector<Drive> drives;
  std::map<void*, Kind> live;
  std::string errorLog;
  // Writes libburn took, and its writer threads that said they ended (see
  // kWriterEndedCode): every writer has ended once the counts are equal.
  unsigned writesTaken = 0;
  unsigned writersEnded = 0;
  // What burns whose writer was left to end on its own (see RunBurn) hand
  // back once every writer has ended: each frees one burn's objects.
  std::vector<std::function<void()>> leftToWriters;
};

// The message libburn's writer thread leaves as its last act on the drive,
// the burn's options and its disc: after it the thread only leaves libburn's
// list of workers. The drive reads idle before that, as soon as the data is
// written, while the thread still goes on.
constexpr int kWriterEndedCode = 0x00020178;

State& S();
// Frees one object the library handed out, whatever became of its owner.
void ReleaseLiveObject(void* p, Kind kind);
void* Track(void* p, Kind kind);
bool Untrack(void* p);
void LogLine(const std::string& line);
void DrainMessages();
char* NewText(const std::string& s);
void ScanDrives();
bool PseudoClosed(const Drive& d);
bool PseudoBlank(const Drive& d);
std::uint32_t PseudoNextBlock(const Drive& d);

}  // namespace discapi::lib
