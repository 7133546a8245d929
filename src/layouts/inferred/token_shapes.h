// The words of a line of a listing whose layout is not known beforehand,
// and the shapes they take: file names, sizes, dates, download counters,
// new-file marks, entry numbers.  Plain functions over views; nothing here
// keeps state, and nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/bytes.h"
#include "values/field_values.h"

namespace listprep::shapes {

// What a byte is when the layout is read from the listing itself.  Code
// page 437 letters (0x80-0xA5, 0xE0-0xEF) are letters; box-drawing and
// block characters (0xB0-0xDF), control bytes, DEL and 0xFF are blanks.
enum class byte_kind : unsigned char {
  blank,
  upper,
  lower,
  digit,
  letter,
  mark,
  symbol
};

// The kind of byte C.  "*", "+", 0xFB and 0xFE are new-file marks.
byte_kind kind_of(unsigned char c);

// True when C separates words: a blank of kind_of, or part of an ANSI
// escape (see split).
inline bool is_blank_byte(unsigned char c) {
  return kind_of(c) == byte_kind::blank;
}

// A word of a line: the bytes [begin, end) of the line.  Left unset when
// made without values: split writes a line's words before they are read.
struct token {
  std::uint32_t begin;
  std::uint32_t end;
  // The word in LINE, the line split; its bounds lie in the line.
  std::string_view in(std::string_view line) const {
    return {line.data() + begin, end - begin};
  }
};

// Longest part of a line that is split into words, and most words kept.
inline constexpr std::size_t kScanLength = 320;
inline constexpr std::size_t kMaxTokens = 48;

// Splits the first kScanLength bytes of LINE into words separated by
// blanks (kind_of), ANSI escape sequences ("ESC [ ... letter") and
// AmigaGuide markup ("@{b}", "@{ub}"), writing at most kMaxTokens of them to
// OUT; returns how many were written.
std::size_t split(std::string_view line, token* out);
// The same, byte by byte: what split gives on every machine, and where a
// line holds escapes or markup.
std::size_t split_bytewise(std::string_view line, token* out);

// The shape of one word.
enum class shape : unsigned char {
  word,           // nothing below
  name,           // a file name with an extension: "FOO.ZIP", "Demo_1.lha"
  bare_name,      // an upper-case word of 1 to 8 name characters: "AGENT#1"
  trailing_dot,   // an upper-case name ending in its dot: "OTHERSYS."
  extension,      // a dot and 1 to 3 name characters: ".ZIP"
  glued_ext,      // an extension with a size glued on: ".LBR1488r"
  bytes,          // a size in bytes: "1234", "1,234", "{1234}"
  unit_size,      // a size with a unit: "12k", "81.6K", "25r", "1.2M", "139K+"
  number,         // digits only (also a size in bytes where a size goes)
  date,           // a date read_shape_date reads
  six_digits,     // "051891", "19940531": a date in a column of dates
  month,          // "May", "December": the start of "Mon DD, YYYY"
  counter,        // "[12]", "(12)": a download count
  open_counter,   // "[" or "(": a counter split by blanks, "[ 123]"
  close_counter,  // "123]" or "123)"
  mark,           // "*", "+", "■", "√", "NEW"
  entry_number,   // "1.", "C01.01", "294.01", "P001"
  version,        // "39.11", "1.1": a version; before a name, a number
  time,           // "12:34", "12:34:56", "12:34a", "1:05pm"
  permissions,    // "-rw-r--r--", "drwxr-xr-x", Amiga's "----rwed"
  label,          // a word ending in ":" that names a field: "Size:"
  separator,      // ":", "|", "-", "--"
  hex,            // eight hexadecimal digits: a CRC
  cost,           // "Free", "$5"
};

// The shape of WORD.  A date or size with a new-file mark glued on keeps
// its shape (has_glued_mark tells).
shape shape_of(std::string_view word);

// True when WORD ends in a new-file mark glued to a date or size.
bool has_glued_mark(std::string_view word);
// WORD without the new-file marks glued to its end.
std::string_view without_marks(std::string_view word);

// True when WORD is made of name bytes and dots only, up to 64 of them,
// with a letter among them: a name where the columns say a name goes
// ("PSID.Alf_TV_Theme", "Toga-1001c").
bool is_plain_name(std::string_view word);

// True when WORD holds a lower-case ASCII letter.
bool has_lower(std::string_view word);

// True when WORD reads as a file name with an extension: 1 to 60
// characters of name bytes, an extension of 1 to 4 letters or digits (or
// up to 8 letters, not all capitals: "amigaguide.library", "Foo.ReadMe")
// after the last dot, not a number such as "3.1".
bool is_name_with_extension(std::string_view word);

// Reads WORD as a size in bytes: digits, groups of three after commas or
// dots, "{1234}", "(1234"; nothing for any other word.
std::optional<std::uint64_t> read_shape_bytes(std::string_view word);

// Reads WORD as a numeric or month-name date: "MM-DD-YY", "M/D/YY",
// "DD.MM.YY", "YY-MM-DD", "YYYY-MM-DD", "DD-Mon-YY", "DD-Mon-YYYY",
// "(05-18-91)"; numbers and month names as for read_month_date.  A first
// part above 31 is a year, a first part above 12 a day, a dot makes the
// day come first; otherwise the month comes first.  Nothing for a word
// that is not a valid date.
std::optional<calendar_date> read_shape_date(std::string_view word);

// Reads the six digits of WORD as MMDDYY when that is a valid date, else
// as YYMMDD, and eight digits as YYYYMMDD; nothing when that is no valid
// date.
std::optional<calendar_date> read_six_digits(std::string_view word);

// Month names are read as everywhere else.
using ::listprep::month_number;

// Reads "Mon DD, YYYY" or "Mon DD YYYY" from its three words MONTH, DAY
// ("18," "18") and YEAR; nothing when they are no valid date.
std::optional<calendar_date> read_month_date(std::string_view month,
                                             std::string_view day,
                                             std::string_view year);

// Reads WORD as an unsigned decimal number of at most 12 digits, the
// brackets of a counter ("[12]", "(12)", "123]") and a glued mark allowed
// around it; nothing otherwise.
std::optional<std::uint64_t> read_count(std::string_view word);

// Case folding and digits as everywhere else.
using ::listprep::equal_folded;
using ::listprep::lowered;

}  // namespace listprep::shapes
