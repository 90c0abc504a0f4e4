// The file-open and file-save dialog of the layer: a folder listing with
// the filters' patterns, a file name field and the filter list. Paths are
// in the file layer's form (C:\..., Z:\...). A test can answer the dialog
// itself (w32/testkit_filedialog.h).
#pragma once

#include <functional>

#include "w32/base.h"

namespace w32 {

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAMEA {
  DWORD lStructSize = sizeof(OPENFILENAMEA);
  HWND hwndOwner = 0;
  HINSTANCE hInstance = 0;
  LPCSTR lpstrFilter = nullptr;  // pairs of zero-ended texts, ending with an empty one
  LPSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;     // 1-based; 0 takes the first
  LPSTR lpstrFile = nullptr;  // in: the initial name; out: the chosen path
  DWORD nMaxFile = 0;
  LPSTR lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  LPCSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
};
using OPENFILENAME = OPENFILENAMEA;

// TRUE when the operator chose a file (in lpstrFile), FALSE on Cancel or an
// error (CommDlgExtendedError tells which: 0 for Cancel).
BOOL GetOpenFileName(OPENFILENAMEA* ofn);
BOOL GetSaveFileName(OPENFILENAMEA* ofn);
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();

// Ids of the dialog's controls.
constexpr int kFileNameEdit = 1152;    // "File name:"
constexpr int kFileTypeCombo = 1136;   // "Files of type:"
constexpr int kFileList = 1120;        // folders ("[name]", "[..]") and files
constexpr int kFileFolderText = 1088;  // the folder shown

}  // namespace w32

namespace w32::dialogs {
// A handler that answers file dialogs instead of showing them: it gets the
// request (and whether it is a save) and answers 1 (the path is in
// lpstrFile), 0 (cancelled) or -1 (show the real dialog). An empty function
// removes it; the previous one is answered.
using FileDialogHandler = std::function<int(OPENFILENAMEA* ofn, bool save)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
}  // namespace w32::dialogs
