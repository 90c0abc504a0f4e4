#include "archive/disc_burner.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "afx/afxwin.h"
#include "archive/disc_api_loader.h"
#include "config/file_open_dialog.h"
#include "config/progress_request.h"
#include "core/app_state.h"
#include "core/program_folder.h"
#include "w32/fs.h"
#include "w32/msgbox.h"

using discapi::IsoItem;

namespace {

// Copies at most `max` characters of a text and terminates it.
void CopyText(char* dst, const char* src, std::size_t max) {
  std::size_t n = strnlen(src, max);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

constexpr char kPlayerSetup[] = "Videoplayer_setup.exe";
constexpr char kTrackName[] = "QMBackup";
constexpr std::uint32_t kTrackFlags =
    discapi::kTrackIso | discapi::kTrackJoliet | discapi::kTrackRockRidge;  // 11
constexpr std::uint32_t kBurnCloseDisc = 4, kBurnCloseSession = 20;

// Media type of a disc's media mask; masks of none of the known kinds give
// `other`.
w32::DWORD MediaTypeOfMask(std::uint32_t mask, w32::DWORD other) {
  if (mask == 0) return CDiscBurner::kMediaNone;
  if (mask & 0x1) return CDiscBurner::kMediaCD;
  if (mask & (0x2 | 0x4 | 0x8 | 0x10 | 0x800)) return CDiscBurner::kMediaDVD;
  if (mask & (0x1000 | 0x2000 | 0x4000 | 0x40000 | 0x80000)) return CDiscBurner::kMediaDVD;
  return other;
}

// The name after the last "\".
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }

char* NewText(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// Frees the names and source paths the writer gave the items (the library
// frees what remains with the items).
void FreeItemTexts(IsoItem* item) {
  for (; item; item = item->next) {
    std::free(item->longFileName);
    item->longFileName = nullptr;
    std::free(item->sourceFilePath);
    item->sourceFilePath = nullptr;
  }
}

CString ProgramFolder() { return ProgramFolderFile(""); }

bool AppendPlayer() { return g_lpApp && g_lpApp->C_SettingINI.m_dwAppendPlayer; }

}  // namespace

void BurnProgressProc(int kind, int value) {
  switch (kind) {
    case 0:
      SendProgressRequest(kProgressShow);
      SendProgressRequest(kProgressSetRange, 100);
      break;
    case 1:
      SendProgressRequest(kProgressSetPosition, w32::DWORD(value));
      break;
    case 2:
      SendProgressRequest(kProgressHide);
      break;
    default:
      break;
  }
}

CDiscBurner::CDiscBurner() = default;

CDiscBurner::~CDiscBurner() {
  // A list without drives is kept too, though the library did not start.
  NeroFreeMem(m_pDriveInfos);
  m_pDriveInfos = nullptr;
  if (m_bStarted) {
    NeroClearErrors();
    if (NeroDone()) AfxMessageBox("Detected memory leaks");
    UnloadNeroApiLibrary();
  }
  FreeDriveNames();
}

void CDiscBurner::FreeDriveNames() {
  for (int i = 0; i < m_nDriveCount; ++i) delete[] m_ppDriveNames[i];
  delete[] m_ppDriveNames;
  m_ppDriveNames = nullptr;
  m_nDriveCount = 0;
}

int CDiscBurner::Init(const CString& path, BurnProgressFn progress) {
  m_strBurnPath = path;
  m_strSourcePath = path;
  m_pfnProgress = progress;
  m_bAbort = 0;
  if (path.IsEmpty()) {
    AfxMessageBox("File name is not valid");
    return 0;
  }
  if (!m_bStarted) {
    if (!LoadNeroApiLibrary()) {
      AfxMessageBox("You should download nero first.");
      return 0;
    }
    m_Settings = {};
    m_Settings.filesPath = "QMBackup";
    m_Settings.vendor = "";
    m_Settings.software = "Tolvane";
    m_Settings.languageFile = "Nero.txt";
    m_Settings.idle = {reinterpret_cast<void*>(&CDiscBurner::IdleProc), this};
    m_Settings.userDialog = {reinterpret_cast<void*>(&CDiscBurner::UserDialogProc), this};
    m_Progress = {};
    m_Progress.progress = &CDiscBurner::ProgressProc;
    m_Progress.aborted = &CDiscBurner::AbortedProc;
    m_Progress.addLogLine = &CDiscBurner::AddLogLineProc;
    m_Progress.setPhase = &CDiscBurner::SetPhaseProc;
    m_Progress.user = this;
    int r = NeroInit(&m_Settings, nullptr);
    if (r == 1)
      AfxMessageBox("The arguments are not valid.");
    else if (r != 0)
      AfxMessageBox("An error occured. The type of error cannot be determined.");
  }
  NeroFreeMem(m_pDriveInfos);
  m_pDriveInfos = NeroGetAvailableDrivesEx(discapi::kMediaCD, nullptr);
  if (!m_pDriveInfos) {
    AfxMessageBox("No available devices.");
    return 0;
  }
  FreeDriveNames();
  int count = int(m_pDriveInfos->count);
  if (count > 0) {
    m_ppDriveNames = new char*[count];
    for (int i = 0; i < count; ++i) {
      m_ppDriveNames[i] = new char[256]();
      CopyText(m_ppDriveNames[i], discapi::DriveAt(m_pDriveInfos, std::uint32_t(i))->name,
               sizeof(discapi::DriveEntry::name) - 1);
    }
    m_nDriveCount = count;
  }
  if (m_nDriveCount == 0) {
    AfxMessageBox("The number of available devices is 0.");
    return 0;
  }
  m_bStarted = 1;
  return 1;
}

const discapi::DriveEntry* CDiscBurner::DriveEntry() const {
  if (!m_pDriveInfos || m_iDriveIndex < 0 || std::uint32_t(m_iDriveIndex) >= m_pDriveInfos->count)
    return nullptr;
  return discapi::DriveAt(m_pDriveInfos, std::uint32_t(m_iDriveIndex));
}

const char* CDiscBurner::DriveName() const {
  return m_iDriveIndex >= 0 && m_iDriveIndex < m_nDriveCount ? m_ppDriveNames[m_iDriveIndex] : "";
}

void CDiscBurner::OpenDevice() {
  const discapi::DriveEntry* entry = DriveEntry();
  m_hDevice = entry ? NeroOpenDevice(entry) : nullptr;
}

void CDiscBurner::CloseDevice() {
  if (m_hDevice) NeroCloseDevice(m_hDevice);
  m_hDevice = nullptr;
}

std::uint64_t CDiscBurner::PlayerSetupBytes() const {
  if (!AppendPlayer()) return 0;
  struct stat st;
  std::string path = w32::fs::ResolvePath((ProgramFolder() + kPlayerSetup).GetString());
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
}

int CDiscBurner::CheckTarget() {
  CString ext = m_strBurnPath.Right(4);
  ext.MakeUpper();
  if (ext != ".DVR") {
    AfxMessageBox("The extension of file name should be (dvr)");
    return 0;
  }
  OpenDevice();
  if (std::strncmp(DriveName(), "Image Recorder", 14) != 0) {
    discapi::DiscInfo* info = NeroGetCDInfo(m_hDevice, 1);
    if (info) {
      // In 64 bits: a DVD's free blocks times 2048 pass 4 GiB.
      std::uint64_t needed = m_dwSourceBytes + PlayerSetupBytes();
      if (needed + 4096 > std::uint64_t(info->freeBlocks) * 2048) {
        NeroFreeMem(info);
        AfxMessageBox("No available space for writing CD.");
        CloseDevice();
        return 0;
      }
    }
    m_dwMediaType = MediaTypeOfMask(info ? info->mediaMask : 0, kMediaNotWritable);
    NeroFreeMem(info);
    if (m_dwMediaType == kMediaNone || m_dwMediaType == kMediaNotWritable) {
      AfxMessageBox(m_dwMediaType == kMediaNone ? "NO DISC" : "Disc is non writable");
      CloseDevice();
      return 0;
    }
  }
  discapi::DiscInfo* info = NeroGetCDInfo(m_hDevice, 0);
  if (!info) {
    AfxMessageBox("NO DISC");
    CloseDevice();
    return 0;
  }
  void* stamp = nullptr;
  discapi::ImportInfo importInfo{sizeof(discapi::ImportInfo), 0, nullptr};
  int result = 0;
  IsoItem* tree = NeroImportDataTrack(m_hDevice, info->lastTrack, &stamp, &importInfo, 0, &result);
  NeroFreeMem(info);
  NeroFreeMem(importInfo.volumeName);
  if (stamp) NeroFreeCDStamp(stamp);
  CString name = FileNameOf(m_strBurnPath);
  for (IsoItem* item = tree; item; item = item->next) {
    if (strncasecmp(discapi::ItemName(item), name, std::size_t(name.GetLength())) == 0) {
      AfxMessageBox("FileName is tha same as other existed file,please modify it");
      NeroFreeIsoItemTree(tree);
      CloseDevice();
      return 0;
    }
  }
  NeroFreeIsoItemTree(tree);
  CloseDevice();
  return 1;
}

bool CDiscBurner::BuildItemChain() {
  auto makeItem = [](const CString& name, const std::string& source) {
    auto* item = static_cast<IsoItem*>(NeroCreateIsoItemOfSize(sizeof(IsoItem)));
    if (!item) return item;
    std::memset(item, 0, sizeof(IsoItem));
    item->longFileName = NewText(name.str());
    item->sourceFilePath = NewText(source);
    return item;
  };
  // The library reads the files itself: it is given their paths on this machine.
  m_pFirstItem = makeItem(FileNameOf(m_strBurnPath), w32::fs::ResolvePath(m_strSourcePath.str()));
  if (!m_pFirstItem) return false;
  if (AppendPlayer()) {
    m_pFirstItem->next =
        makeItem(kPlayerSetup, w32::fs::ResolvePath((ProgramFolder() + kPlayerSetup).str()));
    if (!m_pFirstItem->next) return false;
  }
  return true;
}

void CDiscBurner::FreeItemChain() {
  FreeItemTexts(m_pFirstItem);
  NeroFreeIsoItemTree(m_pFirstItem);
  m_pFirstItem = nullptr;
}

namespace {

// The item's time: its entry time, else (for a new item) its source file's
// last write; false when the source cannot be read.
bool ItemTime(const IsoItem* item, std::int64_t* time) {
  *time = 0;
  if (item->hasEntryTime) {
    *time = item->entryTime;
    return true;
  }
  if (item->isReference) return true;  // data of the disc: no file to ask
  struct stat st;
  if (!item->sourceFilePath || ::stat(item->sourceFilePath, &st) != 0) {
    CString text;
    text.Format("Could not open file: %s.", item->sourceFilePath ? item->sourceFilePath : "");
    AfxMessageBox(text);
    *time = 0;
    return false;
  }
  *time = st.st_mtime;
  return true;
}

void FreeOneItem(IsoItem* item) {
  item->next = nullptr;
  FreeItemTexts(item);
  NeroFreeIsoItemTree(item);
}

}  // namespace

// Items of the last session with the name of a new item keep the newer of
// the two; the rest of the last session follows the new items.
bool CDiscBurner::MergeImportedTree(IsoItem** imported) {
  if (!m_pFirstItem || !*imported) return false;
  for (IsoItem** slot = &m_pFirstItem; *slot; slot = &(*slot)->next) {
    for (IsoItem** old = imported; *old;) {
      if (strcasecmp(discapi::ItemName(*slot), discapi::ItemName(*old)) != 0) {
        old = &(*old)->next;
        continue;
      }
      std::int64_t newTime = 0, oldTime = 0;
      ItemTime(*slot, &newTime);
      ItemTime(*old, &oldTime);
      if (newTime < oldTime) {
        IsoItem *a = *slot, *b = *old;
        std::swap(a->next, b->next);
        *slot = b;
        *old = a;
      }
      IsoItem* dead = *old;
      *old = dead->next;
      FreeOneItem(dead);
    }
  }
  IsoItem* last = m_pFirstItem;
  while (last->next) last = last->next;
  last->next = *imported;
  *imported = nullptr;
  return true;
}

int CDiscBurner::Burn() {
  if (!m_bStarted) return 0;
  if (m_strBurnPath.IsEmpty()) {
    AfxMessageBox("Filename is not valid!");
    return 0;
  }
  m_pWriteCD = new discapi::WriteRecord();
  OpenDevice();
  auto progress = [this](int kind) {
    if (m_pfnProgress) m_pfnProgress(kind, 0);
  };
  if (std::strncmp(DriveName(), "Image Recorder", 14) != 0) {
    discapi::DiscInfo* info = NeroGetCDInfo(m_hDevice, 1);
    m_dwMediaType = info ? MediaTypeOfMask(info->mediaMask, m_dwMediaType) : kMediaNone;
    NeroFreeMem(info);
    if (m_dwMediaType == kMediaNone) {
      AfxMessageBox("NO DISC");
      CloseDevice();
      progress(2);
      delete m_pWriteCD;
      m_pWriteCD = nullptr;
      return 0;
    }
  }
  bool chainBuilt = BuildItemChain();
  m_pWriteCD->mediaMask = m_dwMediaType == kMediaCD ? discapi::kMediaCD : discapi::kMediaAnyDVD;
  if (!m_hDevice || !chainBuilt) {
    CString text = CString("Device could not be opened: ") + DriveName();
    if (m_hDevice) text = "Write CD Error : unknown error";
    AfxMessageBox(text);
    CloseDevice();
    FreeItemChain();
    delete m_pWriteCD;
    m_pWriteCD = nullptr;
    return 1;
  }
  progress(0);

  bool burned = false;
  int result = 0;
  void* stamp = nullptr;
  do {
    discapi::DiscInfo* info = NeroGetCDInfo(m_hDevice, 0);
    if (!info) break;
    discapi::ImportInfo importInfo{sizeof(discapi::ImportInfo), 0, nullptr};
    int importResult = 0;
    IsoItem* tree =
        NeroImportDataTrack(m_hDevice, info->lastTrack, &stamp, &importInfo, 0, &importResult);
    NeroFreeMem(info);
    NeroFreeMem(importInfo.volumeName);  // given with or without a tree
    if (!tree) break;
    if (importResult != 0) {
      static const char* const kTexts[] = {"an unknown error",   "a generic error",
                                           "a drive error",      "a read error",
                                           "a filesystem error", "an invalid track number"};
      CString text;
      text.Format("There was %s while importing the track!",
                  kTexts[importResult >= 0 && importResult <= 5 ? importResult : 0]);
      AfxMessageBox(text);
      FreeItemTexts(tree);
      NeroFreeIsoItemTree(tree);
      goto end;
    }
    if (!MergeImportedTree(&tree)) {
      AfxMessageBox("There was an error while merging tracks!");
      FreeItemTexts(tree);
      NeroFreeIsoItemTree(tree);
      goto end;
    }
    m_pWriteCD->stamp = stamp;
    stamp = nullptr;
  } while (false);
  {
    discapi::IsoTrack* track = NeroCreateIsoTrackEx(m_pFirstItem, kTrackName, kTrackFlags);
    m_pWriteCD->isoTrack = track;
    result = NeroBurn(m_hDevice, discapi::kBurnKindIsoData, m_pWriteCD,
                      m_bCloseDisc ? kBurnCloseDisc : kBurnCloseSession, 0, &m_Progress);
    burned = true;
    NeroFreeIsoTrack(track);
    m_pWriteCD->isoTrack = nullptr;
  }
end:
  CloseDevice();
  m_bAbort = 0;
  NeroFreeMem(NeroGetErrorLog());
  progress(2);
  FreeItemChain();
  if (stamp) NeroFreeCDStamp(stamp);
  if (m_pWriteCD->stamp) NeroFreeCDStamp(m_pWriteCD->stamp);
  delete m_pWriteCD;
  m_pWriteCD = nullptr;
  if (burned && result != 0) {
    static const char* const kResults[] = {nullptr,
                                           "Write CD Error : unknown CD format",
                                           "Write CD Error : invalid drive",
                                           "Write CD Error : burn failed",
                                           "Write CD Error : function not allowed",
                                           "Write CD Error : drive not allowed",
                                           "Write CD Error : user aborted",
                                           "Write CD Error : bad message file"};
    AfxMessageBox(result >= 1 && result <= 7 ? kResults[result] : "Write CD Error : unknown error");
  }
  return 1;
}

// ---- the library's callbacks ----

namespace {

// Lets one message of the calling thread through, as its message loop
// would; false when it is the application's end (WM_QUIT, left in the
// queue for the loop).
bool PumpOneMessage() {
  w32::MSG msg;
  if (!w32::GetMessage(&msg, 0, 0, 0)) {
    w32::PostQuitMessage(int(msg.wParam));
    return false;
  }
  CWinApp* app = AfxGetApp();
  if (!app || !app->PreTranslateMessage(&msg)) {
    w32::TranslateMessage(&msg);
    w32::DispatchMessage(&msg);
  }
  return true;
}

}  // namespace

// The library works on the calling thread: what waits in that thread's
// queue is let through meanwhile.
int CDiscBurner::IdleProc(void* user) {
  auto* self = static_cast<CDiscBurner*>(user);
  w32::MSG msg;
  while (!self->m_bAbort && w32::PeekMessage(&msg, 0, 0, 0, w32::PM_NOREMOVE))
    if (!PumpOneMessage()) break;
  return self->m_bAbort.load();
}

int CDiscBurner::AbortedProc(void* user) {
  return static_cast<CDiscBurner*>(user)->m_bAbort.load();
}

int CDiscBurner::UserDialogProc(void*, int request, void* data) {
  switch (request) {
    case 2:
    case 7:
    case 12:
      return 5;
    case 6:
      return 3;
    case 13:
      return 1;
    case 15:
      NeroFreeMem(NeroGetLocalizedWaitCDTexts(int(reinterpret_cast<std::intptr_t>(data))));
      return 0;
    case discapi::kAskImageFileName: {
      CString chosen;
      if (RunFileOpenDialog(0, "Image.nrg", "Image Files (*.nrg)|*.nrg|All Files (*.*)|*.*||",
                            &chosen) != w32::IDOK)
        return discapi::kAnswerCancelled;
      // The library writes the file itself: its path on this machine, and
      // only when it fits the library's buffer.
      std::string path = w32::fs::ResolvePath(chosen.str());
      if (!data || path.empty() || path.size() + 1 > discapi::kImagePathSize)
        return discapi::kAnswerCancelled;
      std::memcpy(data, path.c_str(), path.size() + 1);
      return discapi::kAnswerOk;
    }
    default:
      return 0;
  }
}

int CDiscBurner::ProgressProc(void* user, std::uint32_t percent) {
  auto* self = static_cast<CDiscBurner*>(user);
  if (self->m_pfnProgress) self->m_pfnProgress(1, int(percent));
  return 1;
}

void CDiscBurner::SetPhaseProc(void*, const char*) {}

void CDiscBurner::AddLogLineProc(void*, int, const char*) {}
