// Common utilities.
#include "core/utilities.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/app_state.h"
#include "w32/cpu.h"

using w32::BYTE;
using w32::DWORD;

BYTE IsModel626MFamily(std::string_view id) { return id == "626M" || id == "618M" || id == "614M"; }
BYTE IsModel652M(std::string_view id) { return id == "652M"; }
BYTE IsModel830T(std::string_view id) { return id == "830T"; }
BYTE IsModel351HFamily(std::string_view id) { return id == "351H" || id == "353H" || id == "355H"; }
int HasCapability(DWORD capabilityBits, DWORD mask) { return (capabilityBits & mask) ? 1 : 0; }

namespace {
std::string_view ProductId() {
  return g_lpApp ? std::string_view(static_cast<const char*>(g_lpApp->str_ProductID))
                 : std::string_view();
}
}  // namespace

BYTE IsModel626MFamily() { return IsModel626MFamily(ProductId()); }
BYTE IsModel652M() { return IsModel652M(ProductId()); }
BYTE IsModel830T() { return IsModel830T(ProductId()); }
BYTE IsModel351HFamily() { return IsModel351HFamily(ProductId()); }
BYTE IsMultiChannel() { return g_lpApp ? BYTE(g_lpApp->b_MultiChannel) : BYTE(0); }
int HasCapability(DWORD mask) {
  return g_lpApp ? HasCapability(DWORD(g_lpApp->dw_CapabilityBits), mask) : 0;
}

BYTE CodeToIndex(BYTE code) {
  for (BYTE i = 0; i < 11; ++i)
    if (kPeripheralModelCodes[i] == code) return i;
  return 0;
}

BYTE IndexToCode(BYTE index) { return index <= 10 ? kPeripheralModelCodes[index] : BYTE(0); }

// Asked of the layer's processor, which answers zeros where there is no
// identification instruction (and tests replace with a made-up one).
int IsMMXSupported() { return int((w32::CurrentProcessor().Cpuid(1).edx >> 23) & 1u); }

namespace {

// 0 equal, 1 first lower, 2 first higher: the first differing character,
// taken as a signed 8-bit code, decides.
int CompareFour(const char* a, const char* b) {
  for (int i = 0; i < 4; ++i) {
    signed char x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
    if (x < y) return 1;
    if (x > y) return 2;
  }
  return 0;
}

}  // namespace

int CompareFWVersion(CString first, CString second) {
  if (first.GetLength() != 4 || second.GetLength() != 4) return -1;
  return CompareFour(first, second);
}

int FilterNumberString(char* text, BYTE mode) {
  if (!text) return 0;
  size_t len = strnlen(text, 256);
  if (len >= 256) return 0;
  char buf[256] = {};
  size_t n = 0;
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    if (mode > 1) break;
    if (c >= '0' && c <= '9')
      buf[n++] = c;
    else if (mode == 0 && c == '-' && n == 0)
      buf[n++] = c;
  }
  std::memcpy(text, buf, n + 1);
  return 1;
}

int LoadToggleCaptions(w32::UINT stringId, char* first, char* second) {
  CString entry;
  entry.LoadString(stringId);
  if (first) std::memset(first, 0, kToggleCaptionSize);
  if (second) std::memset(second, 0, kToggleCaptionSize);
  std::string_view all(entry.GetString());
  size_t dollar = all.find('$');
  std::string_view a = all.substr(0, dollar);
  std::string_view b =
      dollar == std::string_view::npos ? std::string_view() : all.substr(dollar + 1);
  // Captions longer than the buffers are cut; the buffers stay terminated.
  if (first) a.substr(0, kToggleCaptionSize - 1).copy(first, kToggleCaptionSize - 1);
  if (second) b.substr(0, kToggleCaptionSize - 1).copy(second, kToggleCaptionSize - 1);
  return 1;
}

int CheckFirmwareFileHeader(const BYTE* image, DWORD size, const char* deviceVersion,
                            int* headerLength) {
  std::string head(reinterpret_cast<const char*>(image), std::min<DWORD>(image ? size : 0, 100));
  size_t s1 = head.find(';');
  size_t s2 = s1 == std::string::npos ? s1 : head.find(';', s1 + 1);
  size_t s3 = s2 == std::string::npos ? s2 : head.find(';', s2 + 1);
  if (s3 == std::string::npos) return -1;
  std::string maker = head.substr(0, s1), version = head.substr(s1 + 1, s2 - s1 - 1),
              model = head.substr(s2 + 1, s3 - s2 - 1);
  if (maker != "KORVEX" || model != "QK652S") return -1;
  std::string dev = deviceVersion ? deviceVersion : "";
  char devFour[4];
  if (dev.size() >= 7) {
    for (int i = 0; i < 4; ++i) devFour[i] = dev[size_t(2 * i)];
  } else if (dev.size() >= 4) {
    std::memcpy(devFour, dev.data(), 4);
  } else {
    return -2;
  }
  if (version.size() != 4 || CompareFour(version.c_str(), devFour) != 2) return -2;
  if (headerLength) *headerLength = int(s3 + 1);
  return 0;
}
