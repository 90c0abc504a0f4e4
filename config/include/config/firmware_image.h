// Firmware packages: the single image file (a run of sections, each a 4-byte
// little-endian header of type (low four bits) and length (the rest) followed
// by its data) and the component folders of the 626M family (one file per
// row of the model's component table). Both are held whole in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "afx/cstring.h"
#include "w32/base.h"

class CProgressCtrl;
class CUpgradeFWDlg;

// The loaded single image. The dialog owns it; the image worker gets its
// address and releases the sections when it ends.
struct FirmwareImageSet {
  CProgressCtrl* pProgress = nullptr;
  std::vector<w32::DWORD> dwSectionLength;
  w32::DWORD dwChunkSize = 0;
  std::vector<std::vector<w32::BYTE>> pSectionData;
  CUpgradeFWDlg* pDialog = nullptr;
  std::vector<w32::BYTE> bSectionType;
  w32::BYTE bSectionCount = 0;
  w32::DWORD dwFileSize = 0;
  w32::HANDLE hFile = 0;

  // Frees the sections and leaves an empty set; releasing twice is harmless.
  void Release();
  // Closes the image file when one is open.
  void CloseFile();
};

// Most sections an image may hold: the count is one byte.
constexpr int kMaxFirmwareSections = 255;

// Opens and reads the image file into `set` (its previous sections released
// first). 1 on success; else 0 after the box "Open firmware file is failed"
// (4047) or "Read Firmware file is failed" (4057): a read error, no section,
// no section with data, more than 255 sections or a section longer than the
// bytes left in the file.
int LoadFirmwareImage(const CString& path, FirmwareImageSet& set);

// One component file of the 626M family; the row index is its "Type".
struct FirmwareComponentRow {
  FirmwareComponentRow(const char* name = nullptr) : szFileName(name) {}
  const char* szFileName;  // null ends the table
  w32::DWORD dwLoaded = 0;
  w32::DWORD dwFileSize = 0;
  std::vector<w32::BYTE> pData;
};

constexpr int kFirmwareComponentRows = 19;
using FirmwareComponentTable = FirmwareComponentRow[kFirmwareComponentRows];
extern FirmwareComponentTable FirmwareComponents626M;
extern FirmwareComponentTable FirmwareComponents618M;
extern FirmwareComponentTable FirmwareComponents614M;

// The table of a 626M-family model code, or null for another model.
FirmwareComponentRow* ComponentTableOf(const CString& productId);
// Loaded flag and size 0 and the buffer released, in every row.
void ResetComponentTable(FirmwareComponentRow* table);
// Reads every named file of the table found in `folder` (unreadable files
// are skipped). 1 with the count and total out; 0 after the box "The
// directory is not contain any firmware file.Check your path again." (4111)
// when no file, or none with a byte, was read.
int LoadComponentFolder(const CString& folder, FirmwareComponentRow* table, w32::BYTE* loadedFiles,
                        w32::DWORD* totalBytes);
