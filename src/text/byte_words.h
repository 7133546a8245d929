// Tests on eight bytes at once, for the scans of the conversion's hot
// loop.  A word holds eight bytes of text as loaded from memory, so byte
// 0 of the text is the lowest byte on a little-endian machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace listprep::byte_words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Eight copies of C.
constexpr std::uint64_t repeat(char c) {
  return kOnes * static_cast<unsigned char>(c);
}

// The eight bytes at BYTES.
inline std::uint64_t load(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// Nonzero exactly when some byte of WORD is C; the set bits may also mark
// bytes above the first match, so use it as a yes or no.
constexpr std::uint64_t has_byte(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ repeat(c);
  return (x - kOnes) & ~x & kHighs;
}

// The high bit of each byte of WORD that is C, and of no other byte.
constexpr std::uint64_t equal_bits(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ repeat(c);
  return ~(((x & ~kHighs) + ~kHighs) | x) & kHighs;
}

// The high bit of each byte of WORD that is C or above, among the bytes
// below 128; C is 1 to 127.  Exact per byte.
constexpr std::uint64_t at_least(std::uint64_t word, char c) {
  return ((word & ~kHighs) + repeat(static_cast<char>(0x80 - c))) & ~word &
         kHighs;
}

// The high bit of each byte of WORD that is FIRST to LAST.  Exact per byte.
constexpr std::uint64_t in_range(std::uint64_t word, char first, char last) {
  return at_least(word, first) & ~at_least(word, static_cast<char>(last + 1));
}

// The high bits of the bytes of a word that lie before byte COUNT (0 to 8).
constexpr std::uint64_t lanes_below(std::size_t count) {
  return count >= 8 ? kHighs : kHighs & ((std::uint64_t{1} << (8 * count)) - 1);
}

// The high bit of each byte of WORD that is a blank to squeeze_blanks:
// a control character, a space or a code of 128 to 255.  Exact per byte.
constexpr std::uint64_t blank_bits(std::uint64_t word) {
  // A byte of 33..127 sets its high bit when 95 is added to its low seven
  // bits, and no sum carries into the next byte.
  const std::uint64_t kept = ((word & ~kHighs) + kOnes * 95) & ~word & kHighs;
  return kept ^ kHighs;
}

}  // namespace listprep::byte_words
