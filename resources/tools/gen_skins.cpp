// Draws the skin bitmaps of the client's windows with the project's own
// drawing layer and writes them as 24-bit BMP files under the given folder
// ("BMP/LOGIN/..."). Each bitmap has the size of the rectangle it is drawn
// into; the look is plain: a dark blue frame, light panels, round button
// faces in three states (normal, hover, pressed) with a letter glyph.
//
//   nvr_gen_skins <output folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nvr_gen_skins <output folder>\n");
    return 2;
  }
  g_root = argv[1];
  LoginSet();
  return g_ok ? 0 : 1;
}
