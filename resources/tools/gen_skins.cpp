// Draws the skin bitmaps of the client's windows with the project's own
// drawing layer and writes them as 24-bit BMP files under the given folder
// ("BMP/LOGIN/...", and the dialogs' own pictures under "res/"). Each
// bitmap has the size of the rectangle it is drawn into; the look is plain:
// a dark blue frame, light panels, round button faces in three states
// (normal, hover, pressed) with a letter glyph.
//
// The main window's set follows its skin tables: the backgrounds and status
// bars of each layout mode, the title, power and panel buttons, and every
// model-button path of every device type at the size of its rectangle.
//
//   nvr_gen_skins <output folder>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "liveview/main_window_tables.h"
#include "w32/gdi.h"

namespace {

using w32::COLORREF;
using w32::HDC;
using w32::RGB;

constexpr COLORREF kFrameDark = RGB(22, 44, 92);
constexpr COLORREF kFrameLight = RGB(52, 92, 160);
constexpr COLORREF kPanel = RGB(226, 234, 244);
constexpr COLORREF kFace = RGB(64, 112, 184);
constexpr COLORREF kFaceHover = RGB(96, 148, 216);
constexpr COLORREF kFacePressed = RGB(36, 70, 128);
constexpr COLORREF kGlyph = RGB(255, 255, 255);

// A picture being drawn: a 32-bit DIB section selected into a memory context.
class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h) {
    w32::BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(w32::BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = w32::BI_RGB;
    dc_ = w32::CreateCompatibleDC(0);
    bitmap_ = w32::CreateDIBSection(dc_, &bmi, w32::DIB_RGB_COLORS, &bits_, 0, 0);
    old_ = w32::SelectObject(dc_, bitmap_);
  }
  ~Picture() {
    w32::SelectObject(dc_, old_);
    w32::DeleteObject(bitmap_);
    w32::DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

  void Fill(int l, int t, int r, int b, COLORREF c) {
    w32::RECT rc{l, t, r, b};
    w32::HBRUSH brush = w32::CreateSolidBrush(c);
    w32::FillRect(dc_, &rc, brush);
    w32::DeleteObject(brush);
  }
  // A vertical blend from `top` to `bottom`.
  void Gradient(COLORREF top, COLORREF bottom) {
    for (int y = 0; y < h_; ++y) {
      const int k = h_ > 1 ? y * 255 / (h_ - 1) : 0;
      auto mix = [&](int shift) {
        const int a = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
        return static_cast<w32::BYTE>(a + (b - a) * k / 255);
      };
      Fill(0, y, w_, y + 1, RGB(mix(0), mix(8), mix(16)));
    }
  }
  void RoundFace(int l, int t, int r, int b, COLORREF fill, COLORREF edge, int corner) {
    w32::HBRUSH brush = w32::CreateSolidBrush(fill);
    w32::HPEN pen = w32::CreatePen(w32::PS_SOLID, 1, edge);
    w32::HGDIOBJ ob = w32::SelectObject(dc_, brush);
    w32::HGDIOBJ op = w32::SelectObject(dc_, pen);
    w32::RoundRect(dc_, l, t, r, b, corner, corner);
    w32::SelectObject(dc_, ob);
    w32::SelectObject(dc_, op);
    w32::DeleteObject(brush);
    w32::DeleteObject(pen);
  }
  void Text(const std::string& text, int height, COLORREF c, bool bold = true) {
    w32::HFONT font = w32::CreateFontA(-height, 0, 0, 0, bold ? w32::FW_BOLD : 400, 0, 0, 0,
                                       w32::DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    w32::HGDIOBJ of = w32::SelectObject(dc_, font);
    w32::SetBkMode(dc_, w32::TRANSPARENT);
    w32::SetTextColor(dc_, c);
    w32::RECT rc{0, 0, w_, h_};
    w32::DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &rc,
                   w32::DT_CENTER | w32::DT_VCENTER | w32::DT_SINGLELINE);
    w32::SelectObject(dc_, of);
    w32::DeleteObject(font);
  }

  // Whether the text at that height fits inside the picture with the margins.
  bool Fits(const std::string& text, int height, int marginX, int marginY) {
    w32::HFONT font = w32::CreateFontA(-height, 0, 0, 0, w32::FW_BOLD, 0, 0, 0,
                                       w32::DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    w32::HGDIOBJ of = w32::SelectObject(dc_, font);
    w32::SIZE size{};
    w32::GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    w32::SelectObject(dc_, of);
    w32::DeleteObject(font);
    return size.cx <= w_ - 2 * marginX && size.cy <= h_ - 2 * marginY;
  }
  // Draws the first of the words (longest first) that fits whole, at the
  // largest height from `maxHeight` down to a readable 7 pixels; false when
  // none fits (the last one is then drawn at 6 pixels).
  bool FitText(const std::vector<std::string>& words, int maxHeight, COLORREF c) {
    const int marginX = 2, marginY = 1;
    for (const std::string& word : words)
      for (int height = maxHeight; height >= 7; --height)
        if (Fits(word, height, marginX, marginY)) {
          Text(word, height, c);
          return true;
        }
    Text(words.back(), 6, c);
    return Fits(words.back(), 6, marginX, marginY);
  }
  // A filled triangle pointing left, up, right or down (0-3) of side `s`
  // centred on (cx, cy).
  void Triangle(int cx, int cy, int s, int towards, COLORREF c) {
    const int a = s / 2;
    w32::POINT pts[3];
    switch (towards) {
      case 0:
        pts[0] = {cx - a, cy}, pts[1] = {cx + a, cy - a}, pts[2] = {cx + a, cy + a};
        break;
      case 1:
        pts[0] = {cx, cy - a}, pts[1] = {cx + a, cy + a}, pts[2] = {cx - a, cy + a};
        break;
      case 2:
        pts[0] = {cx + a, cy}, pts[1] = {cx - a, cy - a}, pts[2] = {cx - a, cy + a};
        break;
      default:
        pts[0] = {cx, cy + a}, pts[1] = {cx - a, cy - a}, pts[2] = {cx + a, cy - a};
        break;
    }
    w32::HBRUSH brush = w32::CreateSolidBrush(c);
    w32::HPEN pen = w32::CreatePen(w32::PS_SOLID, 1, c);
    w32::HGDIOBJ ob = w32::SelectObject(dc_, brush);
    w32::HGDIOBJ op = w32::SelectObject(dc_, pen);
    w32::Polygon(dc_, pts, 3);
    w32::SelectObject(dc_, ob);
    w32::SelectObject(dc_, op);
    w32::DeleteObject(brush);
    w32::DeleteObject(pen);
  }
  // The arrow of an arrow key: one triangle, two for the fast (turbo) look.
  void Arrow(int towards, bool fast, COLORREF c) {
    const int s = std::min(w_, h_) / 2;
    const bool across = towards == 0 || towards == 2;
    if (!fast) {
      Triangle(w_ / 2, h_ / 2, s, towards, c);
      return;
    }
    const int step = s / 2;
    Triangle(w_ / 2 - (across ? step / 2 + 1 : 0), h_ / 2 - (across ? 0 : step / 2 + 1),
             step * 2 - 1, towards, c);
    Triangle(w_ / 2 + (across ? step / 2 + 1 : 0), h_ / 2 + (across ? 0 : step / 2 + 1),
             step * 2 - 1, towards, c);
  }
  // A split screen of cols x rows panes (the multi-view keys).
  void Grid(int cols, int rows, COLORREF c) {
    const int l = 4, t = 3, r = w_ - 4, b = h_ - 3;
    for (int i = 0; i <= cols; ++i) {
      const int x = l + (r - 1 - l) * i / cols;
      Fill(x, t, x + 1, b, c);
    }
    for (int j = 0; j <= rows; ++j) {
      const int y = t + (b - 1 - t) * j / rows;
      Fill(l, y, r, y + 1, c);
    }
  }
  // A magnifying glass (the search of the recordings).
  void Magnifier(COLORREF c) {
    const int d = std::min(w_, h_) * 3 / 5;
    const int l = (w_ - d) / 2 - 1, t = (h_ - d) / 2 - 1;
    w32::HPEN pen = w32::CreatePen(w32::PS_SOLID, 1, c);
    w32::HGDIOBJ op = w32::SelectObject(dc_, pen);
    w32::HGDIOBJ ob = w32::SelectObject(dc_, w32::GetStockObject(w32::NULL_BRUSH));
    w32::Ellipse(dc_, l, t, l + d, t + d);
    w32::MoveToEx(dc_, l + d - 2, t + d - 2, nullptr);
    w32::LineTo(dc_, std::min(w_ - 3, l + d + 2), std::min(h_ - 3, t + d + 2));
    w32::SelectObject(dc_, ob);
    w32::SelectObject(dc_, op);
    w32::DeleteObject(pen);
  }

  // Writes a bottom-up 24-bit BI_RGB file.
  bool Save(const std::filesystem::path& path) const {
    w32::GdiFlush();
    std::filesystem::create_directories(path.parent_path());
    const int row = (w_ * 3 + 3) & ~3;
    std::vector<unsigned char> data(static_cast<std::size_t>(row) * h_);
    const auto* px = static_cast<const std::uint32_t*>(bits_);
    for (int y = 0; y < h_; ++y) {
      unsigned char* out = &data[static_cast<std::size_t>(h_ - 1 - y) * row];
      for (int x = 0; x < w_; ++x) {
        const std::uint32_t p = px[static_cast<std::size_t>(y) * w_ + x];
        out[x * 3] = p & 0xFF;
        out[x * 3 + 1] = (p >> 8) & 0xFF;
        out[x * 3 + 2] = (p >> 16) & 0xFF;
      }
    }
    w32::BITMAPFILEHEADER fh{};
    w32::BITMAPINFOHEADER ih{};
    ih.biSize = sizeof(ih);
    ih.biWidth = w_;
    ih.biHeight = h_;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = w32::BI_RGB;
    ih.biSizeImage = static_cast<w32::DWORD>(data.size());
    fh.bfType = 0x4D42;
    fh.bfOffBits = 14 + sizeof(ih);
    fh.bfSize = static_cast<w32::DWORD>(fh.bfOffBits + data.size());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The file header is 14 packed bytes.
    unsigned char head[14] = {'B', 'M'};
    auto put32 = [&](int at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) head[at + i] = (v >> (8 * i)) & 0xFF;
    };
    put32(2, fh.bfSize);
    put32(10, fh.bfOffBits);
    bool ok = std::fwrite(head, 1, 14, f) == 14 &&
              std::fwrite(&ih, 1, sizeof(ih), f) == sizeof(ih) &&
              std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
  }

 private:
  int w_, h_;
  HDC dc_;
  w32::HBITMAP bitmap_;
  w32::HGDIOBJ old_;
  void* bits_ = nullptr;
};

bool g_ok = true;
std::filesystem::path g_root;

void Save(const Picture& p, const std::string& rel) {
  if (!p.Save(g_root / rel)) {
    std::fprintf(stderr, "gen_skins: cannot write %s\n", rel.c_str());
    g_ok = false;
  }
}

// A frame piece: the dark blue gradient of the frame.
void FramePiece(const std::string& name, int w, int h) {
  Picture p(w, h);
  p.Gradient(kFrameLight, kFrameDark);
  Save(p, "BMP/LOGIN/" + name + ".bmp");
}

// A round button face with a glyph in three states.
void ButtonSet(const std::string& name, int size, const std::string& glyph) {
  const struct {
    const char* suffix;
    COLORREF face;
    int shift;
  } states[] = {{"", kFace, 0}, {"_over", kFaceHover, 0}, {"_down", kFacePressed, 1}};
  for (const auto& s : states) {
    Picture p(size, size);
    p.Fill(0, 0, size, size, kPanel);
    p.RoundFace(1 + s.shift, 1 + s.shift, size - 1 + s.shift, size - 1 + s.shift, s.face,
                kFrameDark, size / 3);
    p.Text(glyph, size / 2, kGlyph);
    Save(p, "BMP/LOGIN/" + name + s.suffix + ".bmp");
  }
}

void FieldIcon(const std::string& name, const std::string& glyph) {
  Picture p(28, 28);
  p.Fill(0, 0, 28, 28, kPanel);
  p.RoundFace(1, 1, 27, 27, kFrameLight, kFrameDark, 6);
  p.Text(glyph, 12, kGlyph);
  Save(p, "BMP/LOGIN/" + name + ".bmp");
}

void LoginSet() {
  Picture spacer(304, 341);
  spacer.Fill(0, 0, 304, 341, kPanel);
  Save(spacer, "BMP/LOGIN/spacer.bmp");
  FramePiece("left_top", 21, 34);
  FramePiece("right_top", 26, 34);
  FramePiece("top_middle1", 257, 12);
  FramePiece("top_middle2", 257, 22);
  FramePiece("left_down", 25, 22);
  FramePiece("right_down", 24, 22);
  FramePiece("down_middle", 255, 22);
  {
    Picture p(21, 285);
    p.Fill(0, 0, 21, 285, kFrameDark);
    p.Fill(15, 0, 21, 285, kFrameLight);
    Save(p, "BMP/LOGIN/left_middle.bmp");
  }
  {
    Picture p(26, 285);
    p.Fill(0, 0, 26, 285, kFrameDark);
    p.Fill(0, 0, 6, 285, kFrameLight);
    Save(p, "BMP/LOGIN/right_middle.bmp");
  }
  {
    // The progress piece: 16 x 10, so its 18 half-widths span 144 pixels.
    Picture p(16, 10);
    p.Fill(0, 0, 16, 10, RGB(157, 216, 244));
    p.RoundFace(0, 0, 16, 10, kFace, kFrameDark, 4);
    Save(p, "BMP/LOGIN/running.bmp");
  }
  for (int d = 0; d <= 10; ++d) {
    Picture p(10, 20);
    p.Gradient(kFrameLight, kFrameDark);
    p.Text(d < 10 ? std::string(1, static_cast<char>('0' + d)) : ".", 14, kGlyph);
    Save(p, d < 10 ? "BMP/LOGIN/login_" + std::to_string(d) + ".bmp" : "BMP/LOGIN/login_point.bmp");
  }
  ButtonSet("address", 34, "A");
  ButtonSet("search", 34, "S");
  ButtonSet("player", 34, "P");
  ButtonSet("download", 34, "U");
  ButtonSet("copy", 34, "C");
  ButtonSet("enter", 32, "OK");
  ButtonSet("cancel", 32, "X");
  FieldIcon("name", "U");
  FieldIcon("password", "*");
  FieldIcon("ip", "IP");
  FieldIcon("port", "#");
}

// The application information window: its background (304 x 238, the
// window's size), the logo at its place (71 x 74) and the OK button's two
// looks (49 x 25).
void AppInfoSet() {
  {
    Picture p(304, 238);
    p.Gradient(kFrameLight, kFrameDark);
    p.Fill(6, 30, 298, 232, kPanel);
    Save(p, "BMP/login_background.bmp");
  }
  {
    Picture p(71, 74);
    p.Fill(0, 0, 71, 74, kPanel);
    p.RoundFace(2, 2, 69, 72, kFace, kFrameDark, 18);
    p.Text("NVR", 18, kGlyph);
    Save(p, "BMP/KORVEX_LOGO.bmp");
  }
  for (const auto& [suffix, face] : {std::pair{"", kFace}, std::pair{"_over", kFaceHover}}) {
    Picture p(49, 25);
    p.Fill(0, 0, 49, 25, kPanel);
    p.RoundFace(0, 0, 49, 25, face, kFrameDark, 8);
    p.Text("OK", 12, kGlyph);
    Save(p, std::string("BMP/login_ok") + suffix + ".bmp");
  }
}

// A skin path of the tables ("BMP\\x.bmp") as a path under the output folder.
std::string Rel(const std::string& path) {
  std::string r = path;
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

// A flat face with a caption; the look follows the file's role: mouse-over
// files are lighter, disabled-look files grey.
void FlatButton(const std::string& path, int w, int h, const std::string& caption) {
  if (w <= 0 || h <= 0) return;
  COLORREF face = kFace;
  if (path.find("_over") != std::string::npos || path.find("_OVER") != std::string::npos ||
      path.find("_a.bmp") != std::string::npos)
    face = kFaceHover;
  if (path.find("_dis") != std::string::npos || path.find("_DIS") != std::string::npos ||
      path.find("_n_") != std::string::npos || path.find("_p_") != std::string::npos ||
      path.find("_n.bmp") != std::string::npos)
    face = RGB(150, 150, 150);
  Picture p(w, h);
  p.Fill(0, 0, w, h, kFrameDark);
  p.RoundFace(0, 0, w, h, face, kFrameLight, std::min(w, h) / 3);
  p.Text(caption, std::max(7, std::min(h * 2 / 3, 12)), kGlyph);
  Save(p, Rel(path));
}

// What a key of the control panel shows: words to try, longest first, or a
// drawn sign.
struct KeyLabel {
  std::vector<std::string> words;
  enum Sign { kWords, kArrow, kGrid, kMagnifier } sign = kWords;
  int a = 0, b = 0;  // kArrow: direction (left, up, right, down), fast; kGrid: columns, rows
};

// The name a key picture is known by: its file name without the folder, the
// layout group, the mouse-over and disabled-look marks, in lower case.
std::string KeyName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* prefix :
       {"second_col_", "2col_", "n_qvga_", "p_qvga_", "n_vga_", "p_vga_", "qvga_", "vga_"})
    if (name.rfind(prefix, 0) == 0) name = name.substr(std::string(prefix).size());
  for (const char* suffix : {"_over", "_a", "_dis", "_n_vga", "_n_qvga", "_p_vga", "_p_qvga"}) {
    const std::string s = suffix;
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
      name.erase(name.size() - s.size());
  }
  return name;
}

