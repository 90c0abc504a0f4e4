// The file-open and file-save dialog.

#include "w32/filedialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "internal.h"
#include "w32/fs.h"

namespace w32 {
namespace {

std::mutex g_lock;
dialogs::FileDialogHandler g_handler;
thread_local DWORD t_error = 0;
constexpr UINT kFileDialogTemplate = 0x7F10;

struct FileDlg {
  OPENFILENAMEA* ofn = nullptr;
  bool save = false;
  std::string dir;  // with its trailing backslash
  std::vector<std::pair<std::string, std::string>> filters;
  std::string pattern;                                // the current patterns, ';' between them
  std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
};

bool Match(const char* p, const char* s) {
  for (; *p != '\0'; ++p, ++s) {
    if (*p == '*') {
      for (const char* t = s;; ++t) {
        if (Match(p + 1, t)) return true;
        if (*t == '\0') return false;
      }
    }
    if (*s == '\0') return false;
    if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) !=
                         std::tolower(static_cast<unsigned char>(*s)))
      return false;
  }
  return *s == '\0';
}

bool MatchAny(const std::string& patterns, const std::string& name) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    std::string p =
        patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    if (!p.empty() && Match(p.c_str(), name.c_str())) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

int CompareNoCase(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

std::string FullPath(const std::string& path) {
  char buf[MAX_PATH * 4] = {};
  DWORD n = GetFullPathName(path.c_str(), sizeof(buf), buf, nullptr);
  if (n == 0 || n >= sizeof(buf)) return path;
  return buf;
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributes(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void Fill(HWND dlg, FileDlg& f) {
  f.entries.clear();
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile((f.dir + "*").c_str(), &fd);
  std::vector<std::string> folders, files;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name == ".") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (name == ".." && f.dir.size() <= 3) continue;  // a drive's root
        folders.push_back(name);
      } else if (MatchAny(f.pattern, name)) {
        files.push_back(name);
      }
    } while (FindNextFile(h, &fd));
    FindClose(h);
  }
  auto less = [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; };
  std::sort(folders.begin(), folders.end(), less);
  std::sort(files.begin(), files.end(), less);
  HWND list = GetDlgItem(dlg, kFileList);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& d : folders) {
    f.entries.emplace_back(d, true);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("[" + d + "]").c_str()));
  }
  for (const std::string& n : files) {
    f.entries.emplace_back(n, false);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  }
  SetDlgItemText(dlg, kFileFolderText, f.dir.c_str());
}

void Enter(HWND dlg, FileDlg& f, const std::string& folder) {
  f.dir = WithSlash(FullPath(folder));
  Fill(dlg, f);
}

std::string ItemText(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  int n = GetWindowTextLength(h);
  std::string s(static_cast<size_t>(std::max(0, n)) + 1, '\0');
  GetWindowText(h, s.data(), static_cast<int>(s.size()));
  s.resize(std::strlen(s.c_str()));
  return s;
}

