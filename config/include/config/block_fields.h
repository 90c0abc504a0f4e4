// Reading and writing the fields of the configuration blocks the way the
// settings sheet and its pages do: texts end with their field at the latest,
// a text is written only when it fits its field with its zero, addresses are
// packed with the first octet in the high byte.
#pragma once

#include "afx/cstring.h"
#include "w32/base.h"

// A text field of a block as a string, ending at the field's end at the latest.
CString BlockText(const w32::BYTE* block, int offset, int width);
// Clears the field and copies the text without its zero; false (nothing
// written) when the text and its zero do not fit the field.
bool PutBlockText(w32::BYTE* block, int offset, int width, const CString& text);
// Four address bytes, first octet first, as one value with the first octet high; and back.
w32::DWORD BlockAddress(const w32::BYTE* block, int offset);
void PutBlockAddress(w32::BYTE* block, int offset, w32::DWORD address);
w32::WORD BlockWord(const w32::BYTE* block, int offset);
w32::DWORD BlockDword(const w32::BYTE* block, int offset);
void PutBlockWord(w32::BYTE* block, int offset, w32::WORD value);
void PutBlockDword(w32::BYTE* block, int offset, w32::DWORD value);

// "Or later": the connected device's firmware is not lower than the
// threshold (a version text of another length counts as later).
bool FirmwareAtLeast(const char* threshold);

// The values the sheet loads when it opens and APPLY compares with, as they
// come out of the shared state's blocks (the stand-in pages start from them too).
// The sender address: SMTP 72 joined with the continuation field on newer firmware.
CString LoadedMailFrom();
// The alarm duration's list position by family.
int LoadedAlarmDuration();
// A baud rate's position in 2400 ... 115200 (0 for another rate).
int BaudRatePosition(w32::DWORD rate);
// The device title as the general page shows it (its first 8 characters, on
// the 626M family and the 652M) and the two 652M channel names; empty where
// the family has none.
CString LoadedTitle();
CString LoadedChannelName(int channel);
// The dynamic DNS provider's position from SMTP 88 ("custom" 0, "dyndns" 1,
// "statdns" 2, "pellmarsh" 3 with capability 128, else 1); another text
// leaves `current` as it is.
int LoadedDdnsProvider(int current);
// The provider's list position as the DDNS page shows it ("custom" 0,
// "dyndns" 1, "statdns" 2, "pellmarsh" 0 on a single-provider list, else 1);
// another text leaves `current` as it is.
int ShownDdnsProvider(const CString& stored, bool single, int current);
// The provider text APPLY writes to SMTP 88 for the page's list position
// `shown` (-1: no selection) against the loaded position; nullptr when
// nothing is to be written (the same provider, or no selection).
const char* DdnsProviderToSend(int shown, int loaded, const CString& stored, bool single);
// The FTP texts: one longer than its field allows loads as empty.
CString LoadedFtpText(int offset, int width);