KeyLabel LabelOf(const std::string& path) {
  const std::string name = KeyName(path);
  auto words = [](std::initializer_list<std::string> w) { return KeyLabel{w}; };
  auto arrow = [](int towards, bool fast) {
    return KeyLabel{{}, KeyLabel::kArrow, towards, fast ? 1 : 0};
  };
  auto grid = [](int cols, int rows) { return KeyLabel{{}, KeyLabel::kGrid, cols, rows}; };
  if (name.rfind("ch", 0) == 0 && name.size() <= 4 &&
      std::isdigit(static_cast<unsigned char>(name[2])))
    return words({name.substr(2)});  // channel n, or preset n of a PTZ unit
  static const struct {
    const char* name;
    std::initializer_list<const char*> words;
  } kWords[] = {
      {"pip", {"PIP"}},
      {"pop", {"POP"}},
      {"71013", {"MULTI", "MC"}},
      {"auto", {"AUTO"}},
      {"vcr", {"VCR"}},
      {"live", {"LIVE"}},
      {"freeze", {"FREEZE", "FRZ"}},
      {"zoom_in", {"Z+"}},
      {"zoom_out", {"Z-"}},
      {"focus_in", {"F+"}},
      {"focus_out", {"F-"}},
      {"zoom_turbo_in", {"TZ+", "Z+"}},
      {"zoom_turbo_out", {"TZ-", "Z-"}},
      {"focus_turbo_in", {"TF+", "F+"}},
      {"focus_turbo_out", {"TF-", "F-"}},
      {"zoom_in_max", {"Z MAX", "ZMAX"}},
      {"zoom_out_max", {"Z MIN", "ZMIN"}},
      {"pluse", {"+"}},
      {"minus", {"-"}},
      {"power_reset", {"POWER", "PWR"}},
      {"reboot", {"REBOOT", "RBT"}},
      {"enter", {"ENTER", "ENT", "OK"}},
      {"control_panel_enter", {"ENTER", "ENT", "OK"}},
      {"stop_recording", {"STOP REC", "SREC"}},
      {"recording", {"REC"}},
      {"room", {"ZOOM"}},
      {"select", {"SELECT", "SEL"}},
      {"lock", {"LOCK"}},
      {"search", {"SEARCH", "SRCH"}},
      {"stop", {"STOP"}},
      {"rew", {"REW", "<<"}},
      {"fast", {"FWD", ">>"}},
      {"pause", {"PAUSE", "||"}},
      {"slow", {"SLOW"}},
      {"play", {"PLAY"}},
      {"menu", {"MENU", "M"}},
      {"tubro_close", {"TURBO", "TRB", "T"}},
      {"tubro", {"TURBO", "TRB", "T"}},
      {"ptz_off", {"PTZ", "P"}},
      {"ptz_on", {"PTZ", "P"}},
      {"alarm_enable_close", {"RETR", "R"}},
      {"alarm_enable", {"RETR", "R"}},
      {"digital_zoom", {"DZOOM", "DZ"}},
      {"control_panel_set", {"SET"}},
      {"sequence", {"SEQ"}},
      {"ptz_action", {"ACT", "A"}},
      {"ptz_preset", {"PRE", "P"}},
  };
  for (const auto& w : kWords)
    if (name == w.name) {
      KeyLabel l;
      for (const char* word : w.words) l.words.push_back(word);
      return l;
    }
  static const char* const kArrows[] = {"left", "up", "right", "down"};
  for (int i = 0; i < 4; ++i) {
    if (name == kArrows[i]) return arrow(i, false);
    if (name == std::string(kArrows[i]) + "_turbo") return arrow(i, true);
  }
  if (name == "cut4") return grid(2, 2);
  if (name == "cut9") return grid(3, 3);
  if (name == "cut16") return grid(4, 4);
  if (name == "cut8") return grid(4, 2);
  // The escape picture is shown only by the search of the recordings
  // ("Search dvr video data"): no type's panel has the escape key.
  if (name == "esc") return KeyLabel{{}, KeyLabel::kMagnifier};
  std::string caption;
  for (char c : name)
    if (c != '_' && caption.size() < 3)
      caption += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return words({caption});
}

