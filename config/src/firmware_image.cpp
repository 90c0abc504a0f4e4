#include "config/firmware_image.h"

#include <algorithm>

#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"

using namespace w32;

namespace {

constexpr UINT IDS_OPEN_FW_FAILED = 4047;
constexpr UINT IDS_READ_FW_FAILED = 4057;
constexpr UINT IDS_NO_FW_FILE = 4111;

#define COMPONENT_ROWS(kernel)                                                                    \
  {                                                                                               \
    {kernel}, {"BOOT.BIN"}, {"MCU.BIN"}, {"QK087.BIN"}, {"QK008.BIN"}, {"HTML.BIN"},              \
        {"LANGU1.GZ"}, {"LANGU2.GZ"}, {"LANGU3.GZ"}, {"LANGU4.GZ"}, {"LANGU5.GZ"}, {"LANGU6.GZ"}, \
        {"LANGU7.GZ"}, {"LANGU8.GZ"}, {"LANGU9.GZ"}, {"LANGU10.GZ"}, {"LANGU11.GZ"},              \
        {"PLAYER.BIN"}, {                                                                         \
      nullptr                                                                                     \
    }                                                                                             \
  }

bool ReadExactly(HANDLE file, void* buffer, DWORD size) {
  DWORD got = 0;
  return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

struct Section {
  DWORD length;
  BYTE type;
  DWORD offset;  // of the data
};

// Walks the section headers. Every length is checked against the bytes left
// in the file, so nothing is allocated beyond the file's size; the data is
// skipped, not read. False on a read error, a short header, a section
// longer than the rest of the file or more sections than the count holds.
bool WalkSections(HANDLE file, DWORD fileSize, std::vector<Section>& sections) {
  DWORD p = 0;
  while (p < fileSize) {
    if (fileSize - p < 4) return false;
    BYTE head[4];
    if (!ReadExactly(file, head, 4)) return false;
    p += 4;
    const DWORD header = head[0] | head[1] << 8 | head[2] << 16 | static_cast<DWORD>(head[3]) << 24;
    const DWORD length = header >> 4;
    if (length > fileSize - p) return false;
    if (sections.size() == kMaxFirmwareSections) return false;
    sections.push_back({length, static_cast<BYTE>(header & 15), p});
    p += length;
    if (length != 0 && SetFilePointer(file, static_cast<LONG>(p), nullptr, FILE_BEGIN) != p)
      return false;
  }
  return true;
}

}  // namespace

FirmwareComponentTable FirmwareComponents626M = COMPONENT_ROWS("KERNEL16.BIN");
FirmwareComponentTable FirmwareComponents618M = COMPONENT_ROWS("KERNEL8.BIN");
FirmwareComponentTable FirmwareComponents614M = COMPONENT_ROWS("KERNEL4.BIN");

void FirmwareImageSet::Release() {
  dwSectionLength.clear();
  dwSectionLength.shrink_to_fit();
  pSectionData.clear();
  pSectionData.shrink_to_fit();
  bSectionType.clear();
  bSectionType.shrink_to_fit();
  bSectionCount = 0;
}

void FirmwareImageSet::CloseFile() {
  if (hFile != 0 && hFile != INVALID_HANDLE_VALUE) CloseHandle(hFile);
  hFile = 0;
}

int LoadFirmwareImage(const CString& path, FirmwareImageSet& set) {
  set.Release();
  set.CloseFile();
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) {
    AfxMessageBox(IDS_OPEN_FW_FAILED, MB_OK);
    return 0;
  }
  set.hFile = file;
  const DWORD size = GetFileSize(file, nullptr);
  std::vector<Section> sections;
  bool ok = size != INVALID_FILE_SIZE && WalkSections(file, size, sections) && !sections.empty();
  // An image of empty sections only would send nothing and still report a
  // flash: it is no firmware.
  ok = ok && std::any_of(sections.begin(), sections.end(),
                         [](const Section& s) { return s.length != 0; });
  if (ok) {
    set.dwFileSize = size;
    set.dwSectionLength.reserve(sections.size());
    set.bSectionType.reserve(sections.size());
    set.pSectionData.reserve(sections.size());
    for (const Section& s : sections) {
      std::vector<BYTE> data(s.length);
      if (s.length != 0 &&
          (SetFilePointer(file, static_cast<LONG>(s.offset), nullptr, FILE_BEGIN) != s.offset ||
           !ReadExactly(file, data.data(), s.length))) {
        ok = false;
        break;
      }
      set.dwSectionLength.push_back(s.length);
      set.bSectionType.push_back(s.type);
      set.pSectionData.push_back(std::move(data));
    }
    set.bSectionCount = static_cast<BYTE>(sections.size());
  }
  if (!ok) {
    set.Release();
    set.CloseFile();
    AfxMessageBox(IDS_READ_FW_FAILED, MB_OK);
    return 0;
  }
  return 1;
}

FirmwareComponentRow* ComponentTableOf(const CString& productId) {
  if (productId == "626M") return FirmwareComponents626M;
  if (productId == "618M") return FirmwareComponents618M;
  if (productId == "614M") return FirmwareComponents614M;
  return nullptr;
}

void ResetComponentTable(FirmwareComponentRow* table) {
  if (!table) return;
  for (int i = 0; i < kFirmwareComponentRows; ++i) {
    table[i].dwLoaded = 0;
    table[i].dwFileSize = 0;
    table[i].pData.clear();
    table[i].pData.shrink_to_fit();
  }
}

int LoadComponentFolder(const CString& folder, FirmwareComponentRow* table, BYTE* loadedFiles,
                        DWORD* totalBytes) {
  ResetComponentTable(table);
  BYTE count = 0;
  DWORD total = 0;
  for (int i = 0; table && table[i].szFileName; ++i) {
    FirmwareComponentRow& row = table[i];
    const CString name = folder + "\\" + row.szFileName;
    HANDLE file = CreateFile(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) continue;
    const DWORD size = GetFileSize(file, nullptr);
    if (size != INVALID_FILE_SIZE) {
      row.dwFileSize = size;
      row.pData.resize(size);
      row.dwLoaded = size == 0 || ReadExactly(file, row.pData.data(), size) ? 1 : 0;
      if (row.dwLoaded) {
        total += size;
        ++count;
      }
    }
    CloseHandle(file);
  }
  if (loadedFiles) *loadedFiles = count;
  if (totalBytes) *totalBytes = total;
  // Files of no bytes alone would send nothing and still report a flash:
  // the folder holds no firmware.
  if (count == 0 || total == 0) {
    AfxMessageBox(IDS_NO_FW_FILE, MB_OK);
    return 0;
  }
  return 1;
}
