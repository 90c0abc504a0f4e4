// Whether a window shows its skin: its pixels, read through the test kit,
// against the bitmap files the build drew.
//
//   const testsupport::SkinPicture close = testsupport::LoadSkinPicture(folder + "BMP\\x.bmp");
//   EXPECT_EQ(testsupport::ShowsOneOf(desk, key, {&close, &closeOver}), "");
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "liveview/main_window_tables.h"
#include "liveview/velmoran_dlg.h"
#include "w32/gdi.h"
#include "w32/testkit_user.h"

namespace testsupport {

// A bitmap file's pixels (COLORREF, rows top-down) as the program loads it.
struct SkinPicture {
  std::string name;
  int width = 0, height = 0;
  std::vector<w32::COLORREF> pixels;
  w32::COLORREF At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The pixels of a bitmap file given by its full Windows path; none when it
// cannot be read.
inline SkinPicture LoadSkinPicture(const std::string& path) {
  SkinPicture picture;
  picture.name = path.substr(path.rfind('\\') + 1);
  const w32::HBITMAP bitmap = static_cast<w32::HBITMAP>(
      w32::LoadImageA(0, path.c_str(), w32::IMAGE_BITMAP, 0, 0, w32::LR_LOADFROMFILE));
  if (!bitmap) return picture;
  w32::BITMAP info = {};
  w32::GetObject(bitmap, sizeof info, &info);
  picture.width = info.bmWidth;
  picture.height = info.bmHeight;
  const w32::HDC dc = w32::CreateCompatibleDC(0);
  const w32::HGDIOBJ old = w32::SelectObject(dc, bitmap);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(w32::GetPixel(dc, x, y));
  w32::SelectObject(dc, old);
  w32::DeleteDC(dc);
  w32::DeleteObject(bitmap);
  return picture;
}

// "" when the window's client area shows the part (left, top, width,
// height) of the picture at the same place; else what differs.
inline std::string ShowsPart(const w32::testkit::Desktop& desk, w32::HWND hwnd,
                             const SkinPicture& picture, int left, int top, int width, int height) {
  if (picture.pixels.empty()) return picture.name + " could not be read";
  if (left + width > picture.width || top + height > picture.height)
    return picture.name + " is smaller than the part";
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      if (desk.Pixel(hwnd, x, y) != picture.At(x, y))
        return picture.name + " is not shown at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

// "" when the window's whole client area shows one of the pictures (a key
// shows its plain, pointed-at or pressed image); else what it shows instead.
inline std::string ShowsOneOf(const w32::testkit::Desktop& desk, w32::HWND hwnd,
                              std::initializer_list<const SkinPicture*> pictures) {
  if (!hwnd || !desk.Visible(hwnd)) return "not shown";
  const w32::RECT client = desk.ClientRect(hwnd);
  const int width = client.right - client.left, height = client.bottom - client.top;
  std::string compared;
  for (const SkinPicture* p : pictures) {
    if (p->width != width || p->height != height) continue;
    if (ShowsPart(desk, hwnd, *p, 0, 0, width, height).empty()) return "";
    compared += " " + p->name;
  }
  if (compared.empty())
    return "no image is " + std::to_string(width) + " by " + std::to_string(height);
  return "shows none of" + compared;
}

// "" when the main window shows its skin, the files under "BMP\" of
// `folder` (Windows form, ending in "\"): the frame (the background's
// corners below the picture), the title bar's close key, the connect key,
// the channel keys, the panel's expand or collapse key and each key of the
// panel that shows (those of the unit type `unitType`); else what it shows
// instead. `layoutIndex` is the window's layout row.
inline std::string MainWindowShowsItsSkin(const w32::testkit::Desktop& desk, w32::HWND main,
                                          const std::string& folder, int layoutIndex,
                                          int unitType) {
  auto load = [&](const std::string& name) { return LoadSkinPicture(folder + "BMP\\" + name); };
  auto shown = [&](int id) {
    const w32::HWND h = desk.Child(main, id);
    return h && desk.Visible(h) ? h : w32::HWND(0);
  };
  std::string why;
  auto note = [&](const std::string& what, const std::string& differs) {
    if (!differs.empty()) why += what + ": " + differs + "\n";
  };

  // The frame: a patch in each corner below the picture, away from the
  // rounded edge.
  static const char* const kBackgrounds[6][2] = {
      {"N_VGA_BG.bmp", "N_VGA_BG_EX.bmp"},   {"N_QVGA_BG.bmp", "N_QVGA_BG_EX.bmp"},
      {"P_VGA_BG.bmp", "P_VGA_BG_EX.bmp"},   {"P_QVGA_BG.bmp", "P_QVGA_BG_EX.bmp"},
      {"N_QVGA_BG.bmp", "N_QVGA_BG_EX.bmp"}, {"P_QVGA_BG.bmp", "P_QVGA_BG_EX.bmp"}};
  const bool expanded = shown(IDC_PANEL_COLLAPSE) != 0;
  const auto& w = LayoutTable[layoutIndex % kLayoutRowCount].w;
  const int at = expanded ? 4 : 8;
  const SkinPicture frame = load(kBackgrounds[LayoutModeOf(layoutIndex)][expanded ? 1 : 0]);
  if (frame.width != w[at + 2] - w[at] || frame.height != w[at + 3] - w[at + 1]) {
    note("frame", frame.name + " does not fit the window");
  } else {
    for (int x : {16, frame.width - 32})
      note("frame", ShowsPart(desk, main, frame, x, frame.height - 24, 16, 16));
  }

  const SkinPicture close = load("Title_Bar_Close.bmp"), closeOver = load("Title_Bar_Close_a.bmp");
  note("close key", ShowsOneOf(desk, desk.Child(main, IDC_TITLE_CLOSE), {&close, &closeOver}));
  std::vector<SkinPicture> link;
  for (const char* name :
       {"link", "link_over", "link_off", "link_off_over", "link_n", "link_off_n"})
    link.push_back(load(std::string(name) + ".bmp"));
  note("connect key", ShowsOneOf(desk, desk.Child(main, IDC_CONNECT),
                                 {&link[0], &link[1], &link[2], &link[3], &link[4], &link[5]}));

  int channels = 0;
  for (int n = 1; n <= 16; ++n) {
    const w32::HWND key = shown(8410 + n);
    if (!key) continue;
    ++channels;
    const std::string stem = "Channel_" + std::to_string(n);
    const SkinPicture on = load(stem + "_Enable.bmp"), onOver = load(stem + "_Enable_over.bmp"),
                      off = load(stem + "_Disable.bmp"), offOver = load(stem + "_Disable_over.bmp");
    note(stem, ShowsOneOf(desk, key, {&on, &onOver, &off, &offOver}));
  }
  if (channels == 0) why += "no channel key shows\n";

  std::vector<SkinPicture> panel;
  for (const char* mode : {"N_VGA", "N_QVGA", "P_VGA", "P_QVGA"})
    for (const char* suffix : {".bmp", "_OVER.bmp"})
      panel.push_back(load(std::string(mode) + (expanded ? "_PANELDOWN" : "_PANELUP") + suffix));
  note(expanded ? "collapse key" : "expand key",
       ShowsOneOf(desk, shown(expanded ? IDC_PANEL_COLLAPSE : IDC_PANEL_EXPAND),
                  {&panel[0], &panel[1], &panel[2], &panel[3], &panel[4], &panel[5], &panel[6],
                   &panel[7]}));

  // The keys of the panel: each shows one of its images.
  int keys = 0;
  for (const ModelButtonEntry& e : ModelButtonTable()[unitType].entries) {
    const w32::HWND key = e.id ? shown(e.id) : w32::HWND(0);
    if (!key || key == desk.Child(main, IDC_CONNECT)) continue;
    ++keys;
    std::vector<SkinPicture> images;
    for (const char* path : e.bitmaps)
      if (path) images.push_back(LoadSkinPicture(folder + path));
    std::string differs = "shows none of its images";
    for (const SkinPicture& image : images)
      if (ShowsOneOf(desk, key, {&image}).empty()) differs.clear();
    note("panel key " + std::to_string(e.id), differs);
  }
  if (expanded && keys == 0) why += "no panel key shows\n";
  return why;
}

}  // namespace testsupport
