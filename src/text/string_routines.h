// Small routines over captured text.  A text is any run of bytes, NUL
// included.  Each rule has one implementation: a form that looks, which
// takes a std::string_view and returns a length or a view and is what the
// conversion runs, and, where the rule edits a text in place, a thin
// std::string& form over it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace listprep {

// TEXT without its leading spaces (code 32); tabs and other bytes stay.
std::string_view skip_spaces(std::string_view text);
// Removes every space at the start of TEXT.
void trim_leading_spaces(std::string& text);

// The length of TEXT up to and including its last kept character ("!" to
// "z"), or 0 when it holds none.
std::size_t kept_end(std::string_view text);
// What trim_trailing leaves of TEXT: kept_end, except that a text with no
// kept character at all keeps its whole length.
std::size_t kept_length(std::string_view text);
// Ends TEXT after its last kept character; a text with no kept character
// at all is left unchanged.
void trim_trailing(std::string& text);

// Writes PIECE to OUT with every byte outside 33..127 turned into a space,
// runs of spaces collapsed and exactly one space at the end (an empty
// piece gives " "); returns the length written.  OUT must have room for
// piece.size() + 8 bytes and must not overlap PIECE.
std::size_t squeeze_blanks_to(char* out, std::string_view piece);
// squeeze_blanks_to that also says in SEEN whether PIECE holds WATCH.
std::size_t squeeze_blanks_to(char* out, std::string_view piece, char watch,
                              bool& seen);
// squeeze_blanks_to in place; returns the former length plus one.
std::size_t squeeze_blanks(std::string& text);

// Puts COUNT copies of FILL in front of TEXT; a count of zero or less
// changes nothing.
void pad_left(std::string& text, int count, char fill);

// Inserts INSERTION into the SIZE bytes at TEXT at 0-based COLUMN and
// returns the new size.  A text shorter than COLUMN is first padded with
// spaces to COLUMN + 2, so the insertion is followed by two spaces; a
// longer text is split at COLUMN.  TEXT must have room for
// max(SIZE, COLUMN + 2) + insertion.size() bytes.
std::size_t insert_at_column(char* text, std::size_t size,
                             std::string_view insertion, std::size_t column);
void insert_at_column(std::string& text, std::string_view insertion,
                      std::size_t column);

// Removes up to COUNT characters from 1-based POSITION onward.  Returns -1
// and leaves TEXT unchanged when POSITION lies outside 1..size(), else 0.
int delete_chars(std::string& text, std::ptrdiff_t position, std::size_t count);

// Keeps the COUNT characters that begin at 1-based START, ending early at a
// newline or the end of TEXT.  A start of 0 counts the position before the
// first character, so it keeps only COUNT - 1 characters.
void substring(std::string& text, std::size_t count, std::size_t start);

// The leading word of TEXT, a line without its newline: the bytes up to
// the first space or the end (tabs belong to the word).  TEXT is left
// holding what follows the space that ended the word and the spaces after
// it; a text that begins with a space gives an empty word.
std::string_view next_word(std::string_view& text);
// Moves the leading word of TEXT (up to a space, newline or the end) into
// WORD, then drops from TEXT the word, the one character that ended it,
// the spaces after it, and everything from the next newline on.
void take_word(std::string& text, std::string& word);

// Where a line is broken at a width: the length it keeps and the index at
// which the rest starts.
struct line_break {
  std::size_t keep;
  std::size_t rest;
};
// Where LINE breaks at WIDTH: at the highest space at 0-based positions
// 1..WIDTH, which goes with neither part.  A line of at most WIDTH
// characters stays whole (rest starts at its end); a longer line with no
// such space is broken hard, keeping WIDTH characters.
line_break break_at_width(std::string_view line, std::size_t width);
// Breaks LINE as break_at_width says: LINE keeps its part and REST
// receives the other.  Returns the length of REST.
std::size_t wrap_at_width(std::string& line, std::size_t width,
                          std::string& rest);

// The index of the first occurrence of MARKER (exact, case sensitive) in
// TEXT that starts at or after FROM, or npos when there is none; an empty
// marker is found at FROM.
std::size_t find_marker(std::string_view text, std::string_view marker,
                        std::size_t from = 0);
// The same for the first place where any of MARKERS starts.
std::size_t find_marker(std::string_view text,
                        std::span<const std::string_view> markers,
                        std::size_t from = 0);
// Ends TEXT just before the first occurrence of MARKER and returns 0;
// returns 1 and leaves TEXT unchanged when there is none.
int cut_at_marker(std::string& text, std::string_view marker);

}  // namespace listprep
