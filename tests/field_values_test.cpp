#include "values/field_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "values/date_forms.h"

namespace listprep {
namespace {

using namespace std::string_literals;

// Both functions are asked about the same word because their answers differ in one direction only.
// A row with a byte count also looks like a size, while "81.6K" looks like a size and has no byte
// count.
TEST(FieldValues, SizeInBytes) {
  // The largest value of 64 unsigned bits. The row one above it must be refused: unchecked
  // arithmetic would wrap round to 0 and pass for an empty file.
  constexpr std::uint64_t kMax = 18446744073709551615u;
  struct {
    // A std::string rather than a char pointer, so that a zero byte can be part of the word.
    // "12\0"s has three characters and must be refused; as a C string it would end after "12" and
    // read as a good size.
    std::string word;
    std::optional<std::uint64_t> bytes;
    // Stays true for sizes in another unit, and turns false once a plain number no longer fits in
    // 64 bits.
    bool looks_like_size;
  } cases[] = {
      {"1234", 1234, true},
      {"0", 0, true},
      {"007", 7, true},
      {"1,234,567", 1234567, true},
      {"1.234.567", 1234567, true},
      {"123,456", 123456, true},
      {"1.234", 1234, true},  // groups of three: thousands, not a fraction
      {"(1234 bytes)", 1234, true},
      {"(1,234 Bytes)", 1234, true},
      {"(1 byte)", 1, true},
      {"5073 Bytes", 5073, true},
      {"{1234}", 1234, true},
      {"{1,234}", 1234, true},
      {"4,298*", 4298, true},  // a new-file mark glued on
      {"4298\xfb", 4298, true},
      {"18446744073709551615", kMax, true},
      // Groups in the wrong places, or mixed separators.
      {"1,23,4", std::nullopt, false},
      {"12,34", std::nullopt, false},
      {"1234,567", std::nullopt, false},
      {"1,234.567", std::nullopt, false},
      {"1,234,", std::nullopt, false},
      {",234", std::nullopt, false},
      {"1,,234", std::nullopt, false},
      // Past 64 bits.
      {"18446744073709551616", std::nullopt, false},
      {"99999999999999999999999", std::nullopt, false},
      {"99,999,999,999,999,999,999,999", std::nullopt, false},
      // Sizes in other units: a size, but not in bytes.
      {"12k", std::nullopt, true},
      {"81.6K", std::nullopt, true},
      {"25r", std::nullopt, true},
      {"1488r", std::nullopt, true},
      {"1.2M", std::nullopt, true},
      {"16 Kb", std::nullopt, true},
      {"139K+", std::nullopt, true},
      {"310KB", std::nullopt, true},
      // Not sizes at all.
      {"", std::nullopt, false},
      {"*", std::nullopt, false},
      {"(12)", std::nullopt, false},  // a download count
      {"[02]", std::nullopt, false},
      {"{}", std::nullopt, false},
      {"( bytes)", std::nullopt, false},
      {"12bytes", std::nullopt, false},
      {"-12", std::nullopt, false},
      {"12 34", std::nullopt, false},
      {"12  Kb", std::nullopt, false},  // one blank at most before a unit
      {"12x", std::nullopt, false},
      {"K", std::nullopt, false},
      {"12.", std::nullopt, false},
      {"03-04-93", std::nullopt, false},
      {"FOO.ZIP", std::nullopt, false},
      {"\xb3"s, std::nullopt, false},
      {"12\0"s, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(size_in_bytes(c.word), c.bytes);
    EXPECT_EQ(looks_like_size(c.word), c.looks_like_size);
  }
}

TEST(FieldValues, ReadDate) {
  using date = calendar_date;
  constexpr auto md = date_order::month_first;
  constexpr auto dm = date_order::day_first;
  constexpr auto ym = date_order::year_first;
  struct {
    std::string word;
    date_order order;
    std::optional<date> expected;
  } cases[] = {
      // Every form, month first where the form leaves it open.
      {"03-04-93", md, date{1993, 3, 4}},
      {"03/04/93", md, date{1993, 3, 4}},
      {"3/4/93", md, date{1993, 3, 4}},
      {"12/31/99", md, date{1999, 12, 31}},
      {"03-04-1998", md, date{1998, 3, 4}},
      {"19-May-92", md, date{1992, 5, 19}},
      {"5-MAY-1992", md, date{1992, 5, 5}},
      {"19 may 92", md, date{1992, 5, 19}},
      {"01/Sept/1994", md, date{1994, 9, 1}},
      {"Mar 4, 1993", md, date{1993, 3, 4}},
      {"Mar 4 1993", md, date{1993, 3, 4}},
      {"Mar  4  1993", md, date{1993, 3, 4}},  // as ls pads it
      {"December 25, 1995", md, date{1995, 12, 25}},
      {"September 1, 1993", md, date{1993, 9, 1}},  // the longest name
      {"12-September-93", md, date{1993, 9, 12}},
      {"04.03.93", md, date{1993, 3, 4}},  // dots: day first whatever ORDER
      {"93-03-04", md, date{1993, 3, 4}},  // above 31: a year
      {"1993-03-04", md, date{1993, 3, 4}},
      {"1993.03.04", md, date{1993, 3, 4}},
      {"030493", md, date{1993, 3, 4}},
      {"930304", md, date{1993, 3, 4}},  // above 31: YYMMDD
      // ORDER where the numbers leave it open.
      {"03-04-93", dm, date{1993, 4, 3}},
      {"03-04-93", ym, std::nullopt},  // 2003-04-93: no such day
      {"05-03-04", ym, date{2005, 3, 4}},
      {"050304", ym, date{2005, 3, 4}},
      {"030493", dm, date{1993, 4, 3}},
      {"930304", dm, date{1993, 3, 4}},
      // The numbers decide whatever ORDER says.
      {"25-12-93", md, date{1993, 12, 25}},  // above 12: a day
      {"12-25-93", dm, date{1993, 12, 25}},
      {"12-25-93", ym, date{1993, 12, 25}},
      // Two-digit years: 70-99 are 19YY, 00-69 20YY.
      {"01-01-70", md, date{1970, 1, 1}},
      {"01-01-69", md, date{2069, 1, 1}},
      {"01-01-00", md, date{2000, 1, 1}},
      {"12-31-99", md, date{1999, 12, 31}},
      // Leap years.
      {"02-29-92", md, date{1992, 2, 29}},
      {"02-29-93", md, std::nullopt},
      {"02-29-2000", md, date{2000, 2, 29}},  // divisible by 400
      {"02-29-1900", md, std::nullopt},       // by 100, not by 400
      {"02-29-00", md, date{2000, 2, 29}},
      {"29-Feb-96", md, date{1996, 2, 29}},
      {"29-Feb-97", md, std::nullopt},
      // Invalid dates.
      {"00-00-80", md, std::nullopt},
      {"02-30-93", md, std::nullopt},
      {"04-31-93", md, std::nullopt},
      {"13-13-93", md, std::nullopt},
      {"00-01-93", md, std::nullopt},
      {"01-00-93", md, std::nullopt},
      {"01-32-93", md, std::nullopt},
      {"32.01.93", md, std::nullopt},
      // Years of files: from 1900 to 2099.
      {"01-01-0999", md, std::nullopt},
      {"01-01-1850", md, std::nullopt},
      {"12-31-2100", md, std::nullopt},
      {"12-31-2099", md, calendar_date{2099, 12, 31}},
      {"000000", md, std::nullopt},
      {"133193", md, std::nullopt},
      // Months named in the languages of other boards' listings.
      {"13-Juin-97", md, calendar_date{1997, 6, 13}},
      {"3 Okt 1994", md, calendar_date{1994, 10, 3}},
      // March with its umlaut in Latin-1, the PC's code page and UTF-8.
      {"15-M\xE4r-92", md, calendar_date{1992, 3, 15}},
      {"15-M\x84rz-92", md, calendar_date{1992, 3, 15}},
      {"15-M\xC3\xA4r-92", md, calendar_date{1992, 3, 15}},
      {"15-M\xE4x-92", md, std::nullopt},
      // Not dates: wrong shapes, mixed separators.
      {"03-04/93", md, std::nullopt},
      {"03-04-9", md, std::nullopt},
      {"03-04-993", md, std::nullopt},
      {"03-04-19931", md, std::nullopt},
      {"03-04", md, std::nullopt},
      {"03-04-93-01", md, std::nullopt},
      {"03_04_93", md, std::nullopt},
      {"3049", md, std::nullopt},
      {"19930304", md, std::nullopt},
      {"Mar 4", md, std::nullopt},  // ls shows the time, not the year
      {"Mar 4 12:30", md, std::nullopt},
      {"Mar4, 1993", md, std::nullopt},
      {"4-Mar 1993", md, std::nullopt},
      {"1234", md, std::nullopt},
      {"FOO.ZIP", md, std::nullopt},
      {"", md, std::nullopt},
      {"*", md, std::nullopt},
      {"03-04-93 ", md, std::nullopt},
      {"\xfb"s, md, std::nullopt},
      {"03-04-93\0"s, md, std::nullopt},
      // New-file marks glued on.
      {"19-May-92*", md, date{1992, 5, 19}},
      {"13.Jun.97", md, date{1997, 6, 13}},
      {"19-May-92\xfb", md, date{1992, 5, 19}},
      {"03-04-93\xfe", md, date{1993, 3, 4}},
      {"03-04-93+*", md, date{1993, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(read_date(c.word, c.order), c.expected);
  }
}

// The dates the documentation shows for each form are the ones read.
TEST(FieldValues, DocumentedDateFormsReadAsShown) {
  for (const date_form& form : kDateForms) {
    for (const date_example& example : form.examples) {
      SCOPED_TRACE(example.word);
      const std::optional<calendar_date> date = read_date(example.word);
      ASSERT_TRUE(date.has_value());
      char out[10];
      EXPECT_EQ(iso_date(*date, out), example.iso);
    }
  }
}

// What one date of a column tells of the order of the column's dates.
TEST(FieldValues, OrderHint) {
  using tells = date_order_hint::tells;
  const struct {
    const char* word;
    tells order;
    bool six_digits;
  } cases[] = {
      {"03/04/91", tells::either, false},
      {"25/12/91", tells::day_first, false},
      {"12-25-91", tells::month_first, false},
      {"25/13/91", tells::nothing, false},
      {"1993-03-04", tells::nothing, false},
      {"04.03.93", tells::nothing, false},
      {"13-Feb-91", tells::nothing, false},
      {"011102", tells::either, true},
      {"910322", tells::year_first, true},
      {"123191", tells::month_first, true},
      {"", tells::nothing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const date_order_hint h = order_hint(c.word);
    EXPECT_EQ(h.order, c.order);
    EXPECT_EQ(h.six_digits, c.six_digits);
  }
}

TEST(FieldValues, IsoDate) {
  struct {
    // Year 1000 is the smallest with four digits and no leading zero; the table of read_date above
    // refuses "01-01-0999".
    calendar_date date;
    std::string_view iso;
  } cases[] = {
      {{1993, 3, 4}, "1993-03-04"},
      {{2069, 12, 31}, "2069-12-31"},
      {{1000, 1, 1}, "1000-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iso);
    // Exactly the room needed, 4 + 1 + 2 + 1 + 2 characters, with none for a terminating zero, so
    // the length has to come from the returned value. The array is not initialised, so every
    // character compared must have been written by the call.
    char out[10];
    EXPECT_EQ(iso_date(c.date, out), c.iso);
  }
}

TEST(FieldValues, NewFileMarksOverAllBytes) {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    // The two high codes are compared through the int. Where char is signed, 0xFB becomes -5 in C,
    // and comparing C with 0xFB would be false for the very byte that is meant.
    const bool mark = c == '*' || c == '+' || code == 0xFB || code == 0xFE;
    EXPECT_EQ(is_new_file_mark(c), mark) << code;
  }
}

}  // namespace
}  // namespace listprep
