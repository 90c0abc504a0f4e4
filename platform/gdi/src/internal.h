// Internals shared by the gdi sources: region bands, the object table and
// the device context state.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "w32/gdi.h"
#include "w32/surface.h"

namespace w32::gdi::detail {

// ---- regions: horizontal bands of sorted, disjoint, non-touching spans ----
struct Span {
  int x0 = 0;  // first pixel
  int x1 = 0;  // one past the last pixel
  bool operator==(const Span&) const = default;
};

struct Band {
  int y0 = 0;
  int y1 = 0;  // exclusive
  std::vector<Span> spans;
};

class RegionData {
 public:
  RegionData() = default;
  static RegionData FromRect(int left, int top, int right, int bottom);
  // One row after another from `top`, each row's spans sorted and disjoint.
  static RegionData FromRows(int top, const std::vector<std::vector<Span>>& rows);

  bool empty() const { return bands_.empty(); }
  const std::vector<Band>& bands() const { return bands_; }
  RECT Box() const;
  int Complexity() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  bool Contains(int x, int y) const;
  // Spans of row y (null when the row is empty).
  const std::vector<Span>* RowSpans(int y) const;
  // Whether the region moved by (dx, dy) stays inside the integer range.
  bool CanOffset(int dx, int dy) const;
  // Moves the region; coordinates are held to the integer range.
  void Offset(std::int64_t dx, std::int64_t dy);
  bool operator==(const RegionData& o) const;

  static RegionData Combine(const RegionData& a, const RegionData& b, int mode);

  // Appends a band (bands must come in order); merges with an equal neighbour.
  void AppendBand(int y0, int y1, std::vector<Span> spans);

 private:
  std::vector<Band> bands_;
};

// Shape builders shared by regions and shape drawing (right/bottom excluded).
// Round rectangles give only the rows from firstRow to endRow - 1 (logical y;
// the first row returned is max(top, firstRow)).
std::vector<std::vector<Span>> RoundRectRows(int left, int top, int right, int bottom, int ew,
                                             int eh, int firstRow = INT_MIN, int endRow = INT_MAX);
// The region of a round rectangle: the shape of RoundRectRows without the
// rectangle's last column and row. nullopt when the corner ellipse is too
// large to build (more than 65536 pixels across or down).
std::optional<RegionData> RoundRectRegion(int left, int top, int right, int bottom, int ew, int eh);
// Rows of a polygon from firstRow to endRow - 1; nullopt when the rows asked
// for exceed maxRows.
std::optional<RegionData> PolygonRegion(const POINT* pts, int count, int fillMode,
                                        int firstRow = INT_MIN, int endRow = INT_MAX,
                                        std::int64_t maxRows = INT64_MAX);

// ---- objects ----
enum class Kind : std::uint8_t { Pen = 1, Brush = 2, DC = 3, Font = 6, Bitmap = 7, Region = 8 };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
};

struct PenObj : Object {
  PenObj() : Object(Kind::Pen) {}
  LOGPEN lp;
  bool dcPen = false;  // the DC_PEN stock pen: colour from the context
};

struct BrushObj : Object {
  BrushObj() : Object(Kind::Brush) {}
  LOGBRUSH lb;
  bool dcBrush = false;
};

struct RealizedFont;
struct FontObj : Object {
  FontObj() : Object(Kind::Font) {}
  LOGFONTA lf;
  std::shared_ptr<RealizedFont> realized;  // made on first use
  std::mutex realizeMutex;
};

struct BitmapObj : Object {
  BitmapObj() : Object(Kind::Bitmap) {}
  std::shared_ptr<Surface> surface;
  int bitsPixel = 32;  // depth reported by GetObject
  HDC selectedIn = 0;
  // DIB sections.
  bool dib = false;
  BITMAPINFOHEADER dibHeader;
  std::vector<RGBQUAD> palette;
  std::vector<std::uint8_t> dibStore;  // the bits of non-32-bit sections
  std::vector<std::uint32_t> dib32;    // the bits of 32-bit sections
  void* bits = nullptr;
  // Non-32-bit sections: bits <-> surface.
  void SyncBitsToSurface();
  void SyncSurfaceToBits();
};

// Non-32-bit DIB sections selected into a context (written back by GdiFlush).
void NoteSelected(const std::shared_ptr<BitmapObj>& b, bool selected);
std::vector<std::shared_ptr<BitmapObj>> SelectedSections();

struct RegionObj : Object {
  RegionObj() : Object(Kind::Region) {}
  RegionData rgn;
};

struct DCState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  // The selected objects themselves: a pen, brush or font deleted while
  // selected stays usable by the context until it is replaced.
  std::shared_ptr<Object> penObj, brushObj, fontObj;
  HBITMAP bitmap = 0;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = 0;
  POINT cur;
  POINT viewportOrg;
  POINT windowOrg;
  std::optional<RegionData> clip;  // device coordinates
};

struct DCObj : Object {
  enum class Type { Window, Memory, Info };
  DCObj() : Object(Kind::DC) {}
  Type type = Type::Memory;
  std::shared_ptr<Surface> surface;   // window: the window's; memory: the bitmap's
  RECT bounds;                        // window contexts: surface coordinates
  std::optional<RegionData> visible;  // surface coordinates
  DCState st;
  std::vector<DCState> saved;
  // Effective clip in surface coordinates, rebuilt when stale or when the
  // surface's size is no longer the one it was made for (a window resized
  // by its owner while another thread draws into it).
  RegionData effClip;
  bool clipStale = true;
  int clipWidth = -1, clipHeight = -1;
  std::mutex mutex;  // guards the state against concurrent users of one context
};

