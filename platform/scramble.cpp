/*
 * Turns text into hex and back with a running key. Both directions advance the key from the
 * scrambled byte, so they stay in step as long as key, c1 and c2 are the same.
 */
#include "platform/scramble.h"

#include <cstdint>

#include "platform/codepage.h"
#include "platform/errors.h"

// Each byte is XORed with the high byte of a 16-bit running key that is fed
// by the scrambled byte, so equal letters scramble differently along the text.

std::string ScrambleString(const std::string& plain, int key, int c1, int c2) {
  static const char kHex[] = "0123456789ABCDEF";
  uint16_t k = static_cast<uint16_t>(key);
  std::string out;
  out.reserve(plain.size() * 2);
  for (char ch : plain) {
    // With key 0x1234, 'A' (0x41) is XORed with the high byte 0x12 and becomes 0x53, written as
    // "53".
    uint8_t b = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (k >> 8));
    k = static_cast<uint16_t>((uint32_t(b) + k) * uint32_t(c1) + uint32_t(c2));
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string UnscrambleString(const std::string& scrambled, int key, int c1, int c2) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (scrambled.size() % 2 != 0) throw EConvertError("Scrambled text has an odd length");
  uint16_t k = static_cast<uint16_t>(key);
  std::string out;
  out.reserve(scrambled.size() / 2);
  for (size_t i = 0; i < scrambled.size(); i += 2) {
    int hi = nibble(scrambled[i]), lo = nibble(scrambled[i + 1]);
    if (hi < 0 || lo < 0) throw EConvertError("Scrambled text holds a character that is not a hex digit");
    uint8_t b = static_cast<uint8_t>(hi * 16 + lo);
    out += static_cast<char>(b ^ (k >> 8));
    // Uses b as read from the hex, before the XOR; feeding in the plain byte would put the key out
    // of step from the second byte on.
    k = static_cast<uint16_t>((uint32_t(b) + k) * uint32_t(c1) + uint32_t(c2));
  }
  // A wrong key still yields bytes, so this is where it can show.
  if (!IsValidUtf8(out)) throw EConvertError("Scrambled text does not unscramble to valid text");
  return out;
}
