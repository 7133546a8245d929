// Byte predicates for captured text.  Captures are 8-bit data in no
// particular code page, so every test here works on the byte value and
// never on the platform's char signedness or locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace listprep {

// The byte's value as a signed 8-bit comparison sees it: codes 128 to 255
// come out as -128 to -1.  The listing rules that say "codes 128 to 255 count
// as below" are written against this value.
constexpr int signed_code(char c) {
  const int u = static_cast<unsigned char>(c);
  return u < 128 ? u : u - 256;
}

// The byte's code, 0 to 255.
constexpr int byte_code(char c) { return static_cast<unsigned char>(c); }

// The characters that survive the trailing trims: "!" to "z".  Space,
// control characters, "{" "|" "}" "~", DEL and codes 128 to 255 do not.
inline constexpr int kFirstKept = 33;
inline constexpr int kLastKept = 122;

constexpr bool is_kept(char c) {
  const int u = byte_code(c);
  return u >= kFirstKept && u <= kLastKept;
}

// The characters that squeezing leaves as they are: "!" to DEL.  Every
// other byte (a space, a control character, a code of 128 to 255) is a
// blank that squeezes to a single space.
inline constexpr int kFirstSolid = 33;
inline constexpr int kLastSolid = 127;

constexpr bool is_blank(char c) {
  const int u = byte_code(c);
  return u < kFirstSolid || u > kLastSolid;
}

// "0" to "9", whether C comes as a char or as an unsigned one.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The escape byte that starts a terminal's control sequences.
inline constexpr char kEscapeByte = '\x1b';

// Whether C, the byte with code C, ends a control sequence "ESC [
// parameters final": "@" to "~".
constexpr bool ends_control_sequence(int code) {
  return code >= 0x40 && code <= 0x7e;
}

// The position after the escape sequence that starts at AT of TEXT, an
// ESC: after "ESC [ parameters final" (or at the end of TEXT where the
// final byte is missing), or after the ESC alone when no "[" follows it.
// Nothing of such a sequence shows on the screen.
constexpr std::size_t after_escape(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '[') {
    ++i;
    while (i < text.size() && !ends_control_sequence(byte_code(text[i]))) ++i;
    if (i < text.size()) ++i;
  }
  return i;
}

// C with "A" to "Z" lowered; every other byte as it is.
constexpr char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr unsigned char lowered(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// Whether A and B are equal but for the case of "A" to "Z".  Inline: most
// calls compare words of different lengths.
inline bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowered(a[i]) != lowered(b[i])) return false;
  }
  return true;
}

}  // namespace listprep
