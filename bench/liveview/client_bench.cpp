// What the user pays for the live picture: the real `nvr-client` process,
// showing its windows through the X11 presenter on a private Xvfb server,
// logged in (the password typed by XTEST) to a `dvr-emulator` process that
// streams 30 frames per second. Between the two sits a relay of this
// program's own, which passes every connection on unchanged and keeps the
// JPEG images of the live stream; the X server's RECORD extension reports
// each picture the client puts on the screen.
//
// After a warm-up, over the measured seconds (the benchmark's argument),
// the counters are: the frames sent and shown per second and their share,
// the client's CPU time per shown frame (the kernel's CPU clock of the whole
// process, every thread), its peak resident size, and the CPU time of
// libjpeg-turbo decoding the same frames alone (as the client decodes them:
// blue-green-red rows, bottom-up) measured in the same run, with the ratio
// of the two. Per-thread CPU times of the client go to standard error.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/extensions/shmproto.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/platform/present/xvfb_server.h"

#ifndef NVR_CLIENT_FOLDER
#error "NVR_CLIENT_FOLDER names the client's program folder"
#endif
#ifndef NVR_EMULATOR_PROGRAM
#error "NVR_EMULATOR_PROGRAM names the emulator program"
#endif

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---------------------------------------------------------------------------
// Processes

// A started program, ended (SIGTERM, then SIGKILL) when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& folder,
        const std::vector<std::string>& env, const std::string& log) {
    std::vector<std::string> argStore = args, envStore = env;
    std::vector<char*> argv, envp;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = fork();
    if (pid_ == 0) {
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    if (out >= 0) close(out);
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool Alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (!Alive()) return;
      Pause(100);
    }
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// CPU time of a whole process (every thread, ended ones included), from the
// kernel's per-process CPU clock; -1 when it cannot be read.
double ProcessCpuSeconds(pid_t pid) {
  clockid_t id;
  timespec t{};
  if (clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &t) != 0) return -1;
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Per thread of a process: CPU time in nanoseconds and the times it was
// switched out (its wake-ups: it blocked and ran again), from
// /proc/<pid>/task/*/schedstat and status.
struct ThreadTimes {
  unsigned long long cpuNs = 0;
  unsigned long long switches = 0;
};
std::map<int, ThreadTimes> Threads(pid_t pid) {
  std::map<int, ThreadTimes> out;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(folder.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = folder + "/" + e->d_name;
    std::istringstream s(ReadFile(task + "/schedstat"));
    ThreadTimes t;
    if (!(s >> t.cpuNs)) continue;
    std::istringstream status(ReadFile(task + "/status"));
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) t.switches = std::stoull(line.substr(24));
    out[std::atoi(e->d_name)] = t;
  }
  closedir(d);
  return out;
}

