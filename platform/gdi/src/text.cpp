// Fonts and text through FreeType: face mapping, realised fonts with their
// metrics and glyph cache, TextOut, ExtTextOut, DrawText and measurement.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "internal.h"

namespace w32::gdi::detail {

struct Glyph {
  int width = 0, rows = 0, left = 0, top = 0, advance = 0;
  std::vector<std::uint8_t> coverage;  // rows x width, 0..255
};

struct RealizedFont {
  FT_Face face = nullptr;
  std::mutex mutex;  // guards the face and the glyph cache
  bool mono = false;
  int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  int aveWidth = 0, maxWidth = 0, weight = FW_NORMAL;
  int underlinePos = 1, underlineSize = 1, strikePos = 0, strikeSize = 1;
  std::unordered_map<char32_t, Glyph> glyphs;

  int height() const { return ascent + descent; }
  const Glyph& Get(char32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    // Control characters (a line break, a tab, ...) are not glyphs: drawn on
    // one line they show nothing and take no room, never the font's box.
    if (cp < 0x20 || cp == 0x7F) return glyphs.emplace(cp, std::move(g)).first->second;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, flags) == 0) {
      FT_GlyphSlot slot = face->glyph;
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(slot->bitmap.width);
      g.rows = static_cast<int>(slot->bitmap.rows);
      g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
      for (int y = 0; y < g.rows; ++y) {
        const unsigned char* src =
            slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
        for (int x = 0; x < g.width; ++x) {
          std::uint8_t v = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                               ? ((src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                               : src[x];
          g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) +
                     static_cast<size_t>(x)] = v;
        }
      }
    }
    return glyphs.emplace(cp, std::move(g)).first->second;
  }
  ~RealizedFont();
};

namespace {

std::recursive_mutex g_ftMutex;  // the library, face creation and release
FT_Library g_ft = nullptr;

enum class Family { Sans, Serif, Mono };

}  // namespace

RealizedFont::~RealizedFont() {
  std::lock_guard lock(g_ftMutex);
  if (face) FT_Done_Face(face);
}

namespace {

Family FamilyOf(const LOGFONTA& lf) {
  static const char* const kSans[] = {"Arial",          "Helvetica",      "MS Sans Serif",
                                      "MS Shell Dlg",   "MS Shell Dlg 2", "Microsoft Sans Serif",
                                      "Tahoma",         "Verdana",        "System",
                                      "Liberation Sans"};
  static const char* const kSerif[] = {"Times New Roman", "Times", "MS Serif", "Liberation Serif"};
  static const char* const kMono[] = {"Courier New", "Courier",        "Fixedsys",
                                      "Terminal",    "Lucida Console", "Liberation Mono"};
  const char* face = lf.lfFaceName;
  for (const char* n : kSans)
    if (strcasecmp(face, n) == 0) return Family::Sans;
  for (const char* n : kSerif)
    if (strcasecmp(face, n) == 0) return Family::Serif;
  for (const char* n : kMono)
    if (strcasecmp(face, n) == 0) return Family::Mono;
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
    return Family::Mono;
  if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return Family::Serif;
  return Family::Sans;
}

// Font files of the Debian font packages, with a search as the last resort.
std::string FontFile(Family family, bool bold, bool italic) {
  static const char* const kLib[3] = {"LiberationSans", "LiberationSerif", "LiberationMono"};
  static const char* const kDejaVu[3] = {"DejaVuSans", "DejaVuSerif", "DejaVuSansMono"};
  const int f = static_cast<int>(family);
  const char* libStyle =
      bold ? (italic ? "-BoldItalic" : "-Bold") : (italic ? "-Italic" : "-Regular");
  const char* dvStyle =
      family == Family::Serif
          ? (bold ? (italic ? "-BoldItalic" : "-Bold") : (italic ? "-Italic" : ""))
          : (bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : ""));
  std::vector<std::string> names = {
      std::string(kLib[f]) + libStyle + ".ttf", std::string(kDejaVu[f]) + dvStyle + ".ttf",
      std::string(kLib[f]) + "-Regular.ttf", std::string(kDejaVu[f]) + ".ttf"};
  static const char* const kDirs[] = {"/usr/share/fonts/truetype/liberation/",
                                      "/usr/share/fonts/truetype/liberation2/",
                                      "/usr/share/fonts/truetype/dejavu/"};
  std::error_code ec;
  for (const auto& n : names)
    for (const char* d : kDirs)
      if (std::filesystem::exists(std::string(d) + n, ec)) return std::string(d) + n;
  // Anywhere under the font folders: the wanted names first, then any TrueType file.
  std::string any;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const auto& n : names)
      if (name == n) return it->path().string();
    if (any.empty() && it->path().extension() == ".ttf") any = it->path().string();
  }
  return any;
}

