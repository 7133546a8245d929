// The word-at-a-time scans, and the ones sixteen bytes at a time where the
// machine has SSE2, against byte-by-byte models, over every length from 0
// to 40 (so every alignment of a match within a word or sixteen bytes and
// every length of the tail after them) and every byte value.
#include "text/byte_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "text/bytes.h"

namespace listprep {
namespace {

std::size_t find_model(std::string_view text, char c) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != c) ++i;
  return i;
}

std::size_t skip_model(std::string_view text, char c) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == c) ++i;
  return i;
}

std::size_t find_last_model(std::string_view text, char c) {
  for (std::size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] == c) return i - 1;
  }
  return std::string_view::npos;
}

std::size_t find_below_model(std::string_view text, int limit) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= limit) ++i;
  return i;
}

std::size_t find_any_model(std::string_view text, std::string_view bytes) {
  std::size_t i = 0;
  while (i < text.size() && bytes.find(text[i]) == std::string_view::npos) ++i;
  return i;
}

bool single_spaced_model(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<unsigned char>(text[i]);
    if (code < ' ' || code > '~') return false;
    if (code == ' ' && text[i - 1] == ' ') return false;
  }
  return true;
}

// The bits head_bits gives: one for each of the first 32 bytes that TEST
// holds for.
template <typename Test>
std::uint32_t head_bits_model(std::string_view text, Test test) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(text.size(), 32); ++i) {
    if (test(static_cast<unsigned char>(text[i])))
      bits |= std::uint32_t{1} << i;
  }
  return bits;
}

// Blanks are the bytes outside "!" to DEL; a run of them becomes one
// space, and the end counts as one more blank.
std::string squeeze_model(std::string_view text) {
  std::string out;
  for (const char c : std::string(text) + ' ') {
    const bool blank = static_cast<unsigned char>(c) < 33 ||
                       static_cast<unsigned char>(c) > 127;
    if (!blank)
      out += c;
    else if (out.empty() || out.back() != ' ')
      out += ' ';
  }
  return out;
}

// squeeze, sixteen bytes at a time or words only, against the model.
template <bool Vectors>
void check_squeeze(std::string_view text, char b) {
  using byte_words::squeeze;
  SCOPED_TRACE(Vectors ? "sixteen at a time" : "words only");
  std::string out(text.size() + 16, '?');
  const byte_words::squeezed result =
      squeeze<Vectors>(out.data(), text, static_cast<unsigned char>(b));
  EXPECT_EQ(std::string_view(out).substr(0, result.length),
            squeeze_model(text));
  EXPECT_EQ(result.watched, text.find(b) != std::string_view::npos);
  EXPECT_FALSE(squeeze<Vectors>(out.data(), text).watched);
}

// The scans that take sixteen bytes at a time, or words only, against
// their models.
template <bool Vectors>
void check_scans(std::string_view text, char b) {
  using namespace byte_words;
  SCOPED_TRACE(Vectors ? "sixteen at a time" : "words only");
  for (const char c : {b, ' ', '\0', static_cast<char>(0xff)}) {
    EXPECT_EQ(find<Vectors>(text, c), find_model(text, c)) << int(c);
    EXPECT_EQ(skip<Vectors>(text, c), skip_model(text, c)) << int(c);
    EXPECT_EQ(find_last<Vectors>(text, c), find_last_model(text, c)) << int(c);
  }
  const head_bits<Vectors> head(text);
  EXPECT_EQ(head.there(), head_bits_model(text, [](int) { return true; }));
  for (const char c : {b, ' ', '\0', static_cast<char>(0xff)}) {
    EXPECT_EQ(head.equal(c),
              head_bits_model(text,
                              [c](int code) {
                                return code == static_cast<unsigned char>(c);
                              }))
        << int(c);
  }
  for (const std::string_view chars :
       {std::string_view(), std::string_view("MDI"), std::string_view(&b, 1),
        std::string_view("*: \xff")}) {
    EXPECT_EQ(head.equal_any(chars),
              head_bits_model(text,
                              [chars](int code) {
                                return chars.find(static_cast<char>(code)) !=
                                       std::string_view::npos;
                              }))
        << chars;
  }
  const int code = static_cast<unsigned char>(b);
  // A range as a pair, not as a structured binding: clang 14 cannot capture
  // a binding in a lambda.
  for (const std::pair<char, char>& range :
       {std::pair{'a', 'z'}, std::pair{'0', '9'}, std::pair{'\0', ' '},
        std::pair{'~', '~'}}) {
    const char first = range.first;
    const char last = range.second;
    EXPECT_EQ(
        head.in_range(first, last),
        head_bits_model(
            text, [first, last](int c) { return c >= first && c <= last; }))
        << first << " to " << last;
  }
  if (code <= 126) {
    EXPECT_EQ(head.in_range(code, code),
              head_bits_model(text, [code](int c) { return c == code; }));
    EXPECT_EQ(head.in_range(0, code),
              head_bits_model(text, [code](int c) { return c <= code; }));
  }
}

// remove, sixteen bytes at a time or with memchr, against the byte by
// byte model, removing B and then CR, which LF may follow.
template <bool Vectors>
void check_remove(std::string_view text, char b) {
  SCOPED_TRACE(Vectors ? "sixteen at a time" : "memchr");
  for (const auto& [c, follower] :
       {std::pair{b, '\n'}, std::pair{'\r', '\n'}}) {
    std::string expected;
    bool stray = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != c) {
        expected += text[i];
      } else if (i + 1 < text.size()) {
        stray = stray || (text[i + 1] != c && text[i + 1] != follower);
      }
    }
    std::string in_place(text);
    const byte_words::removed kept = byte_words::remove<Vectors>(
        in_place.data(), in_place.size(), c, follower);
    EXPECT_EQ(in_place.substr(0, kept.size), expected) << int(c);
    EXPECT_EQ(kept.stray, stray) << int(c);
  }
}

