#include "layouts/inferred/token_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace listprep::shapes {
namespace {

TEST(TokenShapes, ByteKindsOfEveryByte) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const byte_kind k = kind_of(static_cast<unsigned char>(c));
    const bool cp437_letter =
        (c >= 0x80 && c <= 0xA5) || (c >= 0xE0 && c <= 0xEF);
    const bool decoration = c >= 0xB0 && c <= 0xDF;
    if (c <= ' ' || c == 0x7F || c == 0xFF || decoration) {
      EXPECT_EQ(k, byte_kind::blank);
    } else if (cp437_letter) {
      EXPECT_EQ(k, byte_kind::letter);
    } else if (c == '*' || c == '+' || c == 0xFB || c == 0xFE) {
      EXPECT_EQ(k, byte_kind::mark);
    } else {
      // Whatever is left, ASCII letters and digits included, is held only to not being blank, so a
      // change among the other kinds passes unnoticed here.
      EXPECT_NE(k, byte_kind::blank);
    }
  }
}

TEST(TokenShapes, SplitSkipsBlanksEscapesAndDecoration) {
  // The literal with \x04 is broken in two because a hex escape takes every hex digit after it,
  // and B is one. In the GAME.ZIP row no blank stands before 12345: the escape sequence ends at C,
  // and skipping it is what parts the two words.
  const struct {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"FOO.ZIP  1234", {"FOO.ZIP", "1234"}},
      {"  \tA\x04"
       "B ",
       {"A", "B"}},  // a control byte splits words
      {"\x1b[1;33mGAME.ZIP\x1b[6C12345", {"GAME.ZIP", "12345"}},
      {"\xB3 caf\x82 \xBA x", {"caf\x82", "x"}},  // box bars are blanks
      {"\x1b", {}},
      {"@{b}asl.library   40720@{ub}", {"asl.library", "40720"}},
      // Markup that never closes is a word like any other.
      {"X.LHA @{b bold", {"X.LHA", "@{b", "bold"}},
      {"X.LHA a@{b", {"X.LHA", "a", "@{b"}},
      {"me@home.org", {"me@home.org"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::array<token, kMaxTokens> tokens;
    const std::size_t n = split(c.line, tokens.data());
    std::vector<std::string> words;
    for (std::size_t i = 0; i < n; ++i) {
      // A token holds offsets, not text, so it must be resolved against the very line that was
      // split.
      words.emplace_back(tokens[i].in(c.line));
    }
    EXPECT_EQ(words, c.words);
  }
}

TEST(TokenShapes, SplitKeepsAtMostItsWordsAndBytes) {
  std::string many;
  // One hundred words must be more than split keeps, or exactly as many: the check fails if
  // kMaxTokens is raised above 100.
  for (int i = 0; i < 100; ++i) many += "w ";
  std::array<token, kMaxTokens> tokens;
  EXPECT_EQ(split(many, tokens.data()), kMaxTokens);
  const std::string long_word(1000, 'x');
  // The assertion ends the test before tokens[0] is read, since the array still holds words of the
  // previous split. The one word of 1000 bytes is cut at kScanLength, not dropped.
  ASSERT_EQ(split(long_word, tokens.data()), 1u);
  EXPECT_EQ(tokens[0].end, kScanLength);
}

// The words split finds, as (begin, end) pairs.
std::vector<std::pair<std::uint32_t, std::uint32_t>> words_of(
    std::string_view line, bool bytewise) {
  std::array<token, kMaxTokens> tokens;
  const std::size_t count = bytewise ? split_bytewise(line, tokens.data())
                                     : split(line, tokens.data());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
  for (std::size_t i = 0; i < count; ++i) {
    // Comparing offsets rather than texts also catches an equal word found at the wrong place, as
    // among the repeated "www" below.
    words.emplace_back(tokens[i].begin, tokens[i].end);
  }
  return words;
}

// Split takes sixteen bytes at a time where the machine can: it must find
// the words the byte-by-byte split finds, whatever byte stands wherever,
// on lines of every length around its steps and around the bytes looked
// at, and when words run past the most kept.
TEST(TokenShapes, SplitFindsTheWordsOfTheBytewiseSplit) {
  const std::vector<std::size_t> lengths = {0,   1,   2,   7,   15,  16,  17,
                                            31,  33,  63,  64,  65,  100, 127,
                                            128, 129, 319, 320, 321, 400};
  for (const std::size_t length : lengths) {
    for (int c = 0; c < 256; ++c) {
      // Every byte at a few places in words of three bytes.
      std::string line;
      // Length 7 gives "www www": each fourth byte is a space, so the changed byte may fall inside
      // a word, at its edge or on a gap.
      for (std::size_t i = 0; i < length; ++i) line += i % 4 == 3 ? ' ' : 'w';
      for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
        // For length 0, length - 1 wraps round to the largest std::size_t, and even 0 is no valid
        // index, so each position is skipped before changed[at] could write out of bounds.
        if (at >= length) continue;
        std::string changed = line;
        changed[at] = static_cast<char>(c);
        SCOPED_TRACE(testing::Message()
                     << "length " << length << ", byte " << c << " at " << at);
        ASSERT_EQ(words_of(changed, false), words_of(changed, true));
      }
    }
  }
  // The fixed seed gives the same lines on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // The NUL is appended as a counted string because a literal converted to std::string ends at its
  // first NUL.
  const std::string bytes = std::string("aZ9.,-_ \t\xb1\xdb\xff\x7f\x82@{}[]") +
                            std::string(1, '\0') + "\x1b";
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 400, ' ');
    const bool words_only = round % 2 == 0;
    for (char& c : line) {
      const std::size_t pick = random() % bytes.size();
      // The set has 21 bytes, and its first eight are a, Z, 9, four punctuation marks and a space.
      // In even rounds the other 13 become 'x', so a space comes about once in 21 bytes and words
      // often run past sixteen; odd rounds mix in control bytes, decoration and markup. Reordering
      // the set changes what the 8 selects.
      c = words_only && pick >= 8 ? 'x' : bytes[pick];
    }
    SCOPED_TRACE(line);
    ASSERT_EQ(words_of(line, false), words_of(line, true));
  }
  std::string many;
  for (int i = 0; i < 200; ++i) many += "ab ";
  EXPECT_EQ(words_of(many, false), words_of(many, true));
}

