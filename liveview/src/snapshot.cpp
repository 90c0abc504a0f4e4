#include "liveview/snapshot.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/jpeg.h"
#include "w32/kernel.h"

namespace {

void Put16(unsigned char* p, unsigned v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void Put32(unsigned char* p, unsigned long v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, (v >> 16) & 0xFFFF);
}

// Takes the first free name of the snapshot, "name.jpg", "name_2.jpg",
// "name_3.jpg" ...: a snapshot taken within the same second as an earlier
// one keeps both pictures. The file is created empty, so the name is held
// until the picture is written into it. Empty when no name can be had.
CString ClaimSnapshotPath(const CString& folder, const CString& name) {
  const CString stem = folder + name.Left(name.GetLength() - 4);
  const CString extension = name.Right(4);
  CString path = folder + name;
  for (int n = 2; n <= 1000; ++n) {
    const w32::HANDLE f = w32::CreateFile(path, w32::GENERIC_WRITE, 0, nullptr, w32::CREATE_NEW,
                                          w32::FILE_ATTRIBUTE_NORMAL, 0);
    if (f != w32::INVALID_HANDLE_VALUE) {
      w32::CloseHandle(f);
      return path;
    }
    if (w32::GetLastError() != w32::ERROR_FILE_EXISTS) break;
    path = stem + "_" + CString(std::to_string(n).c_str()) + extension;
  }
  return CString();
}

// Writes the frame into the claimed file; false when any step fails.
bool WriteSnapshot(const CString& path, const w32::BYTE* pixels, int width, int height, int form) {
  if (form == SNAPSHOT_JPEG) {
    w32::JpegProperties p;
    std::memset(&p, 0, sizeof p);
    if (w32::JpegInit(&p) != w32::JPEG_OK) {
      w32::JpegFree(&p);
      return false;
    }
    p.DIBBytes = const_cast<w32::BYTE*>(pixels);
    p.DIBWidth = width;
    p.DIBHeight = -height;  // bottom-up rows
    p.DIBChannels = 3;
    p.DIBColor = w32::JPEG_COLOR_BGR;
    // The frame's rows are packed: no padding between them.
    p.DIBPadBytes = 0;
    p.JPGWidth = width;
    p.JPGHeight = height;
    p.JPGFile = path;
    const int status = w32::JpegWrite(&p, w32::JPEG_WRITEWHOLEIMAGE);
    w32::JpegFree(&p);
    return status == w32::JPEG_OK;
  }

  std::FILE* f = w32::fopen(path, "wb");
  if (!f) return false;
  const unsigned long pixelBytes = static_cast<unsigned long>(width) * height * 3;
  unsigned char head[54] = {};
  Put16(head, 0x4D42);
  Put32(head + 2, pixelBytes + 54);
  Put32(head + 10, 54);
  Put32(head + 14, 40);
  Put32(head + 18, static_cast<unsigned long>(width));
  Put32(head + 22, static_cast<unsigned long>(height));
  Put16(head + 26, 1);
  Put16(head + 28, 24);
  bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  ok = ok && std::fwrite(pixels, 1, pixelBytes, f) == pixelBytes;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

CString SnapshotFileName(const w32::SYSTEMTIME& t, int form) {
  CString name;
  name.Format("%02d%02d%02dT%02d%02d%02d%s", t.wYear % 100, t.wMonth % 100, t.wDay % 100,
              t.wHour % 100, t.wMinute % 100, t.wSecond % 100,
              form == SNAPSHOT_JPEG ? ".jpg" : ".bmp");
  return name;
}

int SaveSnapshot(CString& folder, const w32::BYTE* pixels, int width, int height, int form) {
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  const CString name = SnapshotFileName(now, form);
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += "\\";
  const CString path = ClaimSnapshotPath(folder, name);
  if (path.IsEmpty()) return 0;
  if (WriteSnapshot(path, pixels, width, height, form)) return 1;
  // A picture cut short by a full disk, or a name claimed and left empty,
  // would pass for a snapshot: the file goes with the failure.
  w32::DeleteFile(path);
  return 0;
}
