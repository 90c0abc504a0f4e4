// Snapshot files: one drawn frame written as "YYMMDDThhmmss.jpg" (or ".bmp")
// into a folder, named by the local time when it is written; a name already
// taken (a snapshot of the same second) gets "_2", "_3" ... before its
// extension, so no snapshot replaces another.
#pragma once

#include "afx/cstring.h"
#include "w32/base.h"

constexpr int SNAPSHOT_BMP = 0;
constexpr int SNAPSHOT_JPEG = 1;

// Writes the frame (bottom-up rows of width x 3 bytes, blue-green-red, not
// padded) into `folder`, appending "\" to the folder text when it lacks one.
// 1 when the file was written, 0 on any failure.
int SaveSnapshot(CString& folder, const w32::BYTE* pixels, int width, int height, int form);

// The file name for a local time: "YYMMDDThhmmss" and the extension.
CString SnapshotFileName(const w32::SYSTEMTIME& time, int form);
