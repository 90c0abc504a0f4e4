// The library's entry points, exported under their C names.
#include <dlfcn.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The libraries' headers expect the fixed-width types declared above.
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "disc_state.h"
#include "w32/discapi.h"

// libburn declares its names in namespace burn for C++; libisofs refers to
// the same C structure of a data source as ::burn_source.
using burn::burn_disc;
using burn::burn_drive;
using burn::burn_drive_info;
using burn::burn_progress;
using burn::burn_session;
using burn::burn_track;
using burn::burn_write_opts;
using namespace burn;

namespace discapi::lib {
namespace {

// Copies at most `max` characters of a text and terminates it.
void CopyText(char* dst, const char* src, std::size_t max) {
  std::size_t n = strnlen(src, max);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

constexpr std::uint32_t kBlock = 2048;

// The track object the library makes: the chain stays the caller's until the
// track is freed (the caller frees it after the burn).
class LibIsoTrack final : public IsoTrack {
 public:
  LibIsoTrack(IsoItem* root, const char* name, std::uint32_t flags)
      : root_(root), name_(name ? name : ""), flags_(flags) {}
  void Destroy() override {
    Untrack(this);
    delete this;
  }
  const char* GetName() override { return name_.c_str(); }
  const IsoItem* GetRoot() override { return root_; }
  std::uint32_t GetFlags() override { return flags_; }
  const char* GetPublisher() override { return ""; }
  int Default5() override { return 0; }
  int Default6() override { return 0; }
  int Default7(void*) override { return 0; }
  int Default8() override { return 0; }
  std::uint32_t* Default9(std::uint32_t* a, std::uint32_t* b) override {
    if (a) *a = 0;
    if (b) *b = 0;
    return a;
  }
  int UseJoliet() override { return (flags_ & kTrackJoliet) != 0; }
  int UseRockRidge() override { return (flags_ & kTrackRockRidge) != 0; }
  int Default12() override { return 0; }
  int Default13(void*) override { return 0; }
  int Default14() override { return 0; }
  int Default15() override { return 0; }
  int Default16() override { return 0; }
  int Default17() override { return 0; }
  int Default18() override { return 0; }
  int Default19() override { return 0; }
  int Default20() override { return 0; }
  const char* GetAbstract() override { return ""; }
  const char* GetBibliographic() override { return ""; }
  const char* GetCopyright() override { return ""; }
  const char* GetDataPreparer() override { return ""; }
  const char* GetApplicationId() override { return ""; }
  const char* GetSystemId() override { return ""; }
  const char* GetVolumeSetId() override { return ""; }
  int Default28() override { return 0; }
  void Default29(std::uint32_t* a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d,
                 std::uint32_t* e, std::uint32_t* f, std::uint32_t* g, std::uint32_t* h) override {
    for (std::uint32_t* p : {a, b, c, d, e, f, g, h})
      if (p) *p = 0;
  }

 private:
  ~LibIsoTrack() = default;
  IsoItem* root_;
  std::string name_;
  std::uint32_t flags_;
};

Device* AsDevice(void* p) {
  auto it = S().live.find(p);
  return it != S().live.end() && it->second == Kind::kDevice ? static_cast<Device*>(p) : nullptr;
}

burn_drive* RealDrive(const Device& dev) {
  return dev.grabbed ? static_cast<burn_drive_info*>(dev.grabbed)[0].drive : nullptr;
}

// Media mask of a real drive's medium from its profile.
uint32_t MaskOfProfile(int profile) {
  switch (profile) {
    case 0x09:
    case 0x0A:
      return kMediaCD;
    case 0x11:
      return kMediaDVDMinusR;
    case 0x13:
    case 0x14:
      return kMediaDVDMinusRW;
    case 0x1A:
      return kMediaDVDPlusRW;
    case 0x1B:
      return kMediaDVDPlusR;
    case 0x12:
      return kMediaDVDRam;
    case 0x2B:
      return kMediaDVDPlusRDL;
    case 0x15:
    case 0x16:
      return kMediaDVDMinusRDL;
    default:
      return kMediaClosed;  // read-only or unknown media take nothing
  }
}

uint32_t TrackCount(burn_drive* drive) {
  burn_disc* disc = burn_drive_get_disc(drive);
  if (!disc) return 0;
  int sessions = 0, total = 0;
  burn_session** list = burn_disc_get_sessions(disc, &sessions);
  for (int i = 0; i < sessions; ++i) {
    int tracks = 0;
    burn_session_get_tracks(list[i], &tracks);
    total += tracks;
  }
  burn_disc_free(disc);
  return uint32_t(total);
}

// A data source reading a real drive's blocks.
int RealOpen(IsoDataSource*) { return 1; }
int RealClose(IsoDataSource*) { return 1; }
int RealRead(IsoDataSource* src, uint32_t lba, uint8_t* buffer) {
  off_t count = 0;
  return burn_read_data(static_cast<burn_drive*>(src->data), off_t(lba) * kBlock,
                        reinterpret_cast<char*>(buffer), kBlock, &count, 2) == 1
             ? 1
             : int(ISO_DATA_SOURCE_FAILURE);
}
void RealFree(IsoDataSource*) {}

IsoItem* NewItem() {
  return static_cast<IsoItem*>(Track(std::calloc(1, sizeof(IsoItem)), Kind::kItem));
}

void SetItemName(IsoItem* item, const std::string& name) {
  if (name.size() < sizeof(item->fileName)) {
    std::memcpy(item->fileName, name.c_str(), name.size() + 1);
  } else {
    item->longFileName = static_cast<char*>(std::malloc(name.size() + 1));
    if (item->longFileName) std::memcpy(item->longFileName, name.c_str(), name.size() + 1);
  }
}

void FreeTree(IsoItem* item) {
  while (item) {
    IsoItem* next = item->next;
    FreeTree(item->subDirFirst);
    std::free(item->longFileName);
    std::free(item->sourceFilePath);
    if (Untrack(item)) std::free(item);
    item = next;
  }
}

// ---- reading the last session ----

// Opens what a drive holds for libisofs and says where its last session
// starts: on an image file the head of the file points at the newest
// session; a real disc's last session starts where libburn says.
int OpenSource(const Device& dev, IsoDataSource** src, uint32_t* start) {
  *start = 0;
  if (dev.drive.kind == Drive::kPseudo)
    return iso_data_source_new_from_file(dev.drive.path.c_str(), src);
  burn_drive* drive = RealDrive(dev);
  int msc1 = 0;
  if (!drive || burn_disc_get_msc1(drive, &msc1) != 1 || msc1 < 0) return ISO_ERROR;
  *start = uint32_t(msc1);
  auto* real = static_cast<IsoDataSource*>(std::calloc(1, sizeof(IsoDataSource)));
  if (!real) return ISO_OUT_OF_MEM;
  real->refcount = 1;
  real->open = RealOpen;
  real->close = RealClose;
  real->read_block = RealRead;
  real->free_data = RealFree;
  real->data = drive;
  *src = real;
  return 1;
}

int ImportInto(IsoImage* image, const Device& dev) {
  IsoDataSource* src = nullptr;
  uint32_t start = 0;
  int r = OpenSource(dev, &src, &start);
  if (r < 0) return r;
  IsoReadOpts* ropts = nullptr;
  r = iso_read_opts_new(&ropts, 0);
  if (r >= 0) {
    iso_read_opts_set_start_block(ropts, start);
    r = iso_image_import(image, src, ropts, nullptr);
    iso_read_opts_free(ropts);
  }
  iso_data_source_unref(src);
  return r;
}

IsoItem* ItemsOf(IsoDir* dir) {
  IsoDirIter* iter = nullptr;
  if (iso_dir_get_children(dir, &iter) != 1) return nullptr;
  IsoItem *first = nullptr, *last = nullptr;
  IsoNode* node = nullptr;
  while (iso_dir_iter_next(iter, &node) == 1) {
    IsoNodeType type = iso_node_get_type(node);
    if (type != LIBISO_DIR && type != LIBISO_FILE) continue;
    IsoItem* item = NewItem();
    if (!item) break;
    SetItemName(item, iso_node_get_name(node));
    item->isReference = 1;
    item->entryTime = iso_node_get_mtime(node);
    item->hasEntryTime = 1;
    if (type == LIBISO_DIR) {
      item->isDirectory = 1;
      item->subDirFirst = ItemsOf(reinterpret_cast<IsoDir*>(node));
    } else {
      uint32_t lba = 0;
      if (iso_file_get_old_image_lba(reinterpret_cast<IsoFile*>(node), &lba, 0) == 1)
        item->dataStartBlock = lba;
      item->dataLength = std::uint64_t(iso_file_get_size(reinterpret_cast<IsoFile*>(node)));
    }
    (last ? last->next : first) = item;
    last = item;
  }
  iso_dir_iter_free(iter);
  return first;
}

// ---- writing ----

bool AddFile(IsoImage* image, IsoDir* dir, const IsoItem* item) {
  IsoNode* old = nullptr;
  if (iso_dir_get_node(dir, ItemName(item), &old) == 1) iso_node_remove(old);
  if (!item->sourceFilePath) return false;
  int r = iso_tree_add_new_node(image, dir, ItemName(item), item->sourceFilePath, nullptr);
  if (r < 0) LogLine(std::string("cannot add ") + item->sourceFilePath);
  return r >= 0;
}

// Makes the folder hold exactly the chain: references keep the node of the
// earlier session, new files replace one of the same name.
bool ApplyChain(IsoImage* image, IsoDir* dir, const IsoItem* first) {
  std::set<std::string> keep;
  for (const IsoItem* item = first; item; item = item->next) {
    keep.insert(ItemName(item));
    if (item->isReference) continue;
    if (item->isDirectory) {
      IsoNode* node = nullptr;
      IsoDir* sub = nullptr;
      if (iso_dir_get_node(dir, ItemName(item), &node) == 1 &&
          iso_node_get_type(node) == LIBISO_DIR) {
        sub = reinterpret_cast<IsoDir*>(node);
      } else {
        if (node) iso_node_remove(node);
        if (iso_tree_add_new_dir(dir, ItemName(item), &sub) < 0) return false;
      }
      if (!ApplyChain(image, sub, item->subDirFirst)) return false;
    } else if (!AddFile(image, dir, item)) {
      return false;
    }
  }
  std::vector<std::string> drop;
  IsoDirIter* iter = nullptr;
  if (iso_dir_get_children(dir, &iter) == 1) {
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1)
      if (!keep.count(iso_node_get_name(node))) drop.push_back(iso_node_get_name(node));
    iso_dir_iter_free(iter);
  }
  for (const std::string& name : drop) {
    IsoNode* node = nullptr;
    if (iso_dir_get_node(dir, name.c_str(), &node) == 1) iso_node_remove(node);
  }
  return true;
}

struct BurnJob {
  const Device* device = nullptr;
  Drive drive;
  std::string target;  // file written through libburn's "stdio:"
  bool append = false;
  bool headRewrite = false;
  uint32_t startBlock = 0;
  bool keepOpen = true;
  uint32_t capacityBlocks = 0;  // an emulated medium's size; 0: no limit
};

// Asks the caller whether to stop: its aborted callback, then the idle one.
bool StopRequested(Progress* progress) {
  if (progress && progress->aborted && progress->aborted(progress->user)) return true;
  const Callback& idle = S().settings.idle;
  if (idle.fn && reinterpret_cast<IdleFn>(idle.fn)(idle.user)) return true;
  return false;
}

// Polls of 10 ms (5 s): how long a burn waits for libburn's writer to end
// once the drive reads idle, and for a cancelled write to stop; and how long
// a burn, or the library's end, waits for a writer left by an earlier burn.
constexpr int kWriterPolls = 500;

bool AllWritersEnded() { return S().writersEnded >= S().writesTaken; }

// How the wait for a burn's writer ended.
enum class WriterEnd { kEnded, kAborted, kLeft };

// Waits until libburn's writer of a burn (and every other one) has ended.
// A writer seen at work (the drive busy, or the write done) ends a moment
// after the drive reads idle; one that has not within the bound (a drive
// hung in a command, a starved thread), or whose burn the caller aborts
// meanwhile (asked when `askAbort`), is left to end on its own with what it
// holds. A drive never seen busy whose write failed had no writer, the
// write turned down for a reason of libburn's own: after the bound that
// write counts as ended.
WriterEnd WaitForWriterEnd(bool sawBusy, bool askAbort, burn_drive* drive, Progress* progress) {
  for (int polls = 0;; ++polls) {
    DrainMessages();
    if (AllWritersEnded()) return WriterEnd::kEnded;
    const bool writer = sawBusy || burn_drive_wrote_well(drive);
    if (polls >= kWriterPolls) {
      if (writer) {
        LogLine("the drive's writer did not end");
        return WriterEnd::kLeft;
      }
      LogLine("the drive took no write");
      S().writesTaken = S().writersEnded;  // none is waited for any more
      return WriterEnd::kEnded;
    }
    if (writer && askAbort && StopRequested(progress)) return WriterEnd::kAborted;
    ::usleep(10000);
  }
}

// Frees what the burns left to their writers hold once every writer has
// ended, waiting up to `polls` times 10 ms for that; false while a writer
// still holds them.
bool FreeWhatWritersLeft(int polls) {
  for (int i = 0; !S().leftToWriters.empty(); ++i) {
    DrainMessages();
    if (AllWritersEnded()) {
      const std::vector<std::function<void()>> left = std::move(S().leftToWriters);
      S().leftToWriters.clear();
      for (const auto& free : left) free();
      DrainMessages();
      return true;
    }
    if (i >= polls) return false;
    ::usleep(10000);
  }
  return true;
}

// The end of the library while a writer still runs: the library and the
// disc libraries under it stay loaded, as the thread runs their code.
void KeepLoaded() {
  LogLine("a writer still runs at the end: the library stays loaded");
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&KeepLoaded), &self) && self.dli_fname)
    ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

