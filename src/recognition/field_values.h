// What the size and date words of a listing stand for: a size in bytes and
// a calendar date, read from the forms that listings of many boards and
// machines write them in.  Plain functions over views; nothing here keeps
// state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace listprep {

// A calendar date.  Two-digit years are placed in 1970..2069.
struct calendar_date {
  int year = 0;   // four digits
  int month = 0;  // 1..12
  int day = 0;    // 1..31, valid for the month and year
  friend bool operator==(const calendar_date&, const calendar_date&) = default;
};

// The order a date's numbers come in, where the form alone leaves it open
// ("03-04-93" is March 4th or April 3rd; "930304" is YYMMDD or MMDDYY).
enum class date_order { month_first, day_first, year_first };

// Reads WORD as a size in bytes: "1234", "1,234,567", "1.234.567" (groups
// of three), "(1234 bytes)", "{1234}".  Sizes in other units ("12k",
// "81.6K", "25r" in 128-byte records, "1.2M") are not in bytes and give
// nothing, as do words that are not sizes at all.
std::optional<std::uint64_t> size_in_bytes(std::string_view word);

// True when WORD has the shape of a size in any unit: bytes as
// size_in_bytes reads them, or a number with a unit "k", "K", "Kb", "M",
// "r" (records), possibly with a new-file mark glued on ("139K+").
bool looks_like_size(std::string_view word);

// Reads WORD as a date: "MM-DD-YY", "MM/DD/YY", "M/D/YY", "MM-DD-YYYY",
// "DD-Mon-YY", "DD-Mon-YYYY", "Mon DD, YYYY" and "Mon DD YYYY" (one word
// with its blanks), "DD.MM.YY", "YY-MM-DD", "YYYY-MM-DD", and the six
// digits "MMDDYY" or "YYMMDD" as ORDER says.  ORDER also decides numeric
// dates whose first part may be a month or a day; a first part above 31
// is a year and a first part above 12 a day whatever ORDER says.  A new-file
// mark glued on ("19-May-92*") is ignored.  Gives nothing for a word that
// is not a valid date ("00-00-80", "02-30-93", "13-13-93").
std::optional<calendar_date> read_date(
    std::string_view word, date_order order = date_order::month_first);

// Writes DATE as "YYYY-MM-DD" into OUT, which has room for 10 characters;
// returns the view of them.
std::string_view iso_date(const calendar_date& date, char (&out)[10]);

}  // namespace listprep