// A key of the control panel: the flat face of the file's role (lighter for
// mouse-over files, grey for the disabled look, amber for a switched-on
// state) with its label drawn whole inside the face.
void KeyButton(const std::string& path, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const std::string name = KeyName(path);
  COLORREF face = kFace;
  if (path.find("_over") != std::string::npos || path.find("_OVER") != std::string::npos ||
      path.find("_a.bmp") != std::string::npos)
    face = kFaceHover;
  if (name == "tubro" || name == "ptz_on" || name == "alarm_enable" || name == "ptz_preset")
    face = RGB(214, 140, 30);
  if (path.find("_dis") != std::string::npos || path.find("_DIS") != std::string::npos ||
      path.find("_n_") != std::string::npos || path.find("_p_") != std::string::npos)
    face = RGB(150, 150, 150);
  Picture p(w, h);
  p.Fill(0, 0, w, h, kPanel);
  p.RoundFace(0, 0, w, h, face, kFrameLight, std::min(w, h) / 3);
  const KeyLabel label = LabelOf(path);
  switch (label.sign) {
    case KeyLabel::kArrow:
      p.Arrow(label.a, label.b != 0, kGlyph);
      break;
    case KeyLabel::kGrid:
      p.Grid(label.a, label.b, kGlyph);
      break;
    case KeyLabel::kMagnifier:
      p.Magnifier(kGlyph);
      break;
    default:
      if (!p.FitText(label.words, std::max(7, std::min(h * 2 / 3, 12)), kGlyph)) {
        std::fprintf(stderr, "gen_skins: the label of %s does not fit %d x %d\n", path.c_str(), w,
                     h);
        g_ok = false;
      }
  }
  Save(p, Rel(path));
}