int Scale(long units, int ppem, int upem) {
  return static_cast<int>(std::lround(static_cast<double>(units) * ppem / upem));
}

// Largest character size in pixels that fonts are realised at.
constexpr int kMaxPixelEm = 2048;

using FontKey = std::tuple<std::string, int, int, int, bool>;  // file, height, width, weight, mono

std::shared_ptr<RealizedFont> Realize(const LOGFONTA& lf) {
  const bool bold = lf.lfWeight >= FW_SEMIBOLD;
  const bool italic = lf.lfItalic != 0;
  const std::string file = FontFile(FamilyOf(lf), bold, italic);
  const bool mono = lf.lfQuality == NONANTIALIASED_QUALITY;
  FontKey key{file, lf.lfHeight, lf.lfWidth, lf.lfWeight, mono};
  static std::map<FontKey, std::weak_ptr<RealizedFont>> cache;
  std::lock_guard lock(g_ftMutex);
  if (auto f = cache[key].lock()) return f;
  if (!g_ft && FT_Init_FreeType(&g_ft) != 0) return nullptr;
  auto rf = std::make_shared<RealizedFont>();
  if (file.empty() || FT_New_Face(g_ft, file.c_str(), 0, &rf->face) != 0) return nullptr;
  FT_Face face = rf->face;
  const int upem = face->units_per_EM ? face->units_per_EM : 2048;
  long winAscent = face->ascender, winDescent = -face->descender, avgUnits = 0;
  long strikeUnits = upem / 4, strikeSizeUnits = face->underline_thickness;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      winAscent = os2->usWinAscent;
      winDescent = os2->usWinDescent;
    }
    avgUnits = os2->xAvgCharWidth;
    strikeUnits = os2->yStrikeoutPosition;
    strikeSizeUnits = os2->yStrikeoutSize;
  }
  // Negative heights give the em size, positive ones the cell height. Sizes
  // are held to kMaxPixelEm so that one glyph never needs more than a few
  // megabytes.
  int ppem;
  if (lf.lfHeight < 0) {
    ppem = static_cast<int>(std::min<std::int64_t>(-std::int64_t{lf.lfHeight}, kMaxPixelEm));
  } else {
    int cell = lf.lfHeight == 0 ? 16 : static_cast<int>(std::min<LONG>(lf.lfHeight, kMaxPixelEm));
    ppem = std::clamp(Scale(cell, upem, static_cast<int>(winAscent + winDescent)), 1, kMaxPixelEm);
  }
  int xppem = ppem;
  if (lf.lfWidth > 0 && avgUnits > 0)
    xppem = static_cast<int>(std::clamp<double>(
        std::lround(static_cast<double>(lf.lfWidth) * upem / avgUnits), 1, kMaxPixelEm));
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xppem), static_cast<FT_UInt>(ppem)) != 0)
    return nullptr;
  rf->mono = mono;
  rf->weight = lf.lfWeight ? static_cast<int>(lf.lfWeight) : FW_NORMAL;
  rf->ascent = Scale(winAscent, ppem, upem);
  rf->descent = Scale(winDescent, ppem, upem);
  rf->internalLeading = std::max(0, rf->height() - ppem);
  // The line spacing beyond the cell (face->height is the font's line distance).
  rf->externalLeading = std::max(0, Scale(face->height - (winAscent + winDescent), ppem, upem));
  rf->aveWidth = avgUnits > 0 ? Scale(avgUnits, xppem, upem) : rf->Get('x').advance;
  rf->maxWidth = Scale(face->max_advance_width, xppem, upem);
  rf->underlinePos = std::max(1, Scale(-face->underline_position, ppem, upem));
  rf->underlineSize = std::max(1, Scale(face->underline_thickness, ppem, upem));
  rf->strikePos = std::max(1, Scale(strikeUnits, ppem, upem));
  rf->strikeSize = std::max(1, Scale(strikeSizeUnits, ppem, upem));
  cache[key] = rf;
  return rf;
}