int RunBurn(const BurnJob& job, IsoTrack* track, Progress* progress) {
  // A writer left by an earlier burn may still hold its drive.
  if (!FreeWhatWritersLeft(kWriterPolls)) {
    LogLine("the writer of an earlier burn still runs");
    return kBurnFailed;
  }
  const char* volume = track->GetName() ? track->GetName() : "";
  IsoImage* image = nullptr;
  if (iso_image_new(volume, &image) < 0) return kBurnFailed;
  int result = kBurnOk;
  if (job.append && ImportInto(image, *job.device) < 0) {
    LogLine("the last session cannot be read");
    iso_image_unref(image);
    return kBurnFailed;
  }
  iso_image_set_volume_id(image, volume);
  if (!ApplyChain(image, iso_image_get_root(image), track->GetRoot())) {
    iso_image_unref(image);
    return kBurnFailed;
  }
  IsoWriteOpts* wopts = nullptr;
  iso_write_opts_new(&wopts, 0);
  iso_write_opts_set_iso_level(wopts, 3);
  iso_write_opts_set_rockridge(wopts, track->UseRockRidge());
  iso_write_opts_set_joliet(wopts, track->UseJoliet());
  iso_write_opts_set_relaxed_vol_atts(wopts, 1);
  iso_write_opts_set_appendable(wopts, job.append ? 1 : 0);
  iso_write_opts_set_ms_block(wopts, job.startBlock);
  // libisofs fills the new head while it makes the image.
  auto headBuffer = std::make_shared<std::vector<uint8_t>>(job.headRewrite ? 32 * kBlock : 0);
  std::vector<uint8_t>& head = *headBuffer;
  if (job.headRewrite) iso_write_opts_set_overwrite_buf(wopts, head.data());
  ::burn_source* isoSource = nullptr;
  int r = iso_image_create_burn_source(image, wopts, &isoSource);
  auto* source = reinterpret_cast<burn::burn_source*>(isoSource);
  iso_write_opts_free(wopts);
  if (r < 0) {
    iso_image_unref(image);
    return kBurnFailed;
  }
  if (job.capacityBlocks &&
      uint64_t(job.startBlock) + uint64_t(source->get_size(source)) / kBlock > job.capacityBlocks) {
    LogLine("the session does not fit on the medium");
    source->cancel(source);
    burn_source_free(source);
    iso_image_unref(image);
    return kBurnFailed;
  }

  // A real drive is held by the open device; an image file is a libburn
  // "stdio:" drive for the length of the burn.
  burn_drive_info* info = nullptr;
  burn_drive* drive = job.drive.kind == Drive::kReal ? RealDrive(*job.device) : nullptr;
  std::string adr = "stdio:" + job.target;
  if (!drive && (job.drive.kind == Drive::kReal ||
                 burn_drive_scan_and_grab(&info, const_cast<char*>(adr.c_str()), 0) != 1)) {
    source->cancel(source);
    burn_source_free(source);
    iso_image_unref(image);
    return kBurnInvalidDrive;
  }
  if (info) drive = info[0].drive;
  burn_disc* disc = burn_disc_create();
  burn_session* session = burn_session_create();
  burn_disc_add_session(disc, session, BURN_POS_END);
  burn_track* btrack = burn_track_create();
  burn_track_define_data(btrack, 0, 0, 1, BURN_MODE1);
  burn_track_set_source(btrack, source);
  burn_session_add_track(session, btrack, BURN_POS_END);
  burn_write_opts* opts = burn_write_opts_new(drive);
  // Frees the burn's objects; the head buffer lives as long as this.
  const auto freeBurn = [=, keep = headBuffer] {
    (void)keep;
    burn_write_opts_free(opts);
    burn_source_free(source);
    burn_track_free(btrack);
    burn_session_free(session);
    burn_disc_free(disc);
    if (info) {
      burn_drive_release(drive, 0);
      burn_drive_info_free(info);
    }
    iso_image_unref(image);
  };
  burn_write_opts_set_perform_opc(opts, 0);
  if (job.drive.kind == Drive::kReal) burn_write_opts_set_multi(opts, job.keepOpen ? 1 : 0);
  char reasons[BURN_REASONS_LEN];
  if (burn_write_opts_auto_write_type(opts, disc, reasons, 0) == BURN_WRITE_NONE) {
    LogLine(reasons);
    source->cancel(source);  // stops the image writer that nobody reads
    result = kBurnFunctionNotAllowed;
  } else {
    if (job.drive.kind != Drive::kReal)
      burn_write_opts_set_start_byte(opts, off_t(job.startBlock) * kBlock);
    burn_drive_set_speed(drive, 0, 0);
    // libburn refuses a write at once (a message, the drive left idle) while
    // the worker of an earlier burn on the drive has not yet gone, as it
    // stays a moment after it said it ended: the write is asked again until
    // it is taken, and a write never taken is a failure, not a success with
    // nothing written.
    DrainMessages();
    bool started = false, sawBusy = false;
    for (int attempt = 0; attempt < 500 && !started; ++attempt) {
      const std::size_t logged = S().errorLog.size();
      burn_disc_write(opts, disc);
      started = sawBusy = burn_drive_get_status(drive, nullptr) != BURN_DRIVE_IDLE;
      if (!started) {
        DrainMessages();
        started = S().errorLog.find("operation is still going on", logged) == std::string::npos;
        if (!started) ::usleep(10000);
      }
    }
    if (started) ++S().writesTaken;
    // libburn writes on its own thread; its status is polled here, on the
    // caller's thread, which also answers the caller's abort questions. A
    // cancelled write that does not stop within the bound is left to stop on
    // its own.
    bool cancelled = false, stuck = false;
    int lastPercent = -1, pollsSinceCancel = 0;
    burn_progress p{};
    while (started && burn_drive_get_status(drive, &p) != BURN_DRIVE_IDLE) {
      sawBusy = true;
      if (p.sectors > 0) {
        int percent = int(std::min<int64_t>(100, int64_t(p.sector) * 100 / p.sectors));
        if (percent > lastPercent && progress && progress->progress) {
          progress->progress(progress->user, uint32_t(percent));
          lastPercent = percent;
        }
      }
      if (!cancelled && StopRequested(progress)) {
        burn_drive_cancel(drive);
        cancelled = true;
      } else if (cancelled && ++pollsSinceCancel >= kWriterPolls) {
        LogLine("the drive did not stop after the cancel");
        stuck = true;
        break;
      }
      ::usleep(10000);
    }
    // The drive is idle once the data is written, but the writer still holds
    // it, the options and the disc until it ends: the head of the session is
    // rewritten and they are freed only after that. A writer that does not
    // end in time, or whose burn the caller aborts meanwhile, keeps them:
    // they are freed once it has ended, and the burn failed or was aborted.
    const WriterEnd end = stuck     ? WriterEnd::kLeft
                          : started ? WaitForWriterEnd(sawBusy, !cancelled, drive, progress)
                                    : WriterEnd::kEnded;
    if (!started || !burn_drive_wrote_well(drive)) source->cancel(source);
    if (end != WriterEnd::kEnded) {
      S().leftToWriters.push_back(freeBurn);
      return cancelled || end == WriterEnd::kAborted ? kBurnUserAbort : kBurnFailed;
    }
    if (!started) {
      LogLine("the drive did not take the write");
      result = kBurnFailed;
    } else if (cancelled || (!burn_drive_wrote_well(drive) && StopRequested(progress))) {
      result = kBurnUserAbort;
    } else if (!burn_drive_wrote_well(drive)) {
      result = kBurnFailed;
    } else {
      if (job.headRewrite &&
          burn_random_access_write(drive, 0, reinterpret_cast<char*>(head.data()),
                                   off_t(head.size()), 1) <= 0) {
        result = kBurnFailed;
      }
      if (result == kBurnOk && progress && progress->progress && lastPercent != 100)
        progress->progress(progress->user, 100);
    }
  }
  freeBurn();
  return result;
}

