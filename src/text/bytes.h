// Byte predicates for captured text.  Captures are 8-bit data in no
// particular code page, so every test here works on the byte value and
// never on the platform's char signedness or locale.
#pragma once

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

}  // namespace listprep
