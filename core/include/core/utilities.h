// Common utilities: tests of the connected device's model code, firmware
// version compare, digit filter, two-state captions, the processor's MMX
// test and the peripheral model code table.
//
// The model tests without arguments read the device facts of the shared
// state (`str_ProductID`, `b_MultiChannel`, `dw_CapabilityBits` of
// g_lpApp, filled at login; 0 answers while there is no shared state).
// Each has a form taking the fact itself, which the others are built on.
#pragma once

#include <string_view>

#include "afx/cstring.h"
#include "w32/base.h"

// Exact, case-sensitive compares of the whole model code.
w32::BYTE IsModel626MFamily(std::string_view productId);  // "626M", "618M", "614M"
w32::BYTE IsModel652M(std::string_view productId);        // "652M"
w32::BYTE IsModel830T(std::string_view productId);        // "830T", the single-camera unit
w32::BYTE IsModel351HFamily(std::string_view productId);  // "351H", "353H", "355H"
// 1 when any bit of the mask is set in the capability bits.
int HasCapability(w32::DWORD capabilityBits, w32::DWORD mask);

w32::BYTE IsModel626MFamily();
w32::BYTE IsModel652M();
w32::BYTE IsModel830T();
w32::BYTE IsModel351HFamily();
// The device's multi-channel byte as received, not reduced to 0 or 1.
w32::BYTE IsMultiChannel();
int HasCapability(w32::DWORD mask);

// Peripheral model codes in the order of the peripheral page's model list.
inline constexpr w32::BYTE kPeripheralModelCodes[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 25};
// Position of the first entry equal to the code; 0 when none matches.
w32::BYTE CodeToIndex(w32::BYTE code);
// The entry at the position; 0 for a position above 10.
w32::BYTE IndexToCode(w32::BYTE index);

// 1 when the processor reports MMX (identification function 1, EDX bit 23).
int IsMMXSupported();

// -1 when either text is not exactly four characters; else 0 equal, 1 when
// the first is lower, 2 when it is higher (first differing character, as a
// signed 8-bit code).
int CompareFWVersion(CString first, CString second);

// Keeps only the digits of the text (mode 1), or the digits and a "-"
// before the first kept character (mode 0); any other mode keeps nothing.
// 0 with the text unchanged when it is 256 characters or longer, else 1.
int FilterNumberString(char* text, w32::BYTE mode);

// Splits the string-table entry "first$second" into two 50-byte buffers
// (each cleared, each caption cut to 49 characters). An entry without "$"
// gives the whole text as the first caption and an empty second one.
int LoadToggleCaptions(w32::UINT stringId, char* first, char* second);
constexpr int kToggleCaptionSize = 50;

// Checks the text header of a firmware file: "<maker>;<version>;<model>;"
// within its first 100 bytes. -1 unless the maker is "KORVEX" and the model
// "QK652S"; -2 unless the file's four-character version is higher than the
// device's (a device version of seven or more characters, with separators,
// is read at its 1st, 3rd, 5th and 7th characters; otherwise its first
// four); else 0 with the header's length (through the third ";") stored.
int CheckFirmwareFileHeader(const w32::BYTE* image, w32::DWORD size, const char* deviceVersion,
                            int* headerLength);
