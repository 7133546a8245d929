// What the size and date words of a listing stand for: a size in bytes and
// a calendar date, read from the forms that listings of many boards and
// machines write them in.  Plain functions over views; nothing here keeps
// state.
#pragma once

#include <array>
#include <cstddef>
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

// The month 1..12 that WORD names, in any case: English names in full, in
// three letters, with a dot after the three ("Jan.") and "Sept"; and the
// names of French, German, Dutch, Italian and Spanish listings that differ
// ("Juin", "Okt", "janvier", "Mrz", "M\xE4r" with its umlaut in Latin-1,
// the PC's code page or UTF-8); 0 for any other word.
int month_number(std::string_view word);

constexpr bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of MONTH (1..12) of YEAR.
constexpr int days_in_month(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30,
                                         31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year)
             ? 29
             : kDays[static_cast<std::size_t>(month - 1)];
}

// The date YEAR-MONTH-DAY when it is a valid one of a year from 1900 to
// 2099, as the dates of files are; nothing otherwise.  Inline: both
// layouts ask it of many words.
constexpr std::optional<calendar_date> valid_date(int year, int month,
                                                  int day) {
  if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month)) {
    return std::nullopt;
  }
  return calendar_date{year, month, day};
}

// True when UNIT is one that sizes other than in bytes are written with:
// "k", "K", "kb", "Kb", "KB", "kB", "M", "Mb", "MB", "G", "Gb", "GB", and
// "r" or "R" for 128-byte records.
bool is_size_unit(std::string_view unit);

// True for a byte that boards glue to a size or date to mark a new file:
// "*", "+", and the check mark (0xFB) and small square (0xFE) of the PC
// character set.
bool is_new_file_mark(char c);

// Reads WORD as a size in bytes: "1234", "1,234,567", "1.234.567" (groups
// of three), "1234 bytes", "(1234 bytes)", "{1234}", with new-file marks
// glued on ignored.  Sizes in other units ("12k", "81.6K", "25r" in
// 128-byte records, "1.2M") are not in bytes and give nothing, as do words
// that are not sizes at all, "(12)" (a download count), groups in the wrong
// places ("1,23,4") and values past 64 bits.
std::optional<std::uint64_t> size_in_bytes(std::string_view word);

// True when WORD has the shape of a size in any unit: bytes as
// size_in_bytes reads them, or a number, possibly with a fraction ("81.6K"),
// with a unit "k", "K", "Kb", "KB", "M", "MB", "G", "r" (128-byte records)
// glued on or after one blank ("16 Kb"), new-file marks ignored ("139K+").
bool looks_like_size(std::string_view word);

// Reads WORD as a date: "MM-DD-YY", "MM/DD/YY", "M/D/YY", "MM-DD-YYYY",
// "DD-Mon-YY", "DD-Mon-YYYY" (or with "/" or a blank for "-"), "Mon DD,
// YYYY" and "Mon DD YYYY" (one word with its blanks), "DD.MM.YY",
// "YY-MM-DD", "YYYY-MM-DD", and the six digits "MMDDYY" or "YYMMDD" as
// ORDER says.  ORDER also decides numeric dates whose first part may be a
// month or a day; a first part above 31 (or of four digits) is a year, a
// first part above 12 a day, and a second part above 12 a day whatever
// ORDER says; dates with dots are day first.  Month names are those of
// month_number.  Years are those of valid_date: two digits are placed in
// 1970..2069.  New-file marks glued on ("19-May-92*") are ignored.  Gives
// nothing for a word that is not a valid date ("00-00-80", "02-30-93",
// "13-13-93", "01-01-1850").
std::optional<calendar_date> read_date(
    std::string_view word, date_order order = date_order::month_first);

// What a date word, as a column shows it, tells of the order of the
// column's dates: the one order its numbers can be read in, or that
// either reads.
struct date_order_hint {
  enum class tells : unsigned char {
    nothing,      // no date of numbers whose order is open to a column
    either,       // "03/04/91", "011102": it reads in either order
    day_first,    // "25/12/91"
    month_first,  // "12/25/91"; six digits only MMDDYY: "123191"
    year_first,   // six digits only YYMMDD: "910322"
  };
  tells order = tells::nothing;
  bool six_digits = false;  // six digits, not numbers between separators
};

// The hint of WORD: three numbers between "/" or "-" with the first two of
// one or two digits (a first over 12 a day, a second over 12 a day), or
// six digits (MMDDYY or YYMMDD, as they give valid dates).
date_order_hint order_hint(std::string_view word);

// The date that the three parts of a date word give, found between two
// SEPARATORs of one kind: FIRST and LAST of digits, MIDDLE of digits or a
// month's name.  Numbers are ordered as read_date orders them; with a
// month's name, FIRST is the day and LAST the year.  Nothing where they
// give no valid date.  Both layouts read a date's parts through this.
std::optional<calendar_date> date_of_parts(std::string_view first,
                                           std::string_view middle,
                                           std::string_view last,
                                           char separator, date_order order);

// Writes DATE as "YYYY-MM-DD" into OUT, which has room for 10 characters;
// returns the view of them.
std::string_view iso_date(const calendar_date& date, char (&out)[10]);

}  // namespace listprep