// User and system CPU seconds of a process (/proc/<pid>/stat, in clock ticks).
std::pair<double, double> UserSystemSeconds(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return {0, 0};
  std::istringstream s(stat.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int i = 3; i <= 15 && s >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  const double tick = double(sysconf(_SC_CLK_TCK));
  return {double(user) / tick, double(system) / tick};
}

long PeakRssKb(pid_t pid) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// ---------------------------------------------------------------------------
// JPEG images found in the stream

// Collects the JPEG images of a byte stream: each starts FF D8 FF DB and
// ends with the EOI marker after its entropy-coded data; what lies between
// images (the device's frame headers) is passed over.
class JpegTap {
 public:
  void Feed(const unsigned char* p, size_t n) {
    std::lock_guard lock(mutex_);
    buffer_.insert(buffer_.end(), p, p + n);
    for (;;) {
      const size_t end = FindImage();
      if (end == 0) break;
      ++images_;
      if (keep_) {
        kept_.emplace_back(buffer_.begin(), buffer_.begin() + end);
        if (kept_.size() > kKeepMax) kept_.pop_front();
      }
      buffer_.erase(buffer_.begin(), buffer_.begin() + end);
    }
  }
  std::uint64_t Images() {
    std::lock_guard lock(mutex_);
    return images_;
  }
  void Keep(bool on) {
    std::lock_guard lock(mutex_);
    keep_ = on;
  }
  std::vector<std::vector<unsigned char>> Kept() {
    std::lock_guard lock(mutex_);
    return {kept_.begin(), kept_.end()};
  }

 private:
  static constexpr size_t kKeepMax = 1200;

  // Drops bytes before the first image start; answers the length of a
  // whole image at the front, else 0 (more bytes needed).
  size_t FindImage() {
    for (;;) {
      size_t s = 0;
      while (s + 4 <= buffer_.size() && !(buffer_[s] == 0xFF && buffer_[s + 1] == 0xD8 &&
                                          buffer_[s + 2] == 0xFF && buffer_[s + 3] == 0xDB))
        ++s;
      if (s + 4 > buffer_.size()) {
        // Keep a possible start that is not whole yet.
        const size_t keep = std::min<size_t>(3, buffer_.size());
        buffer_.erase(buffer_.begin(), buffer_.end() - keep);
        return 0;
      }
      buffer_.erase(buffer_.begin(), buffer_.begin() + s);
      const long end = ImageEnd();
      if (end > 0) return size_t(end);
      if (end == 0) return 0;
      buffer_.erase(buffer_.begin());  // not an image after all
    }
  }
  // The image's length when whole, 0 when more bytes are needed, -1 when
  // the bytes are no JPEG image.
  long ImageEnd() const {
    size_t p = 2;
    const size_t n = buffer_.size();
    for (;;) {
      if (p + 4 > n) return 0;
      if (buffer_[p] != 0xFF) return -1;
      const unsigned marker = buffer_[p + 1];
      const size_t length = (size_t(buffer_[p + 2]) << 8) | buffer_[p + 3];
      if (length < 2) return -1;
      p += 2 + length;
      if (marker != 0xDA) continue;
      // Entropy-coded data: FF 00 and the restart markers belong to it.
      for (;; ++p) {
        if (p + 2 > n) return 0;
        if (buffer_[p] != 0xFF) continue;
        const unsigned next = buffer_[p + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) continue;
        if (next == 0xD9) return long(p + 2);
        break;  // another marker (a further scan)
      }
    }
  }

  std::mutex mutex_;
  std::vector<unsigned char> buffer_;
  std::deque<std::vector<unsigned char>> kept_;
  std::uint64_t images_ = 0;
  bool keep_ = false;
};

// ---------------------------------------------------------------------------
// The relay between client and emulator

// Listens on a loopback port below 10000 (the login dialog's port field
// holds four digits) and passes each connection on to the emulator
// unchanged; the device's side of a live-stream connection also goes
// through the tap.
class Relay {
 public:
  Relay(int devicePort, JpegTap* tap) : devicePort_(devicePort), tap_(tap) {
    std::mt19937 random(static_cast<unsigned>(getpid() ^ time(nullptr)));
    for (int attempt = 0; attempt < 200 && port_ == 0; ++attempt) {
      const int port = 2000 + int(random() % 8000);
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const int one = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 16) == 0) {
        listen_ = fd;
        port_ = port;
      } else {
        close(fd);
      }
    }
    if (port_) accepter_ = std::thread([this] { Accept(); });
  }
  ~Relay() {
    stopping_ = true;
    if (listen_ >= 0) shutdown(listen_, SHUT_RDWR);
    if (accepter_.joinable()) accepter_.join();
    if (listen_ >= 0) close(listen_);
    for (auto& t : pumps_) t.join();
  }
  int Port() const { return port_; }

 private:
  void Accept() {
    for (;;) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 200) < 0 || stopping_) return;
      if (!(p.revents & POLLIN)) continue;
      const int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (stopping_) return;
        continue;
      }
      const int device = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(devicePort_));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(device, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(device);
        close(client);
        continue;
      }
      const int one = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      setsockopt(device, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      pumps_.emplace_back([this, client, device] { Pump(client, device); });
    }
  }
  static bool WriteAll(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
      if (w <= 0) {
        if (w < 0 && errno == EINTR) continue;
        return false;
      }
      p += w;
      n -= size_t(w);
    }
    return true;
  }
  void Pump(int client, int device) {
    bool stream = false, first = true;
    std::vector<unsigned char> buf(1 << 16);
    while (!stopping_) {
      pollfd p[2] = {{client, POLLIN, 0}, {device, POLLIN, 0}};
      if (poll(p, 2, 200) < 0 && errno != EINTR) break;
      bool done = false;
      for (int i = 0; i < 2 && !done; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = recv(p[i].fd, buf.data(), buf.size(), 0);
        if (n <= 0) {
          done = true;
          break;
        }
        if (i == 0 && first) {
          stream = std::string(reinterpret_cast<char*>(buf.data()), size_t(n))
                       .rfind("GET /Getvideo.cgi", 0) == 0;
          first = false;
        }
        if (i == 1 && stream) tap_->Feed(buf.data(), size_t(n));
        if (!WriteAll(i == 0 ? device : client, buf.data(), size_t(n))) done = true;
      }
      if (done) break;
    }
    close(client);
    close(device);
  }

  int devicePort_;
  JpegTap* tap_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accepter_;
  std::vector<std::thread> pumps_;  // only the accepting thread adds, before the join
};

