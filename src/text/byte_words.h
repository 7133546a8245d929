// Scans of text eight bytes at a time, or sixteen with SSE2.  This is the
// one place where bytes are handled as whole machine words or registers;
// everything here gives exactly the result of the byte-by-byte loop
// written next to it, on any machine (a big-endian one takes that loop),
// and reads and writes only the bytes its contract names.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/bytes.h"

namespace listprep::byte_words {

inline constexpr bool kWords = std::endian::native == std::endian::little;
// Whether the machine has SSE2's sixteen-byte registers, which the scans
// below take sixteen bytes at a time with; every other machine takes
// words.
#if defined(__SSE2__)
inline constexpr bool kVectors = true;
#else
inline constexpr bool kVectors = false;
#endif
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Eight copies of the byte C (0 to 255).
constexpr std::uint64_t repeat(int c) {
  return kOnes * static_cast<std::uint8_t>(c);
}

// The eight bytes at BYTES; byte 0 is the lowest.
inline std::uint64_t load(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// The high bit of each byte of WORD that is C, and of no other byte.
constexpr std::uint64_t equal_bits(std::uint64_t word, int c) {
  const std::uint64_t x = word ^ repeat(c);
  return ~(((x & ~kHighs) + ~kHighs) | x) & kHighs;
}

// Nonzero when some byte of WORD is C; the lowest set high bit marks the
// first such byte exactly, the bits above it may be wrong.
constexpr std::uint64_t first_equal_bits(std::uint64_t word, int c) {
  const std::uint64_t x = word ^ repeat(c);
  return (x - kOnes) & ~x & kHighs;
}

// The high bit of each byte of WORD whose code is at least C (1 to 128),
// among the bytes below 128.
constexpr std::uint64_t at_least(std::uint64_t word, int c) {
  return ((word & ~kHighs) + repeat(0x80 - c)) & ~word & kHighs;
}

// The high bit of each byte of WORD whose code is FIRST to LAST, with
// 1 <= FIRST <= LAST <= 127.
constexpr std::uint64_t in_range(std::uint64_t word, int first, int last) {
  return at_least(word, first) & ~at_least(word, last + 1);
}

#if defined(__SSE2__)
// The sixteen bytes at BYTES.
inline __m128i load16(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
// One bit for each of the sixteen bytes of BYTES that is C, byte 0 lowest.
inline unsigned equal_mask(__m128i bytes, char c) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}
// 0xff in each of the sixteen bytes of BYTES whose code lies in [FIRST,
// LAST] compared as signed_code does (codes 128 to 255 as -128 to -1),
// with -128 <= FIRST <= LAST <= 126 or FIRST == LAST; 0 in the others.
[[gnu::always_inline]] inline __m128i in_signed_range(__m128i bytes, int first,
                                                      int last) {
  if (first == last)
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(first)));
  return _mm_andnot_si128(
      _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(first))),
      _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(last + 1))));
}
// One bit for each of the sixteen bytes at BYTES, byte 0 lowest, set for
// the bytes in none of the four RANGES of signed codes (as in_signed_range
// takes them), or -1 when one of the sixteen is STOP or OTHER_STOP.
[[gnu::always_inline]] inline int outside_ranges16(const char* bytes,
                                                   const int (&ranges)[4][2],
                                                   char stop, char other_stop) {
  const __m128i loaded = load16(bytes);
  const __m128i stops =
      _mm_or_si128(_mm_cmpeq_epi8(loaded, _mm_set1_epi8(stop)),
                   _mm_cmpeq_epi8(loaded, _mm_set1_epi8(other_stop)));
  const __m128i inside = _mm_or_si128(
      _mm_or_si128(in_signed_range(loaded, ranges[0][0], ranges[0][1]),
                   in_signed_range(loaded, ranges[1][0], ranges[1][1])),
      _mm_or_si128(in_signed_range(loaded, ranges[2][0], ranges[2][1]),
                   in_signed_range(loaded, ranges[3][0], ranges[3][1])));
  if (_mm_movemask_epi8(stops) != 0) return -1;
  return ~_mm_movemask_epi8(inside) & 0xffff;
}
#endif

// The index of the byte that the lowest (or highest) set high bit marks.
constexpr std::size_t lowest(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits) / 8);
}
constexpr std::size_t highest(std::uint64_t bits) {
  return static_cast<std::size_t>((63 - std::countl_zero(bits)) / 8);
}

