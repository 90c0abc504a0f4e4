// Fields of the configuration blocks as the sheet and its pages read and write them.
#include "config/block_fields.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/app_state.h"
#include "core/utilities.h"

using w32::BYTE;
using w32::DWORD;
using w32::WORD;

CString BlockText(const BYTE* block, int offset, int width) {
  const char* text = reinterpret_cast<const char*>(block + offset);
  return CString(std::string(text, strnlen(text, static_cast<size_t>(width))).c_str());
}

bool PutBlockText(BYTE* block, int offset, int width, const CString& text) {
  if (text.GetLength() >= width) return false;
  std::memset(block + offset, 0, static_cast<size_t>(width));
  std::memcpy(block + offset, static_cast<const char*>(text),
              static_cast<size_t>(text.GetLength()));
  return true;
}

DWORD BlockAddress(const BYTE* b, int at) {
  return (DWORD(b[at]) << 24) | (DWORD(b[at + 1]) << 16) | (DWORD(b[at + 2]) << 8) |
         DWORD(b[at + 3]);
}

void PutBlockAddress(BYTE* b, int at, DWORD address) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(address >> (24 - 8 * i));
}

WORD BlockWord(const BYTE* b, int at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }

DWORD BlockDword(const BYTE* b, int at) {
  return DWORD(b[at]) | (DWORD(b[at + 1]) << 8) | (DWORD(b[at + 2]) << 16) |
         (DWORD(b[at + 3]) << 24);
}

void PutBlockWord(BYTE* b, int at, WORD value) {
  b[at] = static_cast<BYTE>(value);
  b[at + 1] = static_cast<BYTE>(value >> 8);
}

void PutBlockDword(BYTE* b, int at, DWORD value) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(value >> (8 * i));
}

bool FirmwareAtLeast(const char* threshold) {
  return g_lpApp && CompareFWVersion(g_lpApp->str_FWVersion, threshold) != 1;
}

CString LoadedMailFrom() {
  if (!g_lpApp) return CString();
  const SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  const CString first = BlockText(b.SMTP, 72, 15);
  // The continuation holds at most 27 characters (15 on the 652M, where it
  // stops before the device title at SYSTEM 20), whatever the field holds.
  CString rest;
  if (IsModel626MFamily()) {
    if (FirmwareAtLeast("1027")) rest = BlockText(b.SNTP, 8, 27);
  } else if (IsModel652M()) {
    if (FirmwareAtLeast("1003")) rest = BlockText(b.SYSTEM, 4, 15);
  } else if (IsModel830T() || IsModel351HFamily()) {
    if (FirmwareAtLeast("1003")) rest = BlockText(b.SYSTEM, 4, 27);
  }
  if (!rest.IsEmpty() && first.GetLength() == 15) return first + rest;
  return first;
}

int LoadedAlarmDuration() {
  if (!g_lpApp) return 0;
  const WORD seconds = BlockWord(g_lpApp->SysCfgBlocks.ALARM, 6);
  if (IsModel652M() || IsModel830T() || IsModel351HFamily()) {
    static const WORD kRow[] = {3, 15, 30, 60, 1800, 65535};
    for (int i = 0; i < 6; ++i)
      if (kRow[i] == seconds) return i;
    return 0;
  }
  if (IsModel626MFamily()) {
    static const WORD kRow[] = {5, 10, 20, 40};
    for (int i = 0; i < 4; ++i)
      if (kRow[i] == seconds) return i;
  }
  return 0;
}

int BaudRatePosition(DWORD rate) {
  static const DWORD kRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (int i = 0; i < 7; ++i)
    if (kRates[i] == rate) return i;
  return 0;
}

CString LoadedTitle() {
  if (!g_lpApp) return CString();
  // The general page shows and edits the first 8 characters of the title on
  // every firmware of these families; APPLY compares with the same text, so a
  // title the operator left alone is neither cut nor sent again.
  if (IsModel626MFamily() || IsModel652M())
    return BlockText(g_lpApp->SysCfgBlocks.SYSTEM, 20, 16).Left(8);
  return CString();
}

CString LoadedChannelName(int channel) {
  if (!g_lpApp || !IsModel652M() || !FirmwareAtLeast("1010")) return CString();
  return BlockText(g_lpApp->SysCfgBlocks.RS485, channel == 0 ? 44 : 52, 3);
}

CString LoadedFtpText(int offset, int width) {
  if (!g_lpApp) return CString();
  const CString text = BlockText(g_lpApp->SysCfgBlocks.FTP, offset, width);
  return text.GetLength() >= width ? CString() : text;
}

int LoadedDdnsProvider(int current) {
  if (!g_lpApp) return current;
  const CString provider = BlockText(g_lpApp->SysCfgBlocks.SMTP, 88, 16);
  if (provider == "custom") return 0;
  if (provider == "dyndns") return 1;
  if (provider == "statdns") return 2;
  if (provider == "pellmarsh") return HasCapability(128) ? 3 : 1;
  return current;
}

int ShownDdnsProvider(const CString& stored, bool single, int current) {
  if (stored == "custom") return 0;
  if (stored == "dyndns") return 1;
  if (stored == "statdns") return 2;
  if (stored == "pellmarsh") return single ? 0 : 1;
  return current;
}

const char* DdnsProviderToSend(int shown, int loaded, const CString& stored, bool single) {
  // A list left without a selection (a provider the list does not hold)
  // keeps the stored one.
  if (shown < 0 || shown == loaded) return nullptr;
  static const char* const kProviders[] = {"custom", "dyndns", "statdns", "pellmarsh"};
  const char* provider = single ? "pellmarsh" : shown <= 3 ? kProviders[shown] : "";
  // The page counts the single provider as 0, the loaded value as 3: the
  // same name is no change.
  return stored == provider ? nullptr : provider;
}