DiscInfo* RealDiscInfo(const Device& dev) {
  burn_drive* drive = RealDrive(dev);
  if (!drive) return nullptr;
  burn_disc_status status = burn_disc_get_status(drive);
  if (status != BURN_DISC_BLANK && status != BURN_DISC_APPENDABLE && status != BURN_DISC_FULL)
    return nullptr;
  auto* info = static_cast<DiscInfo*>(Track(std::calloc(1, sizeof(DiscInfo)), Kind::kMemory));
  if (!info) return nullptr;
  int profile = 0;
  char name[80] = {};
  burn_disc_get_profile(drive, &profile, name);
  CopyText(info->mediumText, name, sizeof info->mediumText - 1);
  bool writable = status != BURN_DISC_FULL;
  info->mediaMask = writable ? MaskOfProfile(profile) : kMediaClosed;
  info->writable = writable && info->mediaMask != kMediaClosed;
  off_t space = writable ? burn_disc_available_space(drive, nullptr) : 0;
  info->freeBlocks = uint32_t(std::min<off_t>(space / kBlock, 0xFFFFFFFF));
  info->trackCount = status == BURN_DISC_BLANK ? 0 : TrackCount(drive);
  info->firstTrack = info->trackCount ? 1 : 0;
  info->lastTrack = info->trackCount;
  DrainMessages();
  return info;
}

}  // namespace

