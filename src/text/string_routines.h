// Small in-place editing routines over captured text.  A text is any run
// of bytes, NUL included; routines that edit take std::string&, routines
// that only look take std::string_view.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace listprep {

// Removes every space (code 32) at the start of TEXT; tabs and other bytes
// stay.
void trim_leading_spaces(std::string& text);

// Ends TEXT after its last kept character ("!" to "z"); a text with no kept
// character at all is left unchanged.
void trim_trailing(std::string& text);

// Turns every byte outside 33..127 into a space, collapses runs of spaces
// and ends the text with exactly one space (an empty text becomes " ").
// Returns the former length plus one.
std::size_t squeeze_blanks(std::string& text);

// Puts COUNT copies of FILL in front of TEXT; a count of zero or less
// changes nothing.
void pad_left(std::string& text, int count, char fill);

// Inserts INSERTION at 0-based COLUMN.  A text shorter than COLUMN is first
// padded with spaces to COLUMN + 2, so the insertion is followed by two
// spaces; a longer text is split at COLUMN.
void insert_at_column(std::string& text, std::string_view insertion,
                      std::size_t column);

// Removes up to COUNT characters from 1-based POSITION onward.  Returns -1
// and leaves TEXT unchanged when POSITION lies outside 1..size(), else 0.
int delete_chars(std::string& text, std::ptrdiff_t position, std::size_t count);

// Keeps the COUNT characters that begin at 1-based START, ending early at a
// newline or the end of TEXT.  A start of 0 counts the position before the
// first character, so it keeps only COUNT - 1 characters.
void substring(std::string& text, std::size_t count, std::size_t start);

// Moves the leading word of TEXT (up to a space, newline or the end; tabs
// belong to the word) into WORD, then drops from TEXT the word, the one
// character that ended it, the spaces after it, and everything from the
// next newline on.  A text that begins with a space yields an empty word.
void take_word(std::string& text, std::string& word);

// Breaks LINE at the highest space at 0-based positions 1..WIDTH: LINE
// keeps what stands before it and REST receives what follows it.  A line
// of at most WIDTH characters stays whole with an empty REST; a line with
// no such space is broken hard: it keeps WIDTH characters and REST starts
// with the next one.  Returns the length of REST.
std::size_t wrap_at_width(std::string& line, std::size_t width,
                          std::string& rest);

// Ends TEXT just before the first occurrence of MARKER (exact, case
// sensitive) and returns 0; returns 1 and leaves TEXT unchanged when there
// is none.
int cut_at_marker(std::string& text, std::string_view marker);

}  // namespace listprep