TEST(TokenShapes, ShapesOfWords) {
  const struct {
    std::string word;
    shape expected;
  } cases[] = {
      {"FOO.ZIP", shape::name},
      {"AmigaGuide_Demo.lha", shape::name},
      {"foo.tar.gz", shape::name},
      {"caf\x82.txt", shape::name},
      {"3.1", shape::version},  // not a name
      {"35.1", shape::version},
      {"amigaguide.library", shape::name},
      {"PSID.Alf_TV_Theme", shape::word},  // a name only where columns say
      {"AGENT#1", shape::bare_name},
      {"OTHERSYS.", shape::trailing_dot},
      {".ZIP", shape::extension},
      {".LBR1488r", shape::glued_ext},
      {"1234", shape::number},
      {"1,234", shape::bytes},
      {"1,234,567", shape::bytes},
      {"1,23", shape::word},
      {"{1234}", shape::bytes},
      {"12k", shape::unit_size},
      {"81.6K", shape::unit_size},
      {"25r", shape::unit_size},
      {"139K+", shape::unit_size},
      // Every unit the records know: gigabytes, "kB", records as "R".
      {"1.2G", shape::unit_size},
      {"2GB", shape::unit_size},
      {"640kB", shape::unit_size},
      {"25R", shape::unit_size},
      {"05-18-91", shape::date},
      // As the records read them: a long month's name, a year first with
      // one-digit parts.
      {"12-September-93", shape::date},
      {"93-3-4", shape::date},
      {"19-May-92\xFB", shape::date},
      {"(05/18/91)", shape::date},
      {"13-13-93", shape::word},
      {"051891", shape::six_digits},
      {"999999", shape::number},  // no valid date either way
      {"May", shape::month},
      {"[02]", shape::counter},
      {"(12)", shape::counter},
      {"[", shape::open_counter},
      {"113]", shape::close_counter},
      {"*", shape::mark},
      {"\xFE", shape::mark},
      {"NEW", shape::mark},
      {"1.", shape::entry_number},
      {"C01.01", shape::entry_number},
      {"294.01", shape::entry_number},
      {"P001", shape::entry_number},
      {"12:34", shape::time},
      {"1:05pm", shape::time},
      {"-rw-r--r--", shape::permissions},
      {"drwxr-xr-x", shape::permissions},
      {"Size:", shape::label},
      {"D/L:", shape::label},
      {"Fred:", shape::word},
      {":", shape::separator},
      {"|", shape::separator},
      {"1A2B3C4D", shape::hex},
      {"DEADBEEF", shape::bare_name},  // letters only: no CRC
      {"Free", shape::cost},
      {"$5", shape::cost},
      {"the", shape::word},
      {"TOOLONGNAME", shape::word},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(shape_of(c.word), c.expected);
  }
}