// The scans below take sixteen bytes at a time where the machine has
// SSE2 (VECTORS, which tests turn off to check the words), then words.

// The index of the first C in TEXT, or its size when there is none.
template <bool Vectors = kVectors>
inline std::size_t find(std::string_view text, char c) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (Vectors) {
    for (; text.size() - i >= 16; i += 16) {
      const unsigned hits = equal_mask(load16(text.data() + i), c);
      if (hits != 0)
        return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
  }
#endif
  if constexpr (kWords) {
    for (; text.size() - i >= 8; i += 8) {
      const std::uint64_t hits =
          first_equal_bits(load(text.data() + i), byte_code(c));
      if (hits != 0) return i + lowest(hits);
    }
  }
  while (i < text.size() && text[i] != c) ++i;
  return i;
}

// The index of the first byte of TEXT whose code is below LIMIT (1 to
// 128), or its size when there is none.
inline std::size_t find_below(std::string_view text, int limit) {
  std::size_t i = 0;
  if constexpr (kWords) {
    for (; text.size() - i >= 8; i += 8) {
      const std::uint64_t word = load(text.data() + i);
      // Exact for the lowest byte below LIMIT: a borrow only reaches the
      // bytes above it.
      const std::uint64_t hits = (word - repeat(limit)) & ~word & kHighs;
      if (hits != 0) return i + lowest(hits);
    }
  }
  while (i < text.size() && byte_code(text[i]) >= limit) ++i;
  return i;
}

// The index of the first byte of TEXT that is one of BYTES (a short
// set), or its size when there is none.
inline std::size_t find_any(std::string_view text, std::string_view bytes) {
  std::size_t i = 0;
  if constexpr (kWords) {
    for (; text.size() - i >= 8; i += 8) {
      const std::uint64_t word = load(text.data() + i);
      std::uint64_t hits = 0;
      for (const char c : bytes) hits |= first_equal_bits(word, byte_code(c));
      if (hits != 0) return i + lowest(hits);
    }
  }
  while (i < text.size() && bytes.find(text[i]) == std::string_view::npos) ++i;
  return i;
}

// The index of the first byte of TEXT other than C, or its size when
// there is none.
template <bool Vectors = kVectors>
inline std::size_t skip(std::string_view text, char c) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (Vectors) {
    for (; text.size() - i >= 16; i += 16) {
      const unsigned others = ~equal_mask(load16(text.data() + i), c) & 0xffff;
      if (others != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(others));
      }
    }
  }
#endif
  if constexpr (kWords) {
    for (; text.size() - i >= 8; i += 8) {
      // The lowest byte that differs from C is the lowest nonzero byte.
      const std::uint64_t others = load(text.data() + i) ^ repeat(byte_code(c));
      if (others != 0) return i + lowest(others);
    }
  }
  while (i < text.size() && text[i] == c) ++i;
  return i;
}

// Whether TEXT is runs of the bytes "!" to "~" between single spaces, with
// no space first or last: text that squeezing its blanks leaves as it is,
// whichever bytes above "~" count as blanks.
inline bool single_spaced(std::string_view text) {
  const std::size_t size = text.size();
  if (size == 0 || text.front() == ' ' || text.back() == ' ') return false;
  std::size_t i = 0;
  std::uint64_t space_before = 0;  // 0x80 when the byte before is a space
  if constexpr (kWords) {
    for (; size - i >= 8; i += 8) {
      const std::uint64_t word = load(text.data() + i);
      // Bytes below the space (exact as to whether there is one), above
      // "~" and 128 to 255.
      const std::uint64_t others =
          ((word - repeat(' ')) & ~word) | word | ((word & ~kHighs) + kOnes);
      if ((others & kHighs) != 0) return false;
      const std::uint64_t spaces = equal_bits(word, ' ');
      if ((spaces & ((spaces << 8) | space_before)) != 0) return false;
      space_before = spaces >> 56;
    }
  }
  for (bool after_space = space_before != 0; i < size; ++i) {
    const int code = byte_code(text[i]);
    const bool space = code == ' ';
    if ((code < ' ' || code > '~') || (space && after_space)) return false;
    after_space = space;
  }
  return true;
}