// copy, sixteen bytes at a time or through move_short and memcpy: the
// bytes copied are the text's, and no byte around them is written.
template <bool Vectors>
void check_copy(std::string_view text) {
  SCOPED_TRACE(Vectors ? "sixteen at a time" : "words only");
  std::string buffer(text.size() + 32, '?');
  byte_words::copy<Vectors>(buffer.data() + 16, text.data(), text.size());
  EXPECT_EQ(buffer,
            std::string(16, '?') + std::string(text) + std::string(16, '?'));
}

void check_all(std::string_view text, char b) {
  using namespace byte_words;
  check_scans<false>(text, b);
  if constexpr (kVectors) check_scans<true>(text, b);
  const std::string set = std::string(1, b) + "MDI";
  EXPECT_EQ(find_any(text, set), find_any_model(text, set));
  EXPECT_EQ(find_any(text, "U"), find_any_model(text, "U"));
  for (const int limit : {1, 0x20, 0x7f, 0x80}) {
    EXPECT_EQ(find_below(text, limit), find_below_model(text, limit)) << limit;
  }
  EXPECT_EQ(single_spaced(text), single_spaced_model(text));
  check_copy<false>(text);
  if constexpr (kVectors) check_copy<true>(text);
  check_remove<false>(text, b);
  if constexpr (kVectors) check_remove<true>(text, b);
  check_squeeze<false>(text, b);
  if constexpr (kVectors) check_squeeze<true>(text, b);
}

TEST(ByteWords, MatchModelsForEveryByteAtEveryPlace) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char filler : {'x', ' ', '\0', static_cast<char>(0x80)}) {
      for (int code = 0; code < 256; ++code) {
        const char b = static_cast<char>(code);
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1,
                                     length > 8 ? length - 9 : 0}) {
          std::string text(length, filler);
          if (at < length) text[at] = b;
          SCOPED_TRACE(testing::Message() << "length " << length << " byte "
                                          << code << " at " << at);
          check_all(text, b);
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(ByteWords, MatchModelsOnMixedText) {
  // Runs of blanks and repeats of the byte looked for, where a scan that
  // is exact only for its first match would show.
  // The second is mostly words and single spaces, with a rare other
  // blank: text that squeezing copies a word at a time, and the spaces
  // that meet across the words' edges.
  std::mt19937 random(7);
  const std::string alphabets[] = {
      std::string("  \t\x01\x7f\x80\xff") + "aUMD" + std::string(1, '\0'),
      std::string("abcdefgh!~\x7f U U   \n\x80"),
      // Words and single spaces, with a rare byte that is no part of them.
      std::string("abcdefgh!~ ijklmnopqrstuvwxyz ABCDEFG ") +
          std::string(1, '\0') + "\x7f\x1f\x80",
      // Lines with CR LF, and the odd CR alone.
      std::string("abcdefghijklmnop \r\n\r\n\r")};
  for (const std::string& alphabet : alphabets) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (std::size_t length = 0; length <= 40; ++length) {
      for (int round = 0; round < 200; ++round) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(random)];
        SCOPED_TRACE(testing::Message()
                     << "length " << length << " round " << round);
        check_all(text, alphabet[pick(random)]);
        if (HasFailure()) return;
      }
    }
  }
}

// copy takes up to 64 bytes as sixteens and hands longer ones to memcpy:
// every length across those steps.
TEST(ByteWords, CopyWritesTheBytesAndNoOthers) {
  std::string text;
  for (int i = 0; i < 130; ++i) text += static_cast<char>(i * 7 + 1);
  for (std::size_t length = 0; length <= text.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    check_copy<false>(std::string_view(text).substr(0, length));
    if constexpr (byte_words::kVectors) {
      check_copy<true>(std::string_view(text).substr(0, length));
    }
  }
}

#if defined(__SSE2__)
// outside_ranges16 against the bytes one at a time: every byte value at
// every one of the sixteen places, with ranges of one code, of several,
// and across the codes above 127 (negative as signed codes).
TEST(ByteWords, OutsideRangesMatchesItsModel) {
  constexpr int kRanges[4][2] = {{0, ' '}, {0x7F, 0x7F}, {-80, -33}, {-1, -1}};
  const auto model = [&](const char* bytes) {
    int bits = 0;
    for (int i = 0; i < 16; ++i) {
      const int code = signed_code(bytes[i]);
      if (bytes[i] == '\x1b' || bytes[i] == '@') return -1;
      bool inside = false;
      for (const auto& range : kRanges) {
        inside = inside || (code >= range[0] && code <= range[1]);
      }
      if (!inside) bits |= 1 << i;
    }
    return bits;
  };
  for (const char filler : {'x', ' ', static_cast<char>(0xB5)}) {
    for (int code = 0; code < 256; ++code) {
      for (int at = 0; at < 16; ++at) {
        char bytes[16];
        std::fill(std::begin(bytes), std::end(bytes), filler);
        bytes[at] = static_cast<char>(code);
        ASSERT_EQ(byte_words::outside_ranges16(bytes, kRanges, '\x1b', '@'),
                  model(bytes))
            << "byte " << code << " at " << at;
      }
    }
  }
}
#endif

}  // namespace
}  // namespace listprep