// ---------------------------------------------------------------------------
// The X server side: pictures put on the screen, and the typed password

// Counts the image puts (MIT-SHM and core) of at least a given size that
// reach the X server, through the RECORD extension on a connection of its own.
class PutCounter {
 public:
  PutCounter(const std::string& display, int minWidth, int minHeight)
      : minWidth_(minWidth), minHeight_(minHeight) {
    control_ = XOpenDisplay(display.c_str());
    data_ = XOpenDisplay(display.c_str());
    if (!control_ || !data_) return;
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(control_, &major, &minor)) return;
    int event = 0, error = 0;
    XQueryExtension(control_, "MIT-SHM", &shmMajor_, &event, &error);
    XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
    ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_PutImage;
    int count = 1;
    if (shmMajor_ > 0) {
      ranges[1]->ext_requests.ext_major.first = ranges[1]->ext_requests.ext_major.last =
          static_cast<unsigned char>(shmMajor_);
      ranges[1]->ext_requests.ext_minor.first = ranges[1]->ext_requests.ext_minor.last =
          X_ShmPutImage;
      count = 2;
    }
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, ranges, count);
    XFree(ranges[0]);
    XFree(ranges[1]);
    XSync(control_, False);
    if (!context_) return;
    thread_ = std::thread([this] {
      XRecordEnableContext(data_, context_, &PutCounter::OnData, reinterpret_cast<XPointer>(this));
    });
    ok_ = true;
  }
  ~PutCounter() {
    if (ok_) {
      XRecordDisableContext(control_, context_);
      XSync(control_, False);
      thread_.join();
      XRecordFreeContext(control_, context_);
    }
    if (data_) XCloseDisplay(data_);
    if (control_) XCloseDisplay(control_);
  }
  bool ok() const { return ok_; }
  std::uint64_t Puts() const { return puts_.load(); }

 private:
  static void OnData(XPointer self, XRecordInterceptData* d) {
    auto* me = reinterpret_cast<PutCounter*>(self);
    if (d->category == XRecordFromClient && d->data && d->data_len >= 6) me->Request(d->data);
    XRecordFreeData(d);
  }
  void Request(const unsigned char* r) {
    auto u16 = [](const unsigned char* p) {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return int(v);
    };
    int width = 0, height = 0;
    if (r[0] == X_PutImage) {
      // A big request carries a 32-bit length after the 16-bit zero.
      const int shift = u16(r + 2) == 0 ? 4 : 0;
      width = u16(r + 12 + shift);
      height = u16(r + 14 + shift);
    } else if (shmMajor_ > 0 && r[0] == shmMajor_ && r[1] == X_ShmPutImage) {
      width = u16(r + 20);   // srcWidth
      height = u16(r + 22);  // srcHeight
    }
    if (width >= minWidth_ && height >= minHeight_) ++puts_;
  }

  Display* control_ = nullptr;
  Display* data_ = nullptr;
  XRecordContext context_ = 0;
  int shmMajor_ = 0;
  int minWidth_, minHeight_;
  std::atomic<std::uint64_t> puts_{0};
  std::thread thread_;
  bool ok_ = false;
};

// The first viewable top-level window of the screen; 0 when none.
Window ViewableTopLevel(Display* dpy, XWindowAttributes* out) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable && a.width > 100 &&
        a.height > 100) {
      found = children[i];
      *out = a;
    }
  }
  if (children) XFree(children);
  return found;
}

void Key(Display* dpy, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  XFlush(dpy);
  Pause(60);
}