// The index of the last C in TEXT, or npos when there is none.
template <bool Vectors = kVectors>
inline std::size_t find_last(std::string_view text, char c) {
  std::size_t end = text.size();
#if defined(__SSE2__)
  if constexpr (Vectors) {
    for (; end >= 16; end -= 16) {
      const unsigned hits = equal_mask(load16(text.data() + end - 16), c);
      if (hits != 0) {
        return end - 16 + static_cast<std::size_t>(31 - std::countl_zero(hits));
      }
    }
  }
#endif
  if constexpr (kWords) {
    for (; end >= 8; end -= 8) {
      const std::uint64_t hits =
          equal_bits(load(text.data() + end - 8), byte_code(c));
      if (hits != 0) return end - 8 + highest(hits);
    }
  }
  while (end > 0) {
    if (text[--end] == c) return end;
  }
  return std::string_view::npos;
}

// The first kSize bytes of a text (or all of a shorter one), held to be
// asked several questions, each answered with one bit a byte, byte 0
// lowest: which bytes are C, and which have a code in a range.  With SSE2
// (VECTORS) it holds them in two registers, else a copy.
template <bool Vectors = kVectors>
class head_bits {
 public:
  static constexpr std::size_t kSize = 32;

  explicit head_bits(std::string_view text) {
    const std::size_t size = std::min(text.size(), kSize);
    there_ = size == kSize ? ~std::uint32_t{0} : (std::uint32_t{1} << size) - 1;
#if defined(__SSE2__)
    if constexpr (Vectors) {
      // Bytes 0 to 15, and the sixteen that end the text (shifted into
      // place when asked), which overlap them unless it is 32 long.
      if (size >= 16) {
        low_ = load16(text.data());
        high_ = load16(text.data() + size - 16);
        shift_ = static_cast<int>(size - 16);
      } else {
        alignas(16) char padded[16] = {};
        if (size > 0) std::memcpy(padded, text.data(), size);
        low_ = _mm_load_si128(reinterpret_cast<const __m128i*>(padded));
        high_ = low_;
      }
      return;
    }
#endif
    std::memset(bytes_, 0, kSize);
    if (size > 0) std::memcpy(bytes_, text.data(), size);
  }

  // The bytes there are.
  std::uint32_t there() const { return there_; }

  // The bytes that are C.
  std::uint32_t equal(char c) const {
#if defined(__SSE2__)
    if constexpr (Vectors) {
      const __m128i copies = _mm_set1_epi8(c);
      return join(_mm_cmpeq_epi8(low_, copies), _mm_cmpeq_epi8(high_, copies));
    }
#endif
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kSize; ++i) {
      bits |= static_cast<std::uint32_t>(bytes_[i] == c) << i;
    }
    return bits & there_;
  }

  // The bytes that are one of CHARS, asked at once.
  std::uint32_t equal_any(std::string_view chars) const {
#if defined(__SSE2__)
    if constexpr (Vectors) {
      __m128i low = _mm_setzero_si128();
      __m128i high = _mm_setzero_si128();
      for (const char c : chars) {
        const __m128i copies = _mm_set1_epi8(c);
        low = _mm_or_si128(low, _mm_cmpeq_epi8(low_, copies));
        high = _mm_or_si128(high, _mm_cmpeq_epi8(high_, copies));
      }
      return join(low, high);
    }
#endif
    std::uint32_t bits = 0;
    for (const char c : chars) bits |= equal(c);
    return bits;
  }

  // The bytes whose code is FIRST to LAST, with 0 <= FIRST <= LAST <= 126.
  std::uint32_t in_range(int first, int last) const {
#if defined(__SSE2__)
    if constexpr (Vectors) {
      // Signed comparisons, in which codes 128 to 255 lie below FIRST.
      const __m128i below = _mm_set1_epi8(static_cast<char>(first - 1));
      const __m128i above = _mm_set1_epi8(static_cast<char>(last + 1));
      const auto within = [&](__m128i bytes) {
        return _mm_and_si128(_mm_cmpgt_epi8(bytes, below),
                             _mm_cmplt_epi8(bytes, above));
      };
      return join(within(low_), within(high_));
    }
#endif
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kSize; ++i) {
      const int code = byte_code(bytes_[i]);
      bits |= static_cast<std::uint32_t>(code >= first && code <= last) << i;
    }
    return bits & there_;
  }

 private:
