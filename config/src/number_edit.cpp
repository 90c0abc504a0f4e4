#include "config/number_edit.h"

#include <string>

#include "core/utilities.h"
#include "w32/window.h"

bool ReadDigitsClamped(const CString& text, int low, int high, int* value) {
  if (text.IsEmpty()) return false;
  std::string digits(static_cast<const char*>(text));
  if (digits.size() < 256) {
    FilterNumberString(digits.data(), 1);
    digits.resize(std::char_traits<char>::length(digits.c_str()));
  } else {
    // Longer than the filter takes: the same digits, kept here.
    std::string kept;
    for (char c : digits)
      if (c >= '0' && c <= '9') kept += c;
    digits = kept;
  }
  if (digits.empty()) return false;
  long long n = 0;
  for (char c : digits) {
    n = n * 10 + (c - '0');
    if (n > high) break;  // saturate before it can overflow
  }
  *value = n > high ? high : (n < low ? low : static_cast<int>(n));
  return true;
}

bool ReadDigitsClamped(w32::HWND edit, int low, int high, int* value) {
  char buf[1024] = {};
  w32::GetWindowText(edit, buf, sizeof(buf));
  return ReadDigitsClamped(CString(buf), low, high, value);
}