// Types the password into the login dialog as a user would: the pointer
// over the dialog, Tab to the password field, "admin", Enter.
bool LogIn(const std::string& display, int timeoutMs) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  XWindowAttributes a{};
  Window dialog = 0;
  while (!(dialog = ViewableTopLevel(dpy, &a)) && Clock::now() < until) Pause(100);
  if (dialog) {
    Pause(1000);  // the dialog settles (focus, first paint)
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), a.x + a.width / 2, a.y + a.height / 2,
                         CurrentTime);
    XFlush(dpy);
    Pause(200);
    Key(dpy, XK_Tab);
    for (KeySym k : {XK_a, XK_d, XK_m, XK_i, XK_n}) Key(dpy, k);
    Key(dpy, XK_Return);
  }
  XCloseDisplay(dpy);
  return dialog != 0;
}

// ---------------------------------------------------------------------------
// Decoding alone

// CPU seconds of this thread.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Decodes every frame as the client's decode thread does (blue-green-red
// rows, bottom-up, the library's handle kept), `passes` times over; CPU
// milliseconds per frame, -1 when a frame does not decode.
double DecodeOnlyMsPerFrame(const std::vector<std::vector<unsigned char>>& frames, int passes) {
  if (frames.empty()) return -1;
  tjhandle tj = tjInitDecompress();
  std::vector<unsigned char> out(0x180000);
  long decoded = 0;
  bool failed = false;
  const double from = ThreadCpuSeconds();
  for (int pass = 0; pass < passes; ++pass) {
    for (const auto& f : frames) {
      int w = 0, h = 0, sub = 0, cs = 0;
      auto* src = const_cast<unsigned char*>(f.data());
      if (tjDecompressHeader3(tj, src, static_cast<unsigned long>(f.size()), &w, &h, &sub, &cs) !=
              0 ||
          size_t(w) * h * 3 > out.size() ||
          tjDecompress2(tj, src, static_cast<unsigned long>(f.size()), out.data(), w, w * 3, h,
                        TJPF_BGR, TJFLAG_BOTTOMUP) != 0) {
        failed = true;
        continue;
      }
      benchmark::DoNotOptimize(out.data());
      ++decoded;
    }
  }
  const double seconds = ThreadCpuSeconds() - from;
  tjDestroy(tj);
  return failed || decoded == 0 ? -1 : seconds * 1000.0 / double(decoded);
}

// ---------------------------------------------------------------------------
// One run

struct Stream {
  const char* model;
  bool pal;
  int shownWidth, shownHeight;  // the picture as drawn (line doubled where it is)
};

// A private copy of the program folder: the program itself (it finds its
// folder through its own path) and links to its key file, skin and sound,
// with a Setting.ini of its own that points at the relay.
// The client's home (registry, runtime folder) and the logs lie beside it.
struct ProgramFolder {
  fs::path root;
  fs::path folder;
  ProgramFolder() {
    char pattern[] = "/tmp/nvr-client-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    root = pattern;
    folder = root / "nvr-client";
    std::error_code error;
    fs::create_directories(folder, error);
    fs::create_directories(root / "home", error);
    fs::create_directories(root / "run", error);
    chmod((root / "run").c_str(), 0700);
    // NVR_BENCH_CLIENT_FOLDER measures another build's program folder
    // (before and after comparisons in one sitting).
    const char* other = std::getenv("NVR_BENCH_CLIENT_FOLDER");
    for (const auto& entry : fs::directory_iterator(other ? other : NVR_CLIENT_FOLDER, error)) {
      const std::string name = entry.path().filename();
      if (name == "Setting.ini" || name == "trace.log" || name == "DebugTrace.log") continue;
      if (name == "nvr-client")
        fs::copy_file(entry.path(), folder / name, error);
      else
        fs::create_symlink(entry.path(), folder / name, error);
    }
  }
  ~ProgramFolder() {
    std::error_code ignored;
    // A profile needs the program it was taken of.
    if (std::getenv("NVR_BENCH_PERF") || std::getenv("NVR_BENCH_CALLGRIND"))
      std::fprintf(stderr, "kept %s\n", root.c_str());
    else if (!root.empty())
      fs::remove_all(root, ignored);
  }
  void WriteSettings(int port) const {
    std::ofstream ini(folder / "Setting.ini", std::ios::binary);
    ini << "[Tolvane]\r\nServer Name=127.0.0.1\r\nServerPort=" << port
        << "\r\nUsername=admin\r\nImage Resolution=0\r\n";
  }
  std::string Log(const char* name) const { return (root / name).string(); }
};