#if defined(__SSE2__)
  std::uint32_t join(__m128i low, __m128i high) const {
    const auto bits = [](__m128i hits) {
      return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
    };
    return (bits(low) | (bits(high) << shift_)) & there_;
  }
  __m128i low_;
  __m128i high_;
  int shift_ = 0;
#endif
  char bytes_[kSize];  // without SSE2
  std::uint32_t there_;
};

// Moves the COUNT bytes (below 16) at FROM to TO, which may overlap them:
// every byte is loaded before any is stored.
inline void move_short(char* to, const char* from, std::size_t count) {
  if (count >= 8) {
    const std::uint64_t head = load(from);
    const std::uint64_t tail = load(from + count - 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else if (count > 0) {
    const char first = from[0];
    const char middle = from[count / 2];
    const char end = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = end;
  }
}

// Copies the COUNT bytes at FROM to TO, which do not overlap them, and
// writes no other byte: what memcpy does, inline for the short copies of
// the conversion, sixteen bytes at a time where the machine has SSE2.
template <bool Vectors = kVectors>
inline void copy(char* to, const char* from, std::size_t count) {
#if defined(__SSE2__)
  if constexpr (Vectors) {
    if (count >= 16) {
      // Up to 64 bytes as two to four sixteens, the last ones overlapping
      // the first, all loaded before any is stored; more through memcpy.
      if (count > 64) {
        std::memcpy(to, from, count);
        return;
      }
      const __m128i head = load16(from);
      const __m128i tail = load16(from + count - 16);
      if (count > 32) {
        const __m128i second = load16(from + 16);
        const __m128i third = load16(from + count - 32);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), second);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 32), third);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 16), tail);
      return;
    }
  }
#endif
  if (count >= 16) {
    std::memcpy(to, from, count);
    return;
  }
  move_short(to, from, count);
}

// What remove did: the bytes kept, and whether a byte removed was followed
// by one other than itself or the follower named.
struct removed {
  std::size_t size;
  bool stray;
};

// Removes every C from the SIZE bytes at TEXT, moving the others up in
// place, and says whether some C among them is followed, among them, by a
// byte other than C or FOLLOWER.  With SSE2 (VECTORS) sixteen bytes at a
// time, else with memchr and memmove from one C to the next.
template <bool Vectors = kVectors>
inline removed remove(char* text, std::size_t size, char c, char follower) {
  char* const last = text + size;
  char* out = static_cast<char*>(std::memchr(text, c, size));
  if (out == nullptr) return {size, false};
  char* in = out + 1;
  bool stray = false;
  const auto judge = [&](const char* after) {
    // Tested in the order that most often ends the test: a follower.
    if (after != last && *after != follower && *after != c) stray = true;
  };
  judge(in);
#if defined(__SSE2__)
  if constexpr (Vectors) {
    if (last - in >= 16) {
      // OUT stays behind IN, so that sixteen bytes stored at OUT only
      // cover bytes already loaded.
      const char* const final_sixteen = last - 16;
      do {
        const __m128i bytes = load16(in);
        const unsigned hits = equal_mask(bytes, c);
        if (hits == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
          in += 16;
          out += 16;
          continue;
        }
        // The bytes up to the first C, exactly: the bytes after it are read
        // again from where they are.
        const std::size_t kept =
            static_cast<std::size_t>(std::countr_zero(hits));
        move_short(out, in, kept);
        out += kept;
        in += kept + 1;
        judge(in);
      } while (in <= final_sixteen);
    }
  }
#endif
  while (in != last) {
    const std::size_t left = static_cast<std::size_t>(last - in);
    char* const next = static_cast<char*>(std::memchr(in, c, left));
    const std::size_t run =
        next == nullptr ? left : static_cast<std::size_t>(next - in);
    std::memmove(out, in, run);
    out += run;
    if (next == nullptr) break;
    in = next + 1;
    judge(in);
  }
  return {static_cast<std::size_t>(out - text), stray};
}

// What squeeze wrote: its length, and whether IN held the byte watched.
struct squeezed {
  std::size_t length;
  bool watched;
};

// Where a squeeze stands between its steps.
struct squeeze_state {
  std::size_t o = 0;          // bytes written
  bool after_blank = false;   // the last byte read was a blank
  std::uint64_t watched = 0;  // not 0 once the byte watched was read
};

