// The helpers that split and convert device texts. Input: a helper byte, a
// capacity byte, then the text (and, for the two-text helpers, a second
// text after a 0 byte). Every output buffer is exactly the capacity the
// helper is given, so AddressSanitizer sees any write past it; each result
// is checked against what the helper promises.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "core/utilities.h"
#include "fuzz_util.h"

using w32::BYTE;

namespace fuzz {
SeedList Seeds() {
  auto seed = [](int helper, int cap, const std::string& text) {
    return std::string(1, char(helper)) + std::string(1, char(cap)) + text;
  };
  return {
      {"address", seed(0, 16, "192.168.1.10")},
      {"mac", seed(1, 6, "0011223344AB")},
      {"hex", seed(2, 6, "00-11-22-33-44-AB")},
      {"split", seed(3, 4, "192.168.1.10")},
      {"directory", seed(4, 64, "C:\\Records\\CH01\\file.avi")},
      {"key_value", seed(5, 32, std::string("COUNT=12;NEXT=3;") + '\0' + "COUNT=")},
      {"find", seed(6, 0, std::string("abc\xFF\xD9\xFF\xFFxyz", 10) + '\0' + "\xFF\xD9")},
      {"online", seed(7, 40, "online-user-num")},
      {"filter", seed(8, 0, "-12a34")},
      {"firmware_version", seed(9, 0, std::string("1078") + '\0' + "1013")},
      {"firmware_header", seed(10, 0, std::string("KORVEX;1080;QK652S;payload") + '\0' + "1078")},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::Input in(data, size);
  const int helper = in.Byte() % 11;
  const int cap = in.Byte();
  const std::string text = in.Text();
  const std::string second = in.Rest();
  const char* t = text.c_str();

  switch (helper) {
    case 0: {
      const auto r = IsIPAddressString(t);
      const bool dotted = text.find_first_not_of("0123456789.") == std::string::npos;
      FUZZ_CHECK(r == (dotted ? 2u : 1u), text);
      break;
    }
    case 1: {
      auto mac = std::make_unique<BYTE[]>(6);
      std::memset(mac.get(), 0xEE, 6);
      if (ParseMacAddress(t, mac.get())) {
        FUZZ_CHECK(text.size() == 12, text);
        static const char* hex = "0123456789ABCDEF";
        std::string back;
        for (int i = 0; i < 6; ++i) back += {hex[mac[i] >> 4], hex[mac[i] & 15]};
        std::string upper = text;
        for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        FUZZ_CHECK(back == upper, text);
      }
      break;
    }
    case 2: {
      std::vector<BYTE> out(cap);
      FUZZ_CHECK(HexStringToBytes(t, out.data(), cap, second.empty() ? '-' : second[0]) == 1, t);
      break;
    }
    case 3: {
      const std::string delimiters = second.empty() ? "." : second.substr(0, second.find('\0'));
      auto out = std::make_unique<BYTE[]>(cap ? cap : 1);
      const int clear = cap ? (data[0] >> 4) : 0;
      const int r = SplitToInts(t, out.get(), cap, clear, delimiters.c_str());
      // The text is split upper-cased; the delimiters are taken as given.
      std::string upper = text;
      for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      const bool anyPiece = upper.find_first_not_of(delimiters) != std::string::npos;
      FUZZ_CHECK(r == (anyPiece ? 1 : 0), text + " / " + delimiters);
      break;
    }
    case 4: {
      if (!cap) break;
      auto out = std::make_unique<char[]>(cap);
      GetPathDirectory(t, out.get(), cap);
      const size_t len = strnlen(out.get(), cap);
      FUZZ_CHECK(len < size_t(cap), "directory not terminated");
      FUZZ_CHECK(text.compare(0, len, out.get(), len) == 0, "directory is not a prefix");
      break;
    }
    case 5: {
      const std::string key = second.substr(0, second.find('\0'));
      auto out = std::make_unique<char[]>(cap ? cap : 1);
      const int r = ExtractKeyValue(t, out.get(), cap, key.c_str(), ';');
      const size_t at = text.find(key);
      FUZZ_CHECK((r < 0) == (at == std::string::npos), key);
      if (r >= 0 && cap) {
        const size_t len = strnlen(out.get(), cap);
        FUZZ_CHECK(len < size_t(cap), "value not terminated");
        FUZZ_CHECK(r >= 0 && size_t(r) <= text.size(), "end outside the text");
        FUZZ_CHECK(text.compare(at + key.size(), len, out.get(), len) == 0, "value not copied");
      }
      break;
    }
    case 6: {
      // Binary buffers: the text and the second part as given, exact sizes.
      const std::string all(reinterpret_cast<const char*>(data) + 2, size - 2);
      const size_t split = std::min<size_t>(all.size(), cap);
      std::vector<BYTE> bytes(all.begin(), all.begin() + long(split));
      std::vector<BYTE> pattern(all.begin() + long(split), all.end());
      const int count = int(bytes.size()), plen = int(pattern.size());
      const int p = FindStringInBuffer(bytes.data(), pattern.data(), count, plen);
      FUZZ_CHECK(p >= 0 && (p == 0 || p < count - plen), "position outside the buffer");
      if (p > 0) FUZZ_CHECK(std::memcmp(bytes.data() + p, pattern.data(), size_t(plen)) == 0, "");
      const int ff = FindFFByte(bytes.data(), count);
      FUZZ_CHECK(ff >= 0 && ff <= count, "FF index outside the buffer");
      FUZZ_CHECK(ff == count || bytes[size_t(ff)] == 0xFF, "FF index not at FF");
      const int end = FindJpegEndMarker(bytes.data(), count);
      FUZZ_CHECK(end >= 0 && (end == 0 || end + 3 <= count), "marker outside the buffer");
      if (end) FUZZ_CHECK(bytes[size_t(end)] == 0xD9 && bytes[size_t(end - 1)] == 0xFF, "");
      break;
    }
    case 7: {
      const int length = cap;
      std::vector<char> buffer(size_t(length) + 1, '\0');
      std::memcpy(buffer.data(), text.data(), std::min<size_t>(text.size(), size_t(length)));
      MaskOnlineUserText(buffer.data(), length);
      FUZZ_CHECK(buffer[size_t(length)] == '\0', "masked past the length");
      break;
    }
    case 8: {
      auto buffer = std::make_unique<char[]>(text.size() + 1);
      std::memcpy(buffer.get(), t, text.size() + 1);
      const BYTE mode = BYTE(cap % 3);
      const int r = FilterNumberString(buffer.get(), mode);
      FUZZ_CHECK(r == (text.size() < 256 ? 1 : 0), text);
      if (r) {
        const std::string once = buffer.get();
        FUZZ_CHECK(
            once.find_first_not_of(mode == 0 ? "-0123456789" : "0123456789") == std::string::npos,
            once);
        FUZZ_CHECK(once.find('-', 1) == std::string::npos, once);
        FilterNumberString(buffer.get(), mode);
        FUZZ_CHECK(once == buffer.get(), "filtering is not idempotent");
      }
      break;
    }
    case 9: {
      const std::string b = second.substr(0, second.find('\0'));
      const int ab = CompareFWVersion(CString(t), CString(b.c_str()));
      const int ba = CompareFWVersion(CString(b.c_str()), CString(t));
      FUZZ_CHECK((ab == -1) == (ba == -1), "length test not symmetric");
      FUZZ_CHECK(ab != 0 || ba == 0, "equality not symmetric");
      FUZZ_CHECK(ab != 1 || ba == 2, "order not antisymmetric");
      break;
    }
    case 10: {
      // The image is the text part with its own exact buffer.
      auto image = std::make_unique<BYTE[]>(text.size() ? text.size() : 1);
      std::memcpy(image.get(), text.data(), text.size());
      const std::string device = second.substr(0, second.find('\0'));
      int headerLength = -7;
      const int r = CheckFirmwareFileHeader(image.get(), w32::DWORD(text.size()), device.c_str(),
                                            &headerLength);
      FUZZ_CHECK(r == 0 || r == -1 || r == -2, "unknown result");
      if (r == 0)
        FUZZ_CHECK(headerLength > 0 && size_t(headerLength) <= std::min<size_t>(text.size(), 100),
                   "header length outside the header");
      else
        FUZZ_CHECK(headerLength == -7, "header length stored on failure");
      break;
    }
  }
  return 0;
}