// The realised font of a context's selected font object.
std::shared_ptr<RealizedFont> FontOf(const std::shared_ptr<Object>& obj,
                                     LOGFONTA* lfOut = nullptr) {
  auto f = std::static_pointer_cast<FontObj>(obj);
  if (!f) f = Find<FontObj>(GetStockObject(SYSTEM_FONT), Kind::Font);
  if (lfOut) *lfOut = f->lf;
  std::lock_guard lock(f->realizeMutex);
  if (!f->realized) f->realized = Realize(f->lf);
  return f->realized;
}

std::u32string Decode(LPCSTR s, int n) {
  std::u32string out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(Cp1252ToCodePoint(static_cast<unsigned char>(s[i])));
  return out;
}

int Width(RealizedFont& f, const std::u32string& text) {
  std::lock_guard lock(f.mutex);
  int w = 0;
  for (char32_t c : text) w += f.Get(c).advance;
  return w;
}

// Draws a line of text with its cell's top-left at (x, top), surface
// coordinates; `limit` (surface coordinates) further clips it when given.
// Answers the advance width.
struct LineStyle {
  std::uint32_t color = 0;
  std::optional<std::uint32_t> background;
  bool underline = false, strike = false;
  int underlineIndex = -1;  // a prefix character's underline
  const INT* dx = nullptr;
  const RECT* limit = nullptr;
};

// A logical rectangle in surface coordinates, normalised and cut to the
// clip box (empty when nothing of it shows).
RECT SurfaceRect(const Target& t, const RECT& rc) {
  const RECT box = t.clip().Box();
  auto cut = [](std::int64_t a, std::int64_t lo, std::int64_t hi) {
    return static_cast<LONG>(std::clamp(a, lo, std::max(lo, hi)));
  };
  const std::int64_t l = std::min(rc.left, rc.right) + std::int64_t{t.dx()};
  const std::int64_t r = std::max(rc.left, rc.right) + std::int64_t{t.dx()};
  const std::int64_t tp = std::min(rc.top, rc.bottom) + std::int64_t{t.dy()};
  const std::int64_t b = std::max(rc.top, rc.bottom) + std::int64_t{t.dy()};
  return RECT{cut(l, box.left, box.right), cut(tp, box.top, box.bottom),
              cut(r, box.left, box.right), cut(b, box.top, box.bottom)};
}