// Squeezes the byte C into OUT.
inline void squeeze_byte(char* out, char c, int watch, squeeze_state& at) {
  at.watched |= static_cast<std::uint64_t>(byte_code(c) == watch);
  const bool blank = is_blank(c);
  out[at.o] = blank ? ' ' : c;
  at.o += static_cast<std::size_t>(!(blank && at.after_blank));
  at.after_blank = blank;
}

// Squeezes the first COUNT bytes of WORD into OUT, unless two blanks in a
// row among them call for the byte-by-byte way; says whether it did.  A
// whole word is stored.
__attribute__((always_inline)) inline bool squeeze_word(char* out,
                                                        std::uint64_t word,
                                                        std::size_t count,
                                                        int watch,
                                                        squeeze_state& at) {
  const std::uint64_t lanes =
      count == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
  // Bytes that follow a blank: the blanks moved up one byte, the first
  // one after the word before.
  const std::uint64_t carried_in = at.after_blank ? 0x80 : 0;
  static_assert(kFirstSolid == ' ' + 1 && kLastSolid == 127,
                "the space is the one blank from the space to DEL");
  // Most of a description is solid bytes and single spaces, which
  // squeeze to themselves.  Its blanks are its spaces, the bytes below
  // "!" once no byte is below a space or above DEL.
  if ((((word - repeat(' ')) | word) & kHighs & lanes) == 0) {
    const std::uint64_t spaces =
        (((word + repeat(0x80 - kFirstSolid)) & kHighs) ^ kHighs) & lanes;
    if ((spaces & ((spaces << 8) | carried_in)) != 0) return false;
    if (watch >= 0) at.watched |= first_equal_bits(word, watch) & lanes;
    std::memcpy(out + at.o, &word, 8);
    at.o += count;
    at.after_blank = ((spaces >> (8 * count - 1)) & 1) != 0;
    return true;
  }
  const std::uint64_t blank =
      (in_range(word, kFirstSolid, kLastSolid) ^ kHighs) & lanes;
  if ((blank & ((blank << 8) | carried_in)) != 0) return false;
  if (watch >= 0) at.watched |= equal_bits(word, watch) & lanes;
  const std::uint64_t blank_bytes = (blank >> 7) * 0xff;
  word = (word & ~blank_bytes) | (repeat(' ') & blank_bytes);
  std::memcpy(out + at.o, &word, 8);
  at.o += count;
  at.after_blank = ((blank >> (8 * count - 1)) & 1) != 0;
  return true;
}

#if defined(__SSE2__)
// Stores the runs of the bytes of STAGED (32 bytes) that KEPT has bits for
// one after the other at OUT and returns how many there were.  Each run
// goes out as sixteen bytes from where it starts, of which the next run
// or the next bytes overwrite the rest.
inline std::size_t store_runs(char* out, const char* staged, unsigned kept) {
  std::size_t o = 0;
  while (kept != 0) {
    const int start = std::countr_zero(kept);
    std::memcpy(out + o, staged + start, 16);
    o += static_cast<std::size_t>(std::countr_one(kept >> start));
    // Adding the run's lowest bit carries through it.
    kept &= kept + (1u << start);
  }
  return o;
}

// The sixteen bytes at BYTES squeezed on their own: each blank turned
// into a space, and one bit a byte for the blanks and for the bytes equal
// to WATCH.
struct sixteen {
  __m128i bytes;
  unsigned blank;
  unsigned watched;
};
inline sixteen read_sixteen(const char* bytes, int watch) {
  // The solid bytes are those above the space in a signed comparison,
  // which puts codes 128 to 255 below it with the other blanks.
  static_assert(kFirstSolid == 33 && kLastSolid == 127);
  const __m128i loaded =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i solids = _mm_cmpgt_epi8(loaded, _mm_set1_epi8(kFirstSolid - 1));
  const __m128i squeezed =
      _mm_or_si128(_mm_and_si128(solids, loaded),
                   _mm_andnot_si128(solids, _mm_set1_epi8(' ')));
  const unsigned watched =
      watch < 0 ? 0
                : static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                      loaded, _mm_set1_epi8(static_cast<char>(watch)))));
  // One bit a byte, byte 0 lowest.
  return {squeezed, ~static_cast<unsigned>(_mm_movemask_epi8(solids)) & 0xffff,
          watched};
}
// Puts the bytes of GOT in STAGED (32 bytes), spaces after them.
inline void stage_sixteen(const sixteen& got, char* staged) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(staged), got.bytes);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(staged + 16), _mm_set1_epi8(' '));
}