// The top of the expanded window's panel in layout mode m: just above the
// highest key any type shows there.
int PanelTop(int m) {
  int top = 100000;
  for (int t = 0; t < kDeviceTypeCount; ++t)
    for (const ModelButtonEntry& e : ModelButtonTable()[t].entries)
      if ((e.flags & kMbPresent) && e.rect[m].right > e.rect[m].left)
        top = std::min(top, static_cast<int>(e.rect[m].top));
  return top - 2;
}

void MainWindowSet() {
  // Per layout mode 0-5: background collapsed and expanded, then the status bar.
  const char* const modes[6] = {"N_VGA", "N_QVGA", "P_VGA", "P_QVGA", "N_QVGA", "P_QVGA"};
  for (int m = 0; m < 4; ++m) {
    const auto& w = LayoutTable[m].w;
    for (int expanded = 0; expanded < 2; ++expanded) {
      const int width = expanded ? w[6] : w[2], height = expanded ? w[7] : w[3];
      Picture p(width, height);
      p.Gradient(kFrameLight, kFrameDark);
      p.Fill(w[12] - 2, w[13] - 2, w[14] + 2, w[15] + 2, RGB(0, 0, 0));
      if (expanded) p.Fill(4, PanelTop(m), width - 4, height - 6, kPanel);
      Save(p, std::string("BMP/") + modes[m] + (expanded ? "_BG_EX" : "_BG") + ".bmp");
    }
    Picture bar(w[18] - w[16], w[19] - w[17]);
    bar.Fill(0, 0, w[18] - w[16], w[19] - w[17], RGB(200, 208, 222));
    Save(bar, m % 2 ? "BMP/StatusBar.bmp" : "BMP/VGA_Status_Bar.bmp");
    // The panel buttons of the mode.
    for (const char* dir : {"PANELUP", "PANELDOWN"})
      for (const char* over : {"", "_OVER"})
        FlatButton(std::string("BMP/") + modes[m] + "_" + dir + over + ".bmp", w[26], w[27],
                   dir[5] == 'U' ? "v" : "^");
    // The turbo arrows of the mode, at the sizes of their keys.
    const ModelButtonEntry* keys = ModelButtonTable()[0].entries;
    const struct {
      const char* name;
      int entry;
    } arrows[] = {{"LEFT", 54}, {"UP", 55}, {"DOWN", 57}, {"RIGHT", 58}};
    for (const auto& a : arrows)
      for (const char* over : {"", "_OVER"}) {
        const w32::RECT& r = keys[a.entry].rect[m];
        KeyButton(std::string("BMP/") + modes[m] + "_" + a.name + "_TURBO" + over + ".bmp",
                  r.right - r.left, r.bottom - r.top);
      }
  }
  {
    const auto& w = LayoutTable[0].w;
    Picture alarm(w[77] - w[75], w[78] - w[76]);
    alarm.Fill(0, 0, w[77] - w[75], w[78] - w[76], RGB(200, 30, 30));
    alarm.Text("!", 12, kGlyph);
    Save(alarm, "BMP/alarm.bmp");
    Picture online(w[77] - w[75], w[78] - w[76]);
    online.Fill(0, 0, w[77] - w[75], w[78] - w[76], RGB(40, 160, 60));
    online.Text("U", 11, kGlyph);
    Save(online, "BMP/Online_User_ICON.bmp");
    const struct {
      const char* name;
      const char* glyph;
    } titles[] = {{"Hide", "_"}, {"Fullscreen", "o"}, {"Close", "x"}};
    for (const auto& t : titles)
      for (const char* over : {"", "_a"})
        FlatButton(std::string("BMP/Title_Bar_") + t.name + over + ".bmp", w[34], w[35], t.glyph);
    for (const char* state : {"", "_over", "_down"})
      FlatButton(std::string("BMP/power") + state + ".bmp", w[20], w[21], "P");
  }
  for (const char* name : {"zoom_turbo_in", "zoom_turbo_out", "focus_turbo_in", "focus_turbo_out"})
    for (const char* over : {"", "_a"})
      KeyButton(std::string("BMP/2Col_") + name + over + ".bmp", 26, 23);
  // The channel bar: "DVR" and channels 1-16 (current and other look, each
  // with its hover image) and the two paging arrows.
  for (int n = 0; n <= 16; ++n) {
    const std::string name = n == 0 ? "dvr" : std::to_string(n);
    const std::string caption = n == 0 ? "DVR" : std::to_string(n);
    for (const char* state : {"_Enable", "_Disable"})
      for (const char* over : {"", "_over"}) {
        const std::string path = "BMP/Channel_" + name + state + over + ".bmp";
        if (state[1] == 'E') {
          Picture p(n == 0 ? 40 : 35, 28);
          p.Fill(0, 0, n == 0 ? 40 : 35, 28, kFrameDark);
          p.RoundFace(0, 0, n == 0 ? 40 : 35, 28, *over ? RGB(255, 200, 80) : RGB(230, 160, 40),
                      kFrameLight, 8);
          p.Text(caption, 12, kGlyph);
          Save(p, path);
        } else {
          FlatButton(path, n == 0 ? 40 : 35, 28, caption);
        }
      }
  }
  for (const char* side : {"Left", "Right"})
    for (const char* state : {"", "_Down"})
      FlatButton(std::string("BMP/Channel_") + side + state + ".bmp", 9, 16,
                 side[0] == 'L' ? "<" : ">");
  // The function buttons, 26 x 26, in the allowed and the refused ("_n") look.
  const struct {
    const char* name;
    const char* glyph;
  } functions[] = {{"link", "L"},
                   {"link_off", "l"},
                   {"qvga", "Q"},
                   {"vga", "V"},
                   {"high", "H"},
                   {"mid", "M"},
                   {"low", "W"},
                   {"Image_Quality", "C"},
                   {"snapshoot", "S"},
                   {"Record_Button", "R"},
                   {"Recording_Button", "*"},
                   {"system_setting", "#"}};
  for (const auto& f : functions) {
    for (const char* look : {"", "_over", "_down"})
      FlatButton(std::string("BMP/") + f.name + look + ".bmp", 26, 26, f.glyph);
    FlatButton(std::string("BMP/") + f.name + "_n.bmp", 26, 26, f.glyph);
  }
  // Every model-button path of every type, at the size of its mode's rectangle.
  std::set<std::string> drawn;
  const ModelButtonBlock* blocks = ModelButtonTable();
  for (int t = 0; t < kDeviceTypeCount; ++t)
    for (const ModelButtonEntry& e : blocks[t].entries)
      for (int i = 0; i < 12; ++i) {
        if (!e.bitmaps[i] || !drawn.insert(e.bitmaps[i]).second) continue;
        const int mode = e.kind == kMbKindTwoImage ? (i < 6 ? 0 : 2) : i / 3;
        const w32::RECT& r = e.rect[mode];
        KeyButton(e.bitmaps[i], r.right - r.left, r.bottom - r.top);
      }
}