// Positions are 64-bit (a line may start anywhere and run any length) and
// are cut to the clip box before they become pixel coordinates.
std::int64_t DrawLine(Target& t, RealizedFont& f, std::int64_t x, std::int64_t top,
                      const std::u32string& text, const LineStyle& st) {
  std::lock_guard lock(f.mutex);
  std::vector<std::int64_t> pos(text.size() + 1, x);
  for (size_t i = 0; i < text.size(); ++i)
    pos[i + 1] = pos[i] + (st.dx ? st.dx[i] : f.Get(text[i]).advance);
  const std::int64_t width = pos.back() - x;
  const std::int64_t baseline = top + f.ascent;
  const RECT box = t.clip().Box();
  auto span = [&](std::int64_t y, std::int64_t x0, std::int64_t x1, auto&& fn) {
    if (y < box.top || y >= box.bottom) return;
    x0 = std::max<std::int64_t>(x0, box.left);
    x1 = std::min<std::int64_t>(x1, box.right);
    if (st.limit) {
      if (y < st.limit->top || y >= st.limit->bottom) return;
      x0 = std::max<std::int64_t>(x0, st.limit->left);
      x1 = std::min<std::int64_t>(x1, st.limit->right);
    }
    if (x0 < x1) t.ForClipped(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), fn);
  };
  auto fill = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::uint32_t v) {
    for (std::int64_t y = std::max<std::int64_t>(y0, box.top);
         y < std::min<std::int64_t>(y1, box.bottom); ++y)
      span(y, x0, x1, [&](int a, int b) {
        std::uint32_t* row = t.surface().Row(static_cast<int>(y));
        std::fill(row + a, row + b, v);
      });
  };
  if (st.background) fill(x, top, x + width, top + f.height(), *st.background);
  const std::uint32_t c = st.color;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = f.Get(text[i]);
    const std::int64_t gx = pos[i] + g.left, gy = baseline - g.top;
    for (int r = 0; r < g.rows; ++r) {
      const std::int64_t y = gy + r;
      const std::uint8_t* cov =
          g.coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(g.width);
      span(y, gx, gx + g.width, [&](int a, int b) {
        std::uint32_t* p = t.surface().Row(static_cast<int>(y));
        for (int xx = a; xx < b; ++xx) {
          const unsigned k = cov[xx - gx];
          if (k == 0) continue;
          if (k == 255) {
            p[xx] = c;
            continue;
          }
          const std::uint32_t d = p[xx];
          auto mix = [&](int sh) {
            unsigned cs = (c >> sh) & 255, ds = (d >> sh) & 255;
            return ((cs * k + ds * (255 - k) + 127) / 255) << sh;
          };
          p[xx] = mix(16) | mix(8) | mix(0);
        }
      });
    }
  }
  if (st.underline)
    fill(x, baseline + f.underlinePos, x + width, baseline + f.underlinePos + f.underlineSize, c);
  if (st.strike)
    fill(x, baseline - f.strikePos, x + width, baseline - f.strikePos + f.strikeSize, c);
  if (st.underlineIndex >= 0 && static_cast<size_t>(st.underlineIndex) < text.size()) {
    const int i = st.underlineIndex;
    fill(pos[static_cast<size_t>(i)], baseline + f.underlinePos, pos[static_cast<size_t>(i) + 1],
         baseline + f.underlinePos + f.underlineSize, c);
  }
  return width;
}

}  // namespace

// Text of one call: x, y logical; draws according to the context's alignment.
BOOL TextCall(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT count,
              const INT* dx) {
  Target t(hdc);
  if (!t.dc()) return FALSE;
  if (count > 0 && !s) return FALSE;
  LOGFONTA lf;
  auto font = FontOf(t.dc()->st.fontObj, &lf);
  if (!font) return FALSE;
  const std::u32string text = Decode(s ? s : "", static_cast<int>(count));
  const UINT align = t.dc()->st.textAlign;
  if (align & TA_UPDATECP) {
    x = t.dc()->st.cur.x;
    y = t.dc()->st.cur.y;
  }
  std::int64_t width = 0;
  if (dx) {
    for (UINT i = 0; i < count; ++i) width += dx[i];
  } else {
    width = Width(*font, text);
  }
  if (align & TA_UPDATECP) {
    // The position stays in the integer range.
    if ((align & TA_CENTER) == TA_LEFT)
      t.dc()->st.cur.x = Target::Saturate(t.dc()->st.cur.x + width);
    else if ((align & TA_CENTER) == TA_RIGHT)
      t.dc()->st.cur.x = Target::Saturate(t.dc()->st.cur.x - width);
  }
  if (!t.ok()) return TRUE;
  const std::uint32_t bk = PixelFromColor(t.dc()->st.bkColor);
  // The rectangle may come with its corners in either order (the framework's
  // 3-D frames pass negative extents); it is cut to the clip box.
  RECT limit;
  if (rc) limit = SurfaceRect(t, *rc);
  if ((options & ETO_OPAQUE) && rc && !t.clip().empty()) {
    // Only the rows inside the clip box are visited.
    const RECT box = t.clip().Box();
    for (int yy = std::max<int>(limit.top, box.top); yy < std::min<int>(limit.bottom, box.bottom);
         ++yy)
      t.FillSpan(yy, limit.left, limit.right, bk);
  }
  if (text.empty()) return TRUE;
  std::int64_t left = x;
  if ((align & TA_CENTER) == TA_CENTER)
    left = std::int64_t{x} - width / 2;
  else if ((align & TA_CENTER) == TA_RIGHT)
    left = std::int64_t{x} - width;
  std::int64_t top = y;
  if ((align & TA_BASELINE) == TA_BASELINE)
    top = std::int64_t{y} - font->ascent;
  else if ((align & TA_BASELINE) == TA_BOTTOM)
    top = std::int64_t{y} - font->height();
  LineStyle st;
  st.color = PixelFromColor(t.dc()->st.textColor);
  if (t.dc()->st.bkMode == OPAQUE) st.background = bk;
  st.underline = lf.lfUnderline != 0;
  st.strike = lf.lfStrikeOut != 0;
  st.dx = dx;
  st.limit = (options & ETO_CLIPPED) && rc ? &limit : nullptr;
  DrawLine(t, *font, left + t.dx(), top + t.dy(), text, st);
  return TRUE;
}