int EmulatorPort(const std::string& log, int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < until) {
    const std::string text = ReadFile(log);
    const size_t at = text.find("listening on ");
    if (at != std::string::npos) {
      const size_t colon = text.find(':', at);
      const size_t eol = text.find('\n', at);
      if (colon != std::string::npos && eol != std::string::npos && colon < eol)
        return std::atoi(text.substr(colon + 1, eol - colon - 1).c_str());
    }
    Pause(50);
  }
  return 0;
}

constexpr int kWarmUpSeconds = 5;
constexpr int kDecodePasses = 3;

void BM_ClientProcess(benchmark::State& state, Stream stream) {
  const int seconds = static_cast<int>(state.range(0));
  XInitThreads();
  XvfbServer server({}, 1024, 768);
  if (!server.Running()) return state.SkipWithError(("no Xvfb: " + server.Error()).c_str());

  ProgramFolder program;
  if (program.root.empty() || !fs::exists(program.folder / "nvr-client"))
    return state.SkipWithError("no program folder");
  const std::string emulatorLog = program.Log("emulator.log");
  std::vector<std::string> emuArgs = {
      NVR_EMULATOR_PROGRAM, "--model", stream.model, "--fps", "30", "--port", "0"};
  if (stream.pal) emuArgs.push_back("--pal");
  Child emulator(emuArgs, "", {"PATH=/usr/bin:/bin"}, emulatorLog);
  const int devicePort = EmulatorPort(emulatorLog, 10000);
  if (!devicePort) return state.SkipWithError("the emulator did not start");

  JpegTap tap;
  Relay relay(devicePort, &tap);
  if (!relay.Port()) return state.SkipWithError("no free port for the relay");
  program.WriteSettings(relay.Port());

  PutCounter puts(server.Display(), stream.shownWidth, stream.shownHeight);
  if (!puts.ok()) return state.SkipWithError("the X server has no RECORD extension");

  const std::string home = (program.root / "home").string();
  // NVR_BENCH_CALLGRIND=<file>: the client runs under callgrind, which
  // counts instructions over the measured seconds only (before and after
  // comparisons that the machine's load does not disturb).
  const char* callgrind = std::getenv("NVR_BENCH_CALLGRIND");
  std::vector<std::string> command;
  if (callgrind)
    command = {"/usr/bin/valgrind", "--tool=callgrind", "--instr-atstart=no",
               std::string("--callgrind-out-file=") + callgrind};
  command.push_back((program.folder / "nvr-client").string());
  Child client(
      command, program.folder.string(),
      {"DISPLAY=" + server.Display(), "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
       "XDG_RUNTIME_DIR=" + (program.root / "run").string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
      program.Log("client.log"));
  if (!LogIn(server.Display(), callgrind ? 120000 : 20000))
    return state.SkipWithError("the login dialog did not show");

  // The picture runs: frames reach the screen.
  const auto until = Clock::now() + std::chrono::seconds(callgrind ? 180 : 30);
  while (puts.Puts() < 10 && Clock::now() < until && client.Alive()) Pause(100);
  if (puts.Puts() < 10) {
    std::fprintf(stderr, "%s\n", ReadFile(program.Log("client.log")).c_str());
    return state.SkipWithError("no picture reached the screen");
  }
  Pause(kWarmUpSeconds * 1000);

  double sentFps = 0, shownFps = 0, cpuMsPerFrame = 0;
  std::uint64_t shown = 0, sent = 0;
  std::map<int, ThreadTimes> threadsFrom, threadsTo;
  std::pair<double, double> userSystemFrom, userSystemTo;
  // NVR_BENCH_PERF=<file>: a perf profile of the client over the measured
  // seconds (for finding where the time goes; it costs time itself).
  std::unique_ptr<Child> profiler;
  if (const char* out = std::getenv("NVR_BENCH_PERF")) {
    // NVR_BENCH_PERF_ARGS replaces the sampling options (default: call
    // graphs from the stack, 499 samples per second).
    std::vector<std::string> args = {"/usr/bin/perf", "record", "-o", out};
    std::istringstream extra(std::getenv("NVR_BENCH_PERF_ARGS")
                                 ? std::getenv("NVR_BENCH_PERF_ARGS")
                                 : "--call-graph dwarf,32768 -F 499");
    for (std::string a; extra >> a;) args.push_back(a);
    args.insert(args.end(), {"-p", std::to_string(client.pid())});
    profiler = std::make_unique<Child>(args, "", std::vector<std::string>{"PATH=/usr/bin:/bin"},
                                       program.Log("perf.log"));
    Pause(500);
  }
  auto callgrindControl = [&](const char* what) {
    if (!callgrind) return;
    Child control({"/usr/bin/callgrind_control", what, std::to_string(client.pid())}, "",
                  {"PATH=/usr/bin:/bin"}, program.Log("callgrind_control.log"));
    for (int i = 0; i < 300 && control.Alive(); ++i) Pause(100);
  };
  callgrindControl("--instr=on");
  for (auto _ : state) {
    tap.Keep(true);
    threadsFrom = Threads(client.pid());
    userSystemFrom = UserSystemSeconds(client.pid());
    const std::uint64_t putsFrom = puts.Puts(), sentFrom = tap.Images();
    const double cpuFrom = ProcessCpuSeconds(client.pid());
    const auto start = Clock::now();
    Pause(seconds * 1000);
    const double cpuTo = ProcessCpuSeconds(client.pid());
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    shown = puts.Puts() - putsFrom;
    sent = tap.Images() - sentFrom;
    threadsTo = Threads(client.pid());
    userSystemTo = UserSystemSeconds(client.pid());
    tap.Keep(false);
    callgrindControl("--instr=off");
    sentFps = double(sent) / wall;
    shownFps = double(shown) / wall;
    cpuMsPerFrame = shown > 0 ? (cpuTo - cpuFrom) * 1000.0 / double(shown) : 0;
    state.SetIterationTime(wall);
  }
  if (profiler) {
    kill(profiler->pid(), SIGINT);
    for (int i = 0; i < 100 && profiler->Alive(); ++i) Pause(100);
  }
  const long peakRss = PeakRssKb(client.pid());
  callgrindControl("--dump");
  client.Stop();
  emulator.Stop();

  const double decodeMs = DecodeOnlyMsPerFrame(tap.Kept(), kDecodePasses);
  state.counters["sent_fps"] = sentFps;
  state.counters["shown_fps"] = shownFps;
  state.counters["shown_of_sent"] = sent ? double(shown) / double(sent) : 0;
  state.counters["client_cpu_ms_per_frame"] = cpuMsPerFrame;
  state.counters["decode_only_ms_per_frame"] = decodeMs;
  state.counters["ratio"] = decodeMs > 0 ? cpuMsPerFrame / decodeMs : 0;
  state.counters["peak_rss_kb"] = double(peakRss);

  // Where the client's time went, thread by thread: CPU ms and wake-ups
  // (times it blocked) per shown frame.
  const double perFrame = shown ? 1.0 / double(shown) : 0;
  std::fprintf(stderr,
               "%s%s: client CPU ms per shown frame: user %.3f, system %.3f; "
               "threads (CPU ms/wake-ups per frame):",
               stream.model, stream.pal ? " PAL" : "",
               (userSystemTo.first - userSystemFrom.first) * 1000.0 * perFrame,
               (userSystemTo.second - userSystemFrom.second) * 1000.0 * perFrame);
  std::vector<std::pair<double, double>> perThread;
  double wakeUps = 0;
  for (const auto& [tid, t] : threadsTo) {
    auto it = threadsFrom.find(tid);
    const ThreadTimes from = it == threadsFrom.end() ? ThreadTimes{} : it->second;
    const double ms = double(t.cpuNs - from.cpuNs) / 1e6 * perFrame;
    const double wakes = double(t.switches - from.switches) * perFrame;
    wakeUps += wakes;
    if (ms >= 0.005) perThread.emplace_back(ms, wakes);
  }
  std::sort(perThread.rbegin(), perThread.rend());
  for (const auto& [ms, wakes] : perThread) std::fprintf(stderr, " %.3f/%.1f", ms, wakes);
  std::fprintf(stderr, "\n");
  state.counters["wake_ups_per_frame"] = wakeUps;
}

}  // namespace

// The streams measured: the 652M's 704 x 240 (NTSC) and 704 x 288 (PAL)
// fields drawn line doubled, the 626M's 640 x 228 likewise, and the 830T's
// 640 x 480 drawn as it is.
BENCHMARK_CAPTURE(BM_ClientProcess, 652M_ntsc_704x240, Stream{"652M", false, 704, 480})
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ClientProcess, 652M_pal_704x288, Stream{"652M", true, 704, 576})
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ClientProcess, 626M_640x228, Stream{"626M", false, 640, 456})
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ClientProcess, 830T_640x480, Stream{"830T", false, 640, 480})
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
