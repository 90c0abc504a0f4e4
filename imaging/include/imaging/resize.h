// The image scaling library's public entry: resizes a region of a packed
// 8-bit three-channel image through the processor variant chosen by
// ProcessorTypeIndex.
#pragma once

#include <atomic>
#include <cstdint>

namespace imaging {

struct ImageSize {
  std::int32_t width;
  std::int32_t height;
};

struct ImageRect {
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
};

// Interpolation codes.
enum : std::int32_t {
  InterpolationNearest = 1,
  InterpolationLinear = 2,
  InterpolationCubic = 4,
  InterpolationSuperSample = 8,
  InterpolationLanczos = 16,
};

// Status codes: 0 success, negative errors, positive warnings.
enum : std::int32_t {
  ResizeStatusOk = 0,
  ResizeStatusCpuNotSupported = 20,
  ResizeStatusUnknownCpuCode = 21,
  ResizeStatusRoiOutside = 29,
  // No variant is installed at the current processor index (index 0, or a
  // variant not built into this program); nothing is written.
  ResizeStatusNoVariant = -1,
  ResizeStatusBadSize = -6,
  ResizeStatusNullPointer = -8,
  ResizeStatusNoMemory = -9,
  ResizeStatusBadStep = -14,
  ResizeStatusBadInterpolation = -22,
  ResizeStatusBadFactor = -23,
};

using ResizeFn = std::int32_t (*)(const std::uint8_t* src, ImageSize srcSize, std::int32_t srcStep,
                                  ImageRect srcRoi, std::uint8_t* dst, std::int32_t dstStep,
                                  ImageSize dstSize, double xFactor, double yFactor,
                                  std::int32_t interpolation);

// Resizes srcRoi of src by xFactor x yFactor into dst (dstSize pixels at
// most). Pixels are three consecutive bytes; steps are bytes between rows.
std::int32_t ResizeImage_8u_C3R(const std::uint8_t* src, ImageSize srcSize, std::int32_t srcStep,
                                ImageRect srcRoi, std::uint8_t* dst, std::int32_t dstStep,
                                ImageSize dstSize, double xFactor, double yFactor,
                                std::int32_t interpolation);

// The variant built from plain integer and scalar floating-point code.
std::int32_t ResizeVariant1(const std::uint8_t* src, ImageSize srcSize, std::int32_t srcStep,
                            ImageRect srcRoi, std::uint8_t* dst, std::int32_t dstStep,
                            ImageSize dstSize, double xFactor, double yFactor,
                            std::int32_t interpolation);

// Processor index into ResizeVariantTable; 1 at load.
extern std::atomic<std::int32_t> ProcessorTypeIndex;

// Variants by processor index: 0 is empty, 1 is ResizeVariant1, 2 to 4 are
// the further processor variants (empty until those are built).
inline constexpr int kResizeVariantCount = 5;
extern const ResizeFn ResizeVariantTable[kResizeVariantCount];

// The registration record of the entry in the process-wide dispatch list.
struct ResizeDispatchRecord {
  const char* domain;
  const char* name;
  const ResizeFn* table;
  ResizeDispatchRecord* next;
};
extern ResizeDispatchRecord* ResizeDispatchList;
extern ResizeDispatchRecord ResizeDispatchEntry;
// Links ResizeDispatchEntry in front of ResizeDispatchList; runs once among
// the static initialisers.
void RegisterResizeDispatch();

}  // namespace imaging