// Two-digit years turn over between 69 and 70: 69 gives 2069 and 70 gives 1970. The day is checked
// against the month and year, so 29 February passes in 1992 and fails in 1993.
TEST(TokenShapes, DatesInEveryOrder) {
  const struct {
    std::string word;
    int year, month, day;  // 0 when the word is no date
  } cases[] = {
      {"05-18-91", 1991, 5, 18},
      {"5/8/91", 1991, 5, 8},
      {"03-04-93", 1993, 3, 4},   // month first where both may be
      {"18-05-91", 1991, 5, 18},  // a first part above 12 is the day
      {"18.05.91", 1991, 5, 18},  // dots put the day first
      {"03.04.93", 1993, 4, 3},
      {"91-05-18", 1991, 5, 18},  // above 31: the year first
      {"1991-05-18", 1991, 5, 18},
      {"05-18-1991", 1991, 5, 18},
      {"19-May-92", 1992, 5, 19},
      {"19-MAY-1992*", 1992, 5, 19},
      {"01-01-69", 2069, 1, 1},
      {"01-01-70", 1970, 1, 1},
      {"02-29-92", 1992, 2, 29},
      {"02-29-93", 0, 0, 0},
      {"00-00-80", 0, 0, 0},
      {"13-Juin-97", 1997, 6, 13},  // a French month
      {"13-Juni-97", 0, 0, 0},
      {"1-2-3", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const auto d = read_shape_date(c.word);
    if (c.year == 0) {
      EXPECT_FALSE(d.has_value());
    } else {
      // Stops here on an empty optional, which the next line would otherwise dereference.
      ASSERT_TRUE(d.has_value());
      // The extra parentheses keep the macro from taking the commas inside the braces as
      // separators of its own arguments.
      EXPECT_EQ(*d, (calendar_date{c.year, c.month, c.day}));
    }
  }
  // 051891 reads as month, day, year. In 910518 the first pair is too large for a month or a day,
  // so the year comes first; 999999 fits neither order.
  EXPECT_EQ(read_six_digits("051891"), (calendar_date{1991, 5, 18}));
  EXPECT_EQ(read_six_digits("910518"), (calendar_date{1991, 5, 18}));
  EXPECT_FALSE(read_six_digits("999999"));
  // The comma that prose puts after the day is accepted as part of the day's word.
  EXPECT_EQ(read_month_date("May", "18,", "1991"),
            (calendar_date{1991, 5, 18}));
  EXPECT_EQ(read_month_date("Sept", "1", "1993"), (calendar_date{1993, 9, 1}));
  EXPECT_FALSE(read_month_date("May", "32", "1991"));
  EXPECT_FALSE(read_month_date("Mayday", "1", "1991"));
}

TEST(TokenShapes, MonthNames) {
  const struct {
    const char* word;
    int month;  // 0 for a word that names no month
  } cases[] = {
      {"Jan", 1},
      {"january", 1},
      {"SEP", 9},
      {"Sept", 9},
      {"September", 9},  // the longest name
      {"DECEMBER", 12},
      {"Dec.", 12},
      {"Juin", 6},
      {"Okt", 10},
      {"Mrz", 3},
      // The longer names of other languages share an English name's start.
      {"janv", 1},
      {"Janvier", 1},
      {"mars", 3},
      {"octobre", 10},
      {"decembre", 12},
      {"juillet", 7},
      {"fevrier", 2},
      {"avril", 4},
      {"Mayday", 0},
      {"Marsh", 0},
      {"Ja", 0},
      {"Septembers", 0},
      {"jun1", 0},
      {"memory", 0},
      {"\x82te", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(month_number(c.word), c.month);
  }
}

TEST(TokenShapes, SizesAndCounts) {
  // Either a comma or a dot may group the digits, but one number must keep to one of them and have
  // three digits in each later group, so 1,234.567 and 12,34 are refused.
  EXPECT_EQ(read_shape_bytes("1,234,567"), 1234567u);
  EXPECT_EQ(read_shape_bytes("1.234"), 1234u);
  EXPECT_EQ(read_shape_bytes("{99}"), 99u);
  // An opening bracket without its partner is accepted.
  EXPECT_EQ(read_shape_bytes("(4096"), 4096u);
  EXPECT_FALSE(read_shape_bytes("12,34"));
  EXPECT_FALSE(read_shape_bytes("1,234.567"));
  EXPECT_FALSE(read_shape_bytes("12k"));
  EXPECT_FALSE(read_shape_bytes(""));
  // A blank inside the brackets is refused, as split would already have cut such a counter into
  // "[" and "02]"; the second piece is read by itself, like 113] below.
  EXPECT_EQ(read_count("[ 02]"), std::nullopt);
  EXPECT_EQ(read_count("[02]"), 2u);
  EXPECT_EQ(read_count("113]"), 113u);
  EXPECT_EQ(read_count("(7)"), 7u);
  // Brackets without digits give no value rather than a count of 0.
  EXPECT_FALSE(read_count("[]"));
}

TEST(TokenShapes, NamesWithExtensions) {
  for (const char* name :
       {"A.B", "FOO.ZIP", "v1.2.lha", "My_File-2.json", "12345678.ZIP",
        "README.1ST", "SuperSpell.ReadMe", "asl.library"}) {
    EXPECT_TRUE(is_name_with_extension(name)) << name;
  }
  // Length alone does not decide an extension: x.TOOLONG fails with seven letters although
  // asl.library passes with seven. A hyphen is allowed before the dot, as in My_File-2.json, but
  // not after it, as in x.Read-Me.
  for (const char* word :
       {"3.1", "12.50", "etc.", ".ZIP", "a..b", "x.TOOLONG", "user@host",
        "biz/dbase.zip", "Inc.", "x.Read-Me", "x.library1"}) {
    EXPECT_FALSE(is_name_with_extension(word)) << word;
  }
  // A word that starts with a dot, at the very start of its buffer: no
  // byte before it is read (the sanitizers see one that is).
  const std::unique_ptr<char[]> buffer(new char[6]);
  // Copies the six characters without the closing NUL, so the block ends exactly where the word
  // does and a read past either end leaves the allocation.
  std::memcpy(buffer.get(), ".a.zip", 6);
  EXPECT_FALSE(is_name_with_extension(std::string_view(buffer.get(), 6)));
}

}  // namespace
}  // namespace listprep::shapes