// OK: a folder is entered, a pattern filters, a file ends the dialog.
void Accept(HWND dlg, FileDlg& f) {
  std::string text = ItemText(dlg, kFileNameEdit);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  int sel = static_cast<int>(SendDlgItemMessage(dlg, kFileList, LB_GETCURSEL, 0, 0));
  if (text.empty()) {
    if (sel >= 0 && sel < static_cast<int>(f.entries.size()) &&
        f.entries[static_cast<size_t>(sel)].second)
      Enter(dlg, f, f.dir + f.entries[static_cast<size_t>(sel)].first);
    return;
  }
  if (text.find_first_of("*?") != std::string::npos) {
    f.pattern = text;
    Fill(dlg, f);
    return;
  }
  bool absolute = text.size() >= 2 && (text[1] == ':' || text[0] == '\\' || text[0] == '/');
  std::string path = FullPath(absolute ? text : f.dir + text);
  if (IsFolder(path)) {
    Enter(dlg, f, path);
    SetDlgItemText(dlg, kFileNameEdit, "");
    return;
  }
  size_t slash = path.find_last_of('\\');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  OPENFILENAMEA* ofn = f.ofn;
  if (name.find('.') == std::string::npos && ofn->lpstrDefExt != nullptr &&
      *ofn->lpstrDefExt != '\0') {
    path += std::string(".") + ofn->lpstrDefExt;
    name += std::string(".") + ofn->lpstrDefExt;
  }
  char title[256] = {};
  GetWindowText(dlg, title, sizeof(title));
  bool exists = GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  std::string folder = slash == std::string::npos ? f.dir : path.substr(0, slash + 1);
  if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(folder)) {
    MessageBox(dlg, (path + "\nThe path does not exist.\nCheck the path and try again.").c_str(),
               title, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!f.save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
    MessageBox(dlg,
               (name + "\nFile not found.\nPlease verify the correct file name was given.").c_str(),
               title, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (f.save && exists && (ofn->Flags & OFN_OVERWRITEPROMPT)) {
    if (MessageBox(dlg, (path + " already exists.\nDo you want to replace it?").c_str(), title,
                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return;
  }
  if (ofn->lpstrFile == nullptr || path.size() + 1 > ofn->nMaxFile) {
    t_error = FNERR_BUFFERTOOSMALL;
    EndDialog(dlg, IDABORT);
    return;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  ofn->nFileOffset = static_cast<WORD>(path.size() - name.size());
  size_t dot = name.find_last_of('.');
  ofn->nFileExtension =
      static_cast<WORD>(dot == std::string::npos ? path.size() : ofn->nFileOffset + dot + 1);
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > name.size())
    std::memcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
  ofn->nFilterIndex =
      static_cast<DWORD>(SendDlgItemMessage(dlg, kFileTypeCombo, CB_GETCURSEL, 0, 0) + 1);
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectory(folder.c_str());
  EndDialog(dlg, IDOK);
}

INT_PTR FileDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* f = reinterpret_cast<FileDlg*>(lParam);
    SetWindowLongPtr(dlg, DWLP_USER, lParam);
    OPENFILENAMEA* ofn = f->ofn;
    SetWindowText(dlg,
                  ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : (f->save ? "Save As" : "Open"));
    SetDlgItemText(dlg, IDOK, f->save ? "&Save" : "&Open");
    HWND combo = GetDlgItem(dlg, kFileTypeCombo);
    for (const auto& flt : f->filters)
      SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(flt.first.c_str()));
    int index = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    if (index >= static_cast<int>(f->filters.size())) index = 0;
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    f->pattern = f->filters.empty() ? "*" : f->filters[static_cast<size_t>(index)].second;
    std::string start;
    std::string initial = ofn->lpstrFile != nullptr ? ofn->lpstrFile : "";
    if (!initial.empty() && initial.find('\\') != std::string::npos) {
      size_t slash = initial.find_last_of('\\');
      start = initial.substr(0, slash + 1);
      initial = initial.substr(slash + 1);
    }
    if (start.empty() || !IsFolder(start))
      start = ofn->lpstrInitialDir != nullptr && IsFolder(ofn->lpstrInitialDir)
                  ? ofn->lpstrInitialDir
                  : ".";
    f->dir = WithSlash(FullPath(start));
    SetDlgItemText(dlg, kFileNameEdit, initial.c_str());
    Fill(dlg, *f);
    return TRUE;
  }
  auto* f = reinterpret_cast<FileDlg*>(GetWindowLongPtr(dlg, DWLP_USER));
  if (f == nullptr || msg != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDOK) {
    Accept(dlg, *f);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  if (id == kFileTypeCombo && code == CBN_SELCHANGE) {
    int i = static_cast<int>(SendDlgItemMessage(dlg, kFileTypeCombo, CB_GETCURSEL, 0, 0));
    if (i >= 0 && i < static_cast<int>(f->filters.size()))
      f->pattern = f->filters[static_cast<size_t>(i)].second;
    Fill(dlg, *f);
    return TRUE;
  }
  if (id == kFileList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    int i = static_cast<int>(SendDlgItemMessage(dlg, kFileList, LB_GETCURSEL, 0, 0));
    if (i < 0 || i >= static_cast<int>(f->entries.size())) return TRUE;
    auto entry = f->entries[static_cast<size_t>(i)];
    if (code == LBN_SELCHANGE) {
      if (!entry.second) SetDlgItemText(dlg, kFileNameEdit, entry.first.c_str());
    } else if (entry.second) {
      Enter(dlg, *f, f->dir + entry.first);
    } else {
      SetDlgItemText(dlg, kFileNameEdit, entry.first.c_str());
      Accept(dlg, *f);
    }
    return TRUE;
  }
  return FALSE;
}

DialogItemTemplate ItemOf(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                          DWORD style) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.text = text;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_CHILD | WS_VISIBLE;
  return it;
}

const DialogTemplate& Template() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = kFileDialogTemplate;
    d.caption = "Open";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    d.cx = 280;
    d.cy = 160;
    d.items = {
        ItemOf("Static", -1, "Look in:", 6, 7, 40, 10, SS_LEFT),
        ItemOf("Static", kFileFolderText, "", 50, 7, 224, 10, SS_LEFT),
        ItemOf("ListBox", kFileList, "", 6, 20, 268, 94,
               WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT),
        ItemOf("Static", -1, "File &name:", 6, 122, 50, 10, SS_LEFT),
        ItemOf("Edit", kFileNameEdit, "", 60, 120, 150, 12,
               WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        ItemOf("Static", -1, "Files of &type:", 6, 140, 52, 10, SS_LEFT),
        ItemOf(WC_COMBOBOX, kFileTypeCombo, "", 60, 138, 150, 80, CBS_DROPDOWNLIST | WS_TABSTOP),
        ItemOf("Button", IDOK, "&Open", 220, 119, 54, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        ItemOf("Button", IDCANCEL, "Cancel", 220, 137, 54, 14, BS_PUSHBUTTON | WS_TABSTOP)};
    return d;
  }();
  return t;
}

BOOL Run(OPENFILENAMEA* ofn, bool save) {
  t_error = 0;
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  dialogs::FileDialogHandler handler;
  {
    std::lock_guard<std::mutex> g(g_lock);
    handler = g_handler;
  }
  if (handler) {
    int r = handler(ofn, save);
    if (r >= 0) return r == 1 ? TRUE : FALSE;
  }
  FileDlg f;
  f.ofn = ofn;
  f.save = save;
  for (LPCSTR p = ofn->lpstrFilter; p != nullptr && *p != '\0';) {
    std::string desc = p;
    p += desc.size() + 1;
    std::string pat = *p != '\0' ? p : "*";
    if (*p != '\0') p += pat.size() + 1;
    f.filters.emplace_back(desc, pat);
  }
  INT_PTR r = DialogBoxIndirectParam(ofn->hInstance, &Template(), ofn->hwndOwner, &FileDlgProc,
                                     reinterpret_cast<LPARAM>(&f));
  if (r == -1 && t_error == 0) t_error = CDERR_INITIALIZATION;
  return r == IDOK ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAMEA* ofn) { return Run(ofn, false); }
BOOL GetSaveFileName(OPENFILENAMEA* ofn) { return Run(ofn, true); }
DWORD CommDlgExtendedError() { return t_error; }

}  // namespace w32

namespace w32::dialogs {
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  std::lock_guard<std::mutex> g(g_lock);
  FileDialogHandler old = std::move(g_handler);
  g_handler = std::move(handler);
  return old;
}
}  // namespace w32::dialogs