// The colour adjustment dialog: its frame pieces, logo, buttons and row icons.
void ColorDialogSet() {
  const struct {
    const char* name;
    int w, h;
  } frame[] = {{"TitleLeft", 40, 30},  {"TitleRight", 40, 30},  {"TilteBar_ess", 4, 30},
               {"LeftSide_ess", 6, 4}, {"RightSide_ess", 6, 4}, {"BottomLeft", 10, 8},
               {"BottomRight", 10, 8}, {"Bottom_ess", 4, 8}};
  for (const auto& f : frame) {
    Picture p(f.w, f.h);
    p.Gradient(kFrameLight, kFrameDark);
    Save(p, std::string("BMP/") + f.name + ".bmp");
  }
  {
    Picture logo(64, 20);
    logo.Fill(0, 0, 64, 20, kFrameDark);
    logo.Text("COLOR", 12, kGlyph);
    Save(logo, "BMP/Player_Logo.bmp");
  }
  const struct {
    const char* name;
    int w;
    const char* caption;
  } buttons[] = {{"apply", 88, "Apply"}, {"ok", 44, "OK"}, {"default", 88, "Default"}};
  for (const auto& b : buttons)
    for (const char* over : {"", "_over"})
      FlatButton(std::string("BMP/Dialog_") + b.name + over + ".bmp", b.w, 25, b.caption);
  const struct {
    const char* name;
    const char* glyph;
  } icons[] = {{"Brightness", "B"}, {"Contrast", "C"}, {"Hue", "H"}, {"Saturation", "S"}};
  for (const auto& i : icons)
    FlatButton(std::string("BMP/Dialog_") + i.name + ".bmp", 20, 20, i.glyph);
}