// The handle table.
HGDIOBJ AddObject(std::shared_ptr<Object> obj);
std::shared_ptr<Object> FindObject(HGDIOBJ h);
template <class T>
std::shared_ptr<T> Find(HGDIOBJ h, Kind k) {
  auto o = FindObject(h);
  if (!o || o->kind != k) return nullptr;
  return std::static_pointer_cast<T>(o);
}
bool RemoveObject(HGDIOBJ h);
HBITMAP StockBitmap();  // the 1x1 bitmap of a fresh memory context

// `count` pixels of a 24-bit row (blue, green, red bytes) as 0x00RRGGBB.
void BgrRowToPixels(const std::uint8_t* row, int count, std::uint32_t* out);
// Copies `count` pixels with stores that go around the cache (the rows do
// not overlap); StreamedRowsDone orders them before what follows.
void CopyRowStreaming(std::uint32_t* dst, const std::uint32_t* src, int count);
void StreamedRowsDone();
// Converts DIB rows to surface pixels. `row` points at one DIB row.
void DibRowToPixels(const std::uint8_t* row, int bitCount, const std::vector<std::uint32_t>& pal,
                    int x0, int count, std::uint32_t* out);
// A colour table as surface pixels; indexed depths get 2^bits entries
// (missing ones black), others (bitCount 0 or > 8) just the table.
std::vector<std::uint32_t> PalettePixels(const std::vector<RGBQUAD>& palette, int bitCount);
// Palette of a BITMAPINFO as surface pixels (empty for 24/32 bits).
std::vector<std::uint32_t> DibPalette(const BITMAPINFO* bmi);
// Checks a header that callers hand in; answers the colour count or -1.
int DibColorCount(const BITMAPINFOHEADER& h);

// A bitmap object made from a decoded image.
HBITMAP NewBitmap(std::shared_ptr<Surface> s, int bitsPixel);

// ---- drawing context of one call ----
// Resolves the context, its surface and clip; holds the surface lock.
class Target {
 public:
  // Also locks `other` (a blit's source image) when given.
  explicit Target(HDC hdc, const Surface* other = nullptr);
  bool ok() const { return dc_ != nullptr && surface_ != nullptr; }
  DCObj* dc() { return dc_.get(); }
  Surface& surface() { return *surface_; }
  const RegionData& clip() const { return dc_->effClip; }
  // Logical -> surface coordinates, held to the integer range (a coordinate
  // beyond it lies off every image either way).
  int X(std::int64_t x) const { return Saturate(x + dx_); }
  int Y(std::int64_t y) const { return Saturate(y + dy_); }
  std::int64_t dx() const { return dx_; }
  std::int64_t dy() const { return dy_; }
  static int Saturate(std::int64_t v) {
    return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
  }
  // Pixel operations on a row span in surface coordinates, clipped.
  void FillSpan(int y, int x0, int x1, std::uint32_t v);
  void XorSpan(int y, int x0, int x1, std::uint32_t v);
  void Plot(int x, int y, std::uint32_t v);  // honours ROP2
  // Calls f(x0, x1) for the clipped parts of [x0, x1) on row y.
  template <class F>
  void ForClipped(int y, int x0, int x1, F&& f) const {
    if (x0 >= x1) return;
    const auto* spans = dc_->effClip.RowSpans(y);
    if (!spans) return;
    for (const Span& s : *spans) {
      if (s.x1 <= x0) continue;
      if (s.x0 >= x1) break;
      f(s.x0 > x0 ? s.x0 : x0, s.x1 < x1 ? s.x1 : x1);
    }
  }

 private:
  std::shared_ptr<DCObj> dc_;
  std::unique_lock<std::mutex> dcLock_;
  std::shared_ptr<Surface> surface_;
  std::unique_lock<std::mutex> lock_;
  std::unique_lock<std::mutex> otherLock_;
  std::int64_t dx_ = 0;
  std::int64_t dy_ = 0;
};

// Rebuilds dc.effClip when stale (caller holds dc.mutex, not the surface's).
void RefreshClip(DCObj& dc);
// The same for a surface of the given size (caller holds the surface's lock).
void RefreshClipFor(DCObj& dc, int width, int height);
POINT DeviceOrigin(const DCObj& dc);  // surface position of device (0, 0)
// Surface coordinate minus logical coordinate of the context's pixels.
std::int64_t ShiftX(const DCObj& dc);
std::int64_t ShiftY(const DCObj& dc);

// The widest pen outline drawn, in pixels.
constexpr int kMaxPenWidth = 256;

// Pen and brush colours of a context (nullopt: draws nothing). BrushPixel
// takes a brush handle; SelectedBrushPixel the context's own brush.
std::optional<std::uint32_t> PenPixel(const DCObj& dc, int* width);
std::optional<std::uint32_t> BrushPixel(const DCObj& dc, HBRUSH brush);
std::optional<std::uint32_t> SelectedBrushPixel(const DCObj& dc);

// Fills a region given in surface coordinates.
void FillRegion(Target& t, const RegionData& r, std::uint32_t v);

}  // namespace w32::gdi::detail
