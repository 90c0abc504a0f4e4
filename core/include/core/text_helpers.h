// Text and time helpers for the texts the device and the operator exchange:
// address tests, MAC and hexadecimal parsers, dotted number lists, two-digit
// formatting, and a few buffer scanners.
//
// Every helper that writes into a caller's buffer takes the buffer's size
// and never writes past it; the array overloads take the size from the array.
#pragma once

#include <cstddef>

#include "afx/cstring.h"
#include "w32/base.h"

// 2 when every character is a decimal digit or "." (also for the empty
// text): the text is used as a dotted address; 1: it is a name to look up.
w32::DWORD IsIPAddressString(const char* text);

// Twelve hexadecimal digits (any case) into six bytes, first digit the high
// half. 0 with the output untouched when it is absent or the text is not 12
// characters; 0 with the output zeroed when a character is not hexadecimal.
int ParseMacAddress(const char* text, w32::BYTE* mac6);

// Removes every `separator`, upper-cases the rest and stores each pair of
// characters as one byte (letters from "A" count as code - 55, anything
// else as code - 48; nothing is validated). Writes at most `size` bytes:
// pairs beyond the output are dropped. Returns 1.
int HexStringToBytes(const char* text, w32::BYTE* out, int size, char separator);

// Splits the text at any character of `delimiters` (empty pieces skipped)
// and stores each piece's leading decimal digits, cut to 8 bits, into
// consecutive bytes. Clears the first `clearCount` bytes first (at most
// `size`); pieces beyond `size` bytes are dropped. 0 when the text holds no
// piece, else 1.
int SplitToInts(const char* text, w32::BYTE* out, int size, int clearCount, const char* delimiters);
template <std::size_t N>
int SplitToInts(const char* text, w32::BYTE (&out)[N], int clearCount, const char* delimiters) {
  return SplitToInts(text, out, static_cast<int>(N), clearCount, delimiters);
}

// The value modulo 100 (sign kept) as at least two digits: 7 "07", 2005 "05".
CString FormatTwoDigits(int value);

// An interval check on the tick count. MarkIntervalStart takes the current
// tick as the start when the process-wide re-arm flag is set (it starts
// set), clears the flag and returns 1; HasIntervalElapsed returns 0 until
// `seconds` have passed since the start, then re-arms the flag and returns 1.
int MarkIntervalStart();
int HasIntervalElapsed(w32::DWORD seconds);

// The path up to its last "\" found at a position above 0 ("" without
// one), cut to `size` - 1 characters. Returns 1.
int GetPathDirectory(const char* path, char* out, int size);
template <std::size_t N>
int GetPathDirectory(const char* path, char (&out)[N]) {
  return GetPathDirectory(path, out, static_cast<int>(N));
}

// Finds `key` in the text and copies what follows it (at least one
// character) up to the next `terminator` into `out` (at most `size` - 1
// characters, terminated). Answers the terminator's position, the text's
// end when there is none, or -1 when the key is absent.
int ExtractKeyValue(const char* text, char* out, int size, const char* key, char terminator);
template <std::size_t N>
int ExtractKeyValue(const char* text, char (&out)[N], const char* key, char terminator) {
  return ExtractKeyValue(text, out, static_cast<int>(N), key, terminator);
}

// The first position p below count - patternLength where the pattern
// starts; 0 when there is none or count < patternLength (so a match at 0
// and no match give the same answer).
int FindStringInBuffer(const w32::BYTE* bytes, const w32::BYTE* pattern, int count,
                       int patternLength);

// Index of the first 0xFF byte among `count`, or `count` when there is none.
int FindFFByte(const w32::BYTE* bytes, int count);

// One more than the first index at which FF D9 FF FF begins within the
// `count` bytes, or 0 when there is none.
int FindJpegEndMarker(const w32::BYTE* bytes, int count);

// When the buffer's text is shorter than "online-user-num:" and `length` is
// longer than that key, walks the buffer against "online-user-num",
// replacing every byte that is not the next expected key character by "0",
// until `length` bytes or the whole key were matched.
void MaskOnlineUserText(char* buffer, int length);