// The sensor toolbar: its background and the up and down pictures of its buttons.
void SensorToolbarSet() {
  {
    Picture bg(45, 300);
    bg.Gradient(kFrameLight, kFrameDark);
    Save(bg, "BMP/CMOS/ToolBarBG.bmp");
  }
  const struct {
    const char* name;
    const char* glyph;
  } buttons[] = {{"FullFrame", "F"},  {"QFrame_LT", "LT"}, {"QFrame_RT", "RT"}, {"QFrame_LB", "LB"},
                 {"QFrame_RB", "RB"}, {"QFrame_CN", "C"},  {"CMOS_HR", "H"},    {"CMOS_VR", "V"}};
  for (const auto& b : buttons) {
    FlatButton(std::string("BMP/CMOS/") + b.name + "_UP.bmp", 30, 30, b.glyph);
    // The down picture: the pressed face.
    Picture p(30, 30);
    p.Fill(0, 0, 30, 30, kFrameDark);
    p.RoundFace(0, 0, 30, 30, kFacePressed, kFrameLight, 10);
    p.Text(b.glyph, 12, kGlyph);
    Save(p, std::string("BMP/CMOS/") + b.name + "_DOWN.bmp");
  }
}

}  // namespace

// The date/time editor's drop-down picture, "res/mybutton/calendar.bmp":
// a small calendar sheet on pure red, which the button takes as transparent.
void DateEditorSet() {
  Picture p(13, 12);
  p.Fill(0, 0, 13, 12, RGB(255, 0, 0));
  p.Fill(1, 1, 12, 11, RGB(90, 90, 90));       // the sheet's edge
  p.Fill(2, 4, 11, 10, RGB(255, 255, 255));    // the days
  p.Fill(2, 2, 11, 4, RGB(40, 90, 170));       // the month band
  for (int x = 3; x < 11; x += 2)
    for (int y = 5; y < 10; y += 2) p.Fill(x, y, x + 1, y + 1, RGB(60, 60, 60));
  Save(p, "res/mybutton/calendar.bmp");
}

