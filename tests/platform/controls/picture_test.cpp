// A dialog with every control, compared with a golden picture made by this
// test (NVR_UPDATE_GOLDEN=1 writes it anew).

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host.h"

namespace w32::test {
namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

bool ReadPng(const std::string& path, Image* out) {
  png_image img;
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(img.width);
  out->height = static_cast<int>(img.height);
  out->rgba.resize(PNG_IMAGE_SIZE(img));
  bool ok = png_image_finish_read(&img, nullptr, out->rgba.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

TEST(Picture, DialogWithEveryControl) {
  testkit::Desktop desk(800, 600);
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  Host host(
      desk,
      {Item("Button", 101, "Group", 4, 4, 120, 70, BS_GROUPBOX),
       Item("Button", 102, "Check box", 10, 16, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
       Item("Button", 103, "Radio one", 10, 30, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP),
       Item("Button", 104, "Radio two", 10, 44, 60, 10, BS_AUTORADIOBUTTON),
       Item("Static", 105, "Left text", 130, 6, 60, 10, SS_LEFT),
       Item("Static", 106, "Right text", 130, 18, 60, 10, SS_RIGHT),
       Item("Edit", 107, "Edit text", 130, 32, 70, 12, edit),
       Item("Edit", 108, "secret", 130, 48, 70, 12, edit | ES_PASSWORD),
       Item("ListBox", 109, "", 4, 80, 60, 40, WS_BORDER | LBS_NOTIFY, {"alpha", "beta", "gamma"}),
       Item("ScrollBar", 110, "", 70, 80, 8, 40, SBS_VERT),
       Item("msctls_progress32", 111, "", 84, 80, 80, 8, PBS_SMOOTH),
       Item("msctls_progress32", 112, "", 84, 92, 80, 8, 0),
       Item("msctls_trackbar32", 113, "", 84, 104, 80, 14, TBS_AUTOTICKS),
       Item("SysListView32", 114, "", 4, 124, 200, 40, WS_BORDER | LVS_REPORT | LVS_SINGLESEL),
       Item("Edit", 115, "line one\r\nline two\r\nline three\r\nline four", 170, 80, 60, 36,
            WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY),
       Item("Button", IDOK, "OK", 210, 130, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
       Item("Button", IDCANCEL, "Cancel", 210, 148, 40, 14, BS_PUSHBUTTON | WS_TABSTOP)},
      256, 170, "Controls");
  host.OnUiThread([&] {
    CheckDlgButton(host.dlg(), 102, BST_CHECKED);
    CheckDlgButton(host.dlg(), 104, BST_CHECKED);
    SendDlgItemMessage(host.dlg(), 109, LB_SETCURSEL, 1, 0);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMax = 99;
    si.nPage = 20;
    si.nPos = 30;
    SetScrollInfo(host.Item(110), SB_CTL, &si, TRUE);
    SendDlgItemMessage(host.dlg(), 111, PBM_SETPOS, 60, 0);
    SendDlgItemMessage(host.dlg(), 112, PBM_SETPOS, 40, 0);
    SendDlgItemMessage(host.dlg(), 113, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendDlgItemMessage(host.dlg(), 113, TBM_SETPOS, TRUE, 3);
    HWND lv = host.Item(114);
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const char* heads[] = {"Name", "Value"};
    for (int c = 0; c < 2; ++c) {
      LVCOLUMNA col;
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.fmt = c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      col.cx = 150;
      col.pszText = const_cast<char*>(heads[c]);
      SendMessage(lv, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    LVITEMA item;
    item.mask = LVIF_TEXT | LVIF_STATE;
    item.pszText = const_cast<char*>("first");
    item.state = item.stateMask = LVIS_SELECTED;
    SendMessage(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA sub;
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>("42");
    SendMessage(lv, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&sub));
    SetFocus(host.Item(IDCANCEL));
  });
  desk.WaitIdle();
  std::string golden = std::string(NVR_GOLDEN_DIR) + "/all_controls.png";
  std::string actual = (std::filesystem::temp_directory_path() / "nvr_all_controls.png").string();
  ASSERT_TRUE(desk.SaveWindowPng(host.dlg(), actual));
  const char* update = std::getenv("NVR_UPDATE_GOLDEN");
  if ((update != nullptr && std::string(update) == "1") || !std::filesystem::exists(golden)) {
    std::filesystem::create_directories(NVR_GOLDEN_DIR);
    std::filesystem::copy_file(actual, golden, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "golden picture written to " << golden;
  }
  Image want, got;
  ASSERT_TRUE(ReadPng(golden, &want));
  ASSERT_TRUE(ReadPng(actual, &got));
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  // Glyph edges may differ by a few levels between font renderer versions.
  size_t off = 0;
  for (size_t i = 0; i < got.rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(got.rgba[i + c] - want.rgba[i + c]));
    if (d > 48) ++off;
  }
  EXPECT_LE(off, got.rgba.size() / 4 / 200) << "differs from " << golden << ": see " << actual;
  std::remove(actual.c_str());
}

}  // namespace
}  // namespace w32::test