namespace {

struct DtLine {
  std::u32string text;
  int underline = -1;
};

// Removes "&" prefixes: "&&" is one "&", "&x" underlines x.
DtLine StripPrefix(const std::u32string& s, bool hide) {
  DtLine l;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != U'&' && !hide) l.underline = static_cast<int>(l.text.size());
    } else if (s[i] == U'&') {
      continue;
    }
    l.text.push_back(s[i]);
  }
  return l;
}

}  // namespace

int DrawTextCall(HDC hdc, LPCSTR s, int count, RECT* rc, UINT format) {
  if (!s || !rc) return 0;
  if (count < 0) count = static_cast<int>(std::strlen(s));
  Target t(hdc);
  if (!t.dc()) return 0;
  LOGFONTA lf;
  auto font = FontOf(t.dc()->st.fontObj, &lf);
  if (!font) return 0;
  std::u32string all = Decode(s, count);
  if (format & DT_EXPANDTABS) {
    std::u32string out;
    for (char32_t c : all) {
      if (c == U'\t')
        out.append(8, U' ');
      else
        out.push_back(c);
    }
    all = std::move(out);
  }
  const std::int64_t boxW = std::int64_t{rc->right} - rc->left;
  // Lines: split at line ends unless single-line; wrap at blanks on request.
  std::vector<std::u32string> raw;
  if (format & DT_SINGLELINE) {
    raw.push_back(all);
  } else {
    std::u32string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == U'\r' || all[i] == U'\n') {
        raw.push_back(cur);
        cur.clear();
        if (all[i] == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
      } else {
        cur.push_back(all[i]);
      }
    }
    raw.push_back(cur);
  }
  std::vector<DtLine> lines;
  for (const auto& r : raw) {
    DtLine l =
        (format & DT_NOPREFIX) ? DtLine{r, -1} : StripPrefix(r, (format & DT_HIDEPREFIX) != 0);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || Width(*font, l.text) <= boxW) {
      lines.push_back(std::move(l));
      continue;
    }
    // Greedy wrap at blanks; a word wider than the box stands alone.
    std::u32string line;
    size_t i = 0;
    while (i < l.text.size()) {
      size_t j = l.text.find(U' ', i);
      if (j == std::u32string::npos) j = l.text.size();
      std::u32string word = l.text.substr(i, j - i);
      std::u32string trial = line.empty() ? word : line + U' ' + word;
      if (!line.empty() && Width(*font, trial) > boxW) {
        lines.push_back({line, -1});
        line = word;
      } else {
        line = std::move(trial);
      }
      i = j + 1;
    }
    lines.push_back({line, -1});
  }
  if (format & DT_END_ELLIPSIS) {
    for (auto& l : lines) {
      if (Width(*font, l.text) <= boxW) continue;
      std::u32string base = l.text;
      while (!base.empty() && Width(*font, base + U"...") > boxW) base.pop_back();
      l.text = base + U"...";
      if (l.underline >= static_cast<int>(base.size())) l.underline = -1;
    }
  }
  const int lineH = font->height();
  const int textH = static_cast<int>(std::min<std::int64_t>(
      std::int64_t{lineH} * static_cast<std::int64_t>(lines.size()), INT_MAX));
  int widest = 0;
  for (const auto& l : lines) widest = std::max(widest, Width(*font, l.text));
  if (format & DT_CALCRECT) {
    rc->right = Target::Saturate(std::int64_t{rc->left} + widest);
    rc->bottom = Target::Saturate(std::int64_t{rc->top} + textH);
    return textH;
  }
  std::int64_t y = rc->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rc->top + (std::int64_t{rc->bottom} - rc->top - lineH) / 2;
    else if (format & DT_BOTTOM)
      y = std::int64_t{rc->bottom} - lineH;
  }
  // The height of the text drawn, measured from the rectangle's top.
  auto drawn = [&](std::int64_t end) {
    return static_cast<int>(std::clamp<std::int64_t>(end - rc->top, INT_MIN, INT_MAX));
  };
  if (!t.ok()) return drawn(y + textH);
  // A rectangle turned inside out shows nothing.
  const bool inverted = rc->right < rc->left || rc->bottom < rc->top;
  RECT limit = inverted ? RECT{} : SurfaceRect(t, *rc);
  LineStyle st;
  st.color = PixelFromColor(t.dc()->st.textColor);
  if (t.dc()->st.bkMode == OPAQUE) st.background = PixelFromColor(t.dc()->st.bkColor);
  st.underline = lf.lfUnderline != 0;
  st.strike = lf.lfStrikeOut != 0;
  st.limit = (format & DT_NOCLIP) ? nullptr : &limit;
  for (const auto& l : lines) {
    const int w = Width(*font, l.text);
    std::int64_t x = rc->left;
    if (format & DT_CENTER)
      x = rc->left + (boxW - w) / 2;
    else if (format & DT_RIGHT)
      x = std::int64_t{rc->right} - w;
    st.underlineIndex = l.underline;
    DrawLine(t, *font, x + t.dx(), y + t.dy(), l.text, st);
    y += lineH;
  }
  return drawn(y);
}

}  // namespace w32::gdi::detail

