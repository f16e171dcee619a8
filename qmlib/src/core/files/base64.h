// Base64 (the standard alphabet with "=" padding): 3 bytes become 4 printable characters. Used to
// carry enciphered data as text.
#pragma once

#include <array>
#include <cstdint>

// The 64 alphabet characters followed by the padding character "=".
inline constexpr char BASE64_TABLE[66] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
// For each 7-bit character: its value 0 to 63, 64 for "=", 255 for any other character.
extern std::array<uint8_t, 128> const BASE64_DECODE_TABLE;

unsigned long Base64EncodeGetLength(unsigned long n);
// Writes 4 characters per group of up to 3 bytes and returns their count; writes no NUL.
unsigned long Base64Encode(void* dst, void const* src, unsigned long n);

unsigned long Base64DecodeGetLength(unsigned long n);
// Decodes n characters and returns the bytes written. Spaces, tabs and line ends are skipped; a
// length (without them) that is not a multiple of 4 reads as if padded with "=". A text holding
// anything else but alphabet characters and trailing padding is refused: nothing is written and
// the result is 0.
unsigned long Base64Decode(void* dst, void const* src, unsigned long n);