// The folder picker's item images, "res/folder_picker.bmp": 15 images of
// 17 x 16 side by side on white, which the picker's image list takes as the
// mask colour. The folders (closed, open) get a tab on top; the drive kinds
// and the network kinds a plain box, each in a colour of its own.
void FolderPickerSet() {
  constexpr int kWidth = 17, kHeight = 16, kCount = 15;
  static const COLORREF kColours[kCount] = {0x40D0F0, 0x20A0E0, 0x808080, 0x606060, 0x40A040,
                                            0xC0C0C0, 0xA040A0, 0xC08040, 0xA06020, 0x804000,
                                            0x2080C0, 0xE0E0E0, 0x4080A0, 0x2060A0, 0x000080};
  Picture p(kWidth * kCount, kHeight);
  p.Fill(0, 0, kWidth * kCount, kHeight, RGB(255, 255, 255));
  for (int i = 0; i < kCount; ++i) {
    const int x = i * kWidth;
    p.Fill(x + 2, i < 2 ? 5 : 3, x + 15, 14, kColours[i]);
    if (i < 2) p.Fill(x + 2, 3, x + 8, 5, kColours[i]);
  }
  Save(p, "res/folder_picker.bmp");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nvr_gen_skins <output folder>\n");
    return 2;
  }
  g_root = argv[1];
  LoginSet();
  AppInfoSet();
  MainWindowSet();
  ColorDialogSet();
  SensorToolbarSet();
  DateEditorSet();
  FolderPickerSet();
  return g_ok ? 0 : 1;
}