namespace w32 {

using namespace gdi::detail;  // NOLINT

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return 0;
  auto f = std::make_shared<FontObj>();
  f->lf = *lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddObject(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  auto dc = Find<DCObj>(hdc, Kind::DC);
  if (!dc || !tm) return FALSE;
  std::shared_ptr<Object> h;
  {
    std::lock_guard lock(dc->mutex);
    h = dc->st.fontObj;
  }
  LOGFONTA lf;
  auto f = FontOf(h, &lf);
  if (!f) return FALSE;
  *tm = TEXTMETRICA{};
  tm->tmHeight = f->height();
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  tm->tmInternalLeading = f->internalLeading;
  tm->tmExternalLeading = f->externalLeading;
  tm->tmAveCharWidth = f->aveWidth;
  tm->tmMaxCharWidth = f->maxWidth;
  tm->tmWeight = f->weight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  // Low bit set means variable pitch; 0x06: vector, TrueType.
  tm->tmPitchAndFamily = static_cast<BYTE>((FamilyOf(lf) == Family::Mono ? 0 : 1) | 0x06 |
                                           (lf.lfPitchAndFamily & 0xF0));
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR s, int count, SIZE* size) {
  auto dc = Find<DCObj>(hdc, Kind::DC);
  if (!dc || !size || count < 0 || (count > 0 && !s)) return FALSE;
  std::shared_ptr<Object> h;
  {
    std::lock_guard lock(dc->mutex);
    h = dc->st.fontObj;
  }
  auto f = FontOf(h);
  if (!f) return FALSE;
  size->cx = Width(*f, Decode(s ? s : "", count));
  size->cy = f->height();
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR s, int count) {
  if (count < 0) return FALSE;
  return TextCall(hdc, x, y, 0, nullptr, s, static_cast<UINT>(count), nullptr);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT count,
                 const INT* dx) {
  return TextCall(hdc, x, y, options, rc, s, count, dx);
}

int DrawTextA(HDC hdc, LPCSTR s, int count, RECT* rc, UINT format) {
  return DrawTextCall(hdc, s, count, rc, format);
}

}  // namespace w32