void ReleaseLiveObject(void* p, Kind kind) {
  switch (kind) {
    case Kind::kMemory:
    case Kind::kItem:  // the block only: what it points to is the caller's
      std::free(p);
      break;
    case Kind::kTrack:
      static_cast<IsoTrack*>(p)->Destroy();
      break;
    case Kind::kDevice: {
      auto* d = static_cast<Device*>(p);
      if (d->grabbed) {
        auto* info = static_cast<burn_drive_info*>(d->grabbed);
        burn_drive_release(info[0].drive, 0);
        burn_drive_info_free(info);
      }
      delete d;
      break;
    }
    case Kind::kStamp:
      delete static_cast<Stamp*>(p);
      break;
  }
}

}  // namespace discapi::lib

using namespace discapi;
using namespace discapi::lib;
using Guard = std::lock_guard<std::recursive_mutex>;

extern "C" {

__attribute__((visibility("default"))) int NeroGetAPIVersion() { return kVersionNumber; }

__attribute__((visibility("default"))) int NeroGetAPIVersionEx(uint16_t* major, uint16_t* minor,
                                                               uint16_t* release, uint16_t* build,
                                                               void*) {
  if (!major || !minor || !release || !build) return 0;
  *major = kVersionMajor;
  *minor = kVersionMinor;
  *release = kVersionRelease;
  *build = kVersionBuild;
  return 1;
}

// Accepts any version up to its own.
__attribute__((visibility("default"))) int NeroSetExpectedAPIVersionEx(uint16_t major,
                                                                       uint16_t minor,
                                                                       uint16_t release,
                                                                       uint16_t build, void*) {
  uint64_t want =
      (uint64_t(major) << 48) | (uint64_t(minor) << 32) | (uint64_t(release) << 16) | build;
  uint64_t have = (uint64_t(kVersionMajor) << 48) | (uint64_t(kVersionMinor) << 32) |
                  (uint64_t(kVersionRelease) << 16) | kVersionBuild;
  return want <= have ? 1 : 0;
}

__attribute__((visibility("default"))) int NeroSetExpectedAPIVersion(int version) {
  return version <= kVersionNumber ? 1 : 0;
}

// 0 started; 1 the arguments are not valid.
__attribute__((visibility("default"))) int NeroInit(const Settings* settings, const char*) {
  Guard g(S().lock);
  if (!settings) return 1;
  S().settings = *settings;
  S().initialized = true;
  ScanDrives();
  return 0;
}

// 0, or 1 when objects it handed out still live (they are reported in the
// error log and stay valid).
__attribute__((visibility("default"))) int NeroDone() {
  Guard g(S().lock);
  S().initialized = false;
  // What a burn left to its writer is freed once the writer has ended.
  if (!FreeWhatWritersLeft(kWriterPolls)) KeepLoaded();
  int leaks = int(S().live.size());
  if (leaks) LogLine("objects still in use at the end: " + std::to_string(leaks));
  return leaks ? 1 : 0;
}

__attribute__((visibility("default"))) void NeroClearErrors() {
  Guard g(S().lock);
  DrainMessages();
  S().errorLog.clear();
}

__attribute__((visibility("default"))) char* NeroGetErrorLog() {
  Guard g(S().lock);
  DrainMessages();
  return NewText(S().errorLog);
}

__attribute__((visibility("default"))) char* NeroGetLastError() {
  Guard g(S().lock);
  DrainMessages();
  std::string& log = S().errorLog;
  size_t end = log.empty() ? 0 : log.size() - 1;
  size_t start = log.rfind('\n', end ? end - 1 : 0);
  return NewText(log.empty() ? "" : log.substr(start == std::string::npos ? 0 : start + 1));
}

__attribute__((visibility("default"))) void NeroFreeMem(void* mem) {
  Guard g(S().lock);
  auto it = S().live.find(mem);
  if (it == S().live.end() || (it->second != Kind::kMemory && it->second != Kind::kItem)) return;
  S().live.erase(it);
  std::free(mem);
}

__attribute__((visibility("default"))) DriveList* NeroGetAvailableDrivesEx(uint32_t mediaMask,
                                                                           void*) {
  Guard g(S().lock);
  if (!S().initialized) return nullptr;
  ScanDrives();
  std::vector<const Drive*> fit;
  for (const Drive& d : S().drives) {
    uint32_t can = d.kind == Drive::kPseudo ? (d.dvd ? kMediaAnyDVD | kMediaCD : kMediaCD)
                                            : kMediaCD | kMediaAnyDVD;
    if (!mediaMask || (can & mediaMask)) fit.push_back(&d);
  }
  size_t bytes = 4 + std::max<size_t>(fit.size(), 1) * kDriveEntrySize;
  auto* list = static_cast<DriveList*>(Track(std::calloc(1, bytes), Kind::kMemory));
  if (!list) return nullptr;
  list->count = uint32_t(fit.size());
  for (size_t i = 0; i < fit.size(); ++i) {
    auto* e = const_cast<DriveEntry*>(DriveAt(list, uint32_t(i)));
    CopyText(e->name, fit[i]->name.c_str(), sizeof(e->name) - 1);
    CopyText(e->kindText, fit[i]->kind == Drive::kImage ? "IMG" : "CDR", sizeof(e->kindText) - 1);
    e->id = uint32_t(fit[i] - S().drives.data());
    e->mediaMask = fit[i]->dvd ? kMediaAnyDVD : kMediaCD;
  }
  return list;
}

__attribute__((visibility("default"))) DriveList* NeroGetAvailableDrives(int type, void* reserved) {
  return NeroGetAvailableDrivesEx(type == 0 ? kMediaCD : uint32_t(type), reserved);
}

__attribute__((visibility("default"))) void* NeroOpenDevice(const DriveEntry* entry) {
  Guard g(S().lock);
  if (!entry || !S().initialized || entry->id >= S().drives.size() ||
      S().drives[entry->id].name.compare(0, sizeof(entry->name) - 1, entry->name) != 0)
    return nullptr;
  auto* device = new Device{S().drives[entry->id]};
  if (device->drive.kind == Drive::kReal) {
    burn_drive_info* info = nullptr;
    if (burn_drive_scan_and_grab(&info, const_cast<char*>(device->drive.path.c_str()), 1) != 1) {
      DrainMessages();
      delete device;
      return nullptr;
    }
    device->grabbed = info;
  }
  return Track(device, Kind::kDevice);
}

__attribute__((visibility("default"))) void NeroCloseDevice(void* device) {
  Guard g(S().lock);
  if (Device* d = AsDevice(device)) {
    Untrack(d);
    if (d->grabbed) {
      auto* info = static_cast<burn_drive_info*>(d->grabbed);
      burn_drive_release(info[0].drive, 0);
      burn_drive_info_free(info);
      DrainMessages();
    }
    delete d;
  }
}

__attribute__((visibility("default"))) DiscInfo* NeroGetCDInfo(void* device, uint32_t) {
  Guard g(S().lock);
  Device* dev = AsDevice(device);
  if (!dev) return nullptr;
  const Drive& d = dev->drive;
  if (d.kind == Drive::kPseudo && d.noMedium) return nullptr;
  if (d.kind == Drive::kReal) return RealDiscInfo(*dev);
  auto* info = static_cast<DiscInfo*>(Track(std::calloc(1, sizeof(DiscInfo)), Kind::kMemory));
  if (!info) return nullptr;
  if (d.kind == Drive::kImage) {
    info->freeBlocks = 0xFFFFFFFFu;
    info->capacityBlocks = 0xFFFFFFFFu;
    info->writable = 1;
    info->mediaMask = kMediaCD;
    std::strcpy(info->mediumText, "image file");
    return info;
  }
  bool blank = PseudoBlank(d), closed = PseudoClosed(d);
  uint32_t next = PseudoNextBlock(d);
  info->capacityBlocks = d.capacityBlocks;
  // A closed medium keeps its unrecorded blocks; it only takes nothing more.
  info->freeBlocks = next >= d.capacityBlocks ? 0 : d.capacityBlocks - next;
  info->writable = closed ? 0 : 1;
  info->firstTrack = blank ? 0 : 1;
  info->lastTrack = blank ? 0 : 1;
  info->trackCount = blank ? 0 : 1;
  info->mediaMask = closed ? kMediaClosed : d.dvd ? kMediaDVDPlusR : kMediaCD;
  std::strcpy(info->mediumText, d.dvd ? "DVD" : "CD");
  return info;
}

__attribute__((visibility("default"))) IsoItem* NeroImportDataTrack(void* device, uint32_t track,
                                                                    void** stamp, ImportInfo* info,
                                                                    uint32_t, int* result) {
  Guard g(S().lock);
  auto answer = [&](int r) {
    if (result) *result = r;
    return nullptr;
  };
  if (stamp) *stamp = nullptr;
  Device* dev = AsDevice(device);
  if (!dev) return answer(kImportDrive);
  const Drive& d = dev->drive;
  if (d.kind == Drive::kImage || track == 0) return answer(kImportBadTrack);
  if (d.kind == Drive::kPseudo && (d.noMedium || PseudoBlank(d) || track != 1))
    return answer(kImportBadTrack);
  if (d.kind == Drive::kReal && track != TrackCount(RealDrive(*dev)))
    return answer(kImportBadTrack);  // only the last session is read
  IsoImage* image = nullptr;
  if (iso_image_new("import", &image) < 0) return answer(kImportGeneric);
  int r = ImportInto(image, *dev);
  if (r < 0) {
    iso_image_unref(image);
    DrainMessages();
    return answer(r == int(ISO_FILE_ERROR) || r == int(ISO_FILE_READ_ERROR) ? kImportRead
                                                                            : kImportFileSystem);
  }
  IsoItem* first = ItemsOf(iso_image_get_root(image));
  if (info && info->size >= sizeof(ImportInfo)) {
    const char* vol = iso_image_get_volume_id(image);
    info->volumeName = NewText(vol ? vol : "");
  }
  iso_image_unref(image);
  if (stamp) *stamp = Track(new Stamp{d.path, d.kind == Drive::kReal, 0}, Kind::kStamp);
  if (result) *result = kImportOk;
  return first;
}

__attribute__((visibility("default"))) void NeroFreeCDStamp(void* stamp) {
  Guard g(S().lock);
  auto it = S().live.find(stamp);
  if (it == S().live.end() || it->second != Kind::kStamp) return;
  S().live.erase(it);
  delete static_cast<Stamp*>(stamp);
}

__attribute__((visibility("default"))) void* NeroCreateIsoItemOfSize(size_t size) {
  Guard g(S().lock);
  if (size == 0) return nullptr;
  return Track(std::calloc(1, std::max(size, sizeof(IsoItem))), Kind::kItem);
}

__attribute__((visibility("default"))) void NeroFreeIsoItem(IsoItem* item) {
  Guard g(S().lock);
  if (!item) return;
  std::free(item->longFileName);
  std::free(item->sourceFilePath);
  if (Untrack(item)) std::free(item);
}

__attribute__((visibility("default"))) void NeroFreeIsoItemTree(IsoItem* item) {
  Guard g(S().lock);
  FreeTree(item);
}

__attribute__((visibility("default"))) IsoTrack* NeroCreateIsoTrackEx(IsoItem* root,
                                                                      const char* name,
                                                                      uint32_t flags) {
  Guard g(S().lock);
  if (flags & kTrackExtendedArgs) return nullptr;  // this library takes the plain form only
  auto* track = new (std::nothrow) LibIsoTrack(root, name, flags);
  return static_cast<IsoTrack*>(Track(track, Kind::kTrack)) ? track : nullptr;
}

__attribute__((visibility("default"))) void NeroFreeIsoTrack(IsoTrack* track) {
  if (track) track->Destroy();
}

__attribute__((visibility("default"))) int NeroBurn(void* device, int kind, void* record,
                                                    uint32_t flags, uint32_t, Progress* progress) {
  Guard g(S().lock);
  Device* dev = AsDevice(device);
  if (!dev) return kBurnInvalidDrive;
  auto* write = static_cast<WriteRecord*>(record);
  if (kind != kBurnKindIsoData || !write || !write->isoTrack) return kBurnUnknownFormat;
  if (!(flags & kBurnWrite)) return kBurnFunctionNotAllowed;
  const Drive& d = dev->drive;
  BurnJob job;
  job.drive = d;
  job.keepOpen = (flags & kBurnKeepOpen) != 0;
  if (d.kind == Drive::kImage) {
    char path[kImagePathSize] = {};
    const Callback& ask = S().settings.userDialog;
    int answer = ask.fn ? reinterpret_cast<UserDialogFn>(ask.fn)(ask.user, kAskImageFileName, path)
                        : kAnswerCancelled;
    path[kImagePathSize - 1] = 0;
    if (answer != kAnswerOk || !path[0]) return kBurnUserAbort;
    ::unlink(path);  // an image file is written whole
    job.target = path;
  } else if (d.kind == Drive::kPseudo) {
    if (d.noMedium || PseudoClosed(d)) return kBurnDriveNotAllowed;
    job.target = d.path;
    job.startBlock = PseudoNextBlock(d);
    job.headRewrite = true;
    job.capacityBlocks = d.capacityBlocks;
    job.append = write->stamp && S().live.count(write->stamp) && !PseudoBlank(d);
  } else {
    burn_drive* drive = RealDrive(*dev);
    if (!drive) return kBurnInvalidDrive;
    burn_disc_status status = burn_disc_get_status(drive);
    if (status != BURN_DISC_BLANK && status != BURN_DISC_APPENDABLE) return kBurnDriveNotAllowed;
    // The new session starts at the drive's next writable address.
    burn_write_opts* probe = burn_write_opts_new(drive);
    int lba = 0, nwa = 0;
    int ok = burn_disc_track_lba_nwa(drive, probe, 0, &lba, &nwa);
    burn_write_opts_free(probe);
    if (ok <= 0 || nwa < 0) return kBurnDriveNotAllowed;
    job.startBlock = uint32_t(nwa);
    job.append = write->stamp && S().live.count(write->stamp) && status == BURN_DISC_APPENDABLE;
  }
  job.device = dev;
  struct stat before;
  bool existed = d.kind == Drive::kPseudo && ::stat(d.path.c_str(), &before) == 0;
  int result = RunBurn(job, write->isoTrack, progress);
  if (d.kind == Drive::kPseudo && result != kBurnOk) {
    // A failed or cancelled session leaves the emulated medium as it was.
    if (existed && ::truncate(d.path.c_str(), before.st_size) != 0)
      LogLine("the image file cannot be restored");
    if (!existed) ::unlink(d.path.c_str());
  }
  if (result == kBurnOk && d.kind == Drive::kPseudo && !job.keepOpen) {
    FILE* f = std::fopen((d.path + ".closed").c_str(), "w");
    if (f) std::fclose(f);
  }
  DrainMessages();
  return result;
}

__attribute__((visibility("default"))) char* NeroGetLocalizedWaitCDTexts(int type) {
  Guard g(S().lock);
  return NewText(type == 0 ? "Please insert a disc." : "Please wait.");
}

}  // extern "C"