// Squeezes IN into OUT sixteen bytes at a time, the last few from the
// sixteen that end where IN ends; returns how many bytes of IN it took
// (all of them, unless IN is shorter than sixteen).  OUT has never
// received more bytes than were read, so a run goes out at most 15 bytes
// past where the sixteen were read from, and ends within the sixteen
// bytes of room OUT has past IN's end.
inline std::size_t squeeze_sixteens(char* out, std::string_view in, int watch,
                                    squeeze_state& at) {
  const std::size_t size = in.size();
  if (size < 16) return 0;
  // 1 when the byte before was a blank.
  unsigned carry = at.after_blank ? 1 : 0;
  alignas(16) char staged[32];
  std::size_t i = 0;
  for (; size - i >= 16; i += 16) {
    const sixteen got = read_sixteen(in.data() + i, watch);
    at.watched |= got.watched;
    // The blanks that follow a blank, which squeezing drops.
    const unsigned dropped = got.blank & ((got.blank << 1) | carry);
    carry = got.blank >> 15;
    if (dropped == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at.o), got.bytes);
      at.o += 16;
    } else {
      stage_sixteen(got, staged);
      at.o += store_runs(out + at.o, staged, ~dropped & 0xffff);
    }
  }
  // The bytes not squeezed yet.  The byte before the first of them was
  // the last squeezed, so that the blanks of the sixteen already say
  // whether it was a blank.
  if (const std::size_t left = size - i; left > 0) {
    const sixteen got = read_sixteen(in.data() + size - 16, watch);
    stage_sixteen(got, staged);
    const unsigned fresh = (0xffffu << (16 - left)) & 0xffff;
    at.watched |= got.watched & fresh;
    const unsigned kept = fresh & ~(got.blank & (got.blank << 1));
    if (kept == fresh) {
      // Nothing dropped: the bytes go out as they are.
      std::memcpy(out + at.o, staged + (16 - left), 16);
      at.o += left;
    } else {
      at.o += store_runs(out + at.o, staged, kept);
    }
    carry = got.blank >> 15;
  }
  at.after_blank = carry != 0;
  return size;
}
#endif

// Writes IN to OUT with every blank byte (is_blank) turned into a space
// and each run of them cut to one, then one more space unless IN ends
// with a blank, and says whether IN holds the byte WATCH (0 to 255; -1
// watches none).  OUT must have room for in.size() + 16 bytes, as whole
// words and sixteen bytes at a time are stored; OUT and IN do not
// overlap.  Eight bytes at a time where no two blanks meet, and sixteen
// at a time before that where the machine has SSE2 (VECTORS, which tests
// turn off to check the words).
template <bool Vectors = kVectors>
inline squeezed squeeze(char* out, std::string_view in, int watch = -1) {
  static_assert(!Vectors || kVectors, "SSE2 is there to use");
  const char* const data = in.data();
  const std::size_t size = in.size();
  std::size_t i = 0;
  squeeze_state at;
#if defined(__SSE2__)
  if constexpr (Vectors) i = squeeze_sixteens(out, in, watch, at);
#endif
  if constexpr (kWords) {
    for (; size - i >= 8; i += 8) {
      if (!squeeze_word(out, load(data + i), 8, watch, at)) {
        for (std::size_t k = 0; k < 8; ++k) {
          squeeze_byte(out, data[i + k], watch, at);
        }
      }
    }
    // The last few bytes, from the word that ends where IN ends.
    const std::size_t left = size - i;
    if (left > 0 && size >= 8 &&
        squeeze_word(out, load(data + size - 8) >> (8 * (8 - left)), left,
                     watch, at)) {
      i = size;
    }
  }
  for (; i < size; ++i) squeeze_byte(out, data[i], watch, at);
  // The end counts as one more blank.
  if (!at.after_blank) out[at.o++] = ' ';
  return {at.o, at.watched != 0};
}

}  // namespace listprep::byte_words
