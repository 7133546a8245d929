/*
 * Checks the byte classes and the string routines on small tables of inputs and expected results.
 * Most tests loop over their table, copy the input into a local string because the routine edits
 * it in place, then compare the text and, where there is one, the returned value. SCOPED_TRACE
 * names the case that failed. Inputs with a NUL inside are "..."s literals, which keep their full
 * length where a plain literal would stop at the NUL.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {
namespace {

using namespace std::string_literals;

// The kept range, 33 to 122, leaves out the braces, "|", "~", 127 and the high bytes as well as
// blanks. The trimming and kept-length cases below rest on it.
TEST(Bytes, KeptCharactersAreExclamationToLowercaseZ) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // Where char is signed, codes from 128 up become negative here. byte_code must undo that and
    // signed_code must give the negative value on any platform: for 0xFF they return 255 and -1.
    const char c = static_cast<char>(code);
    EXPECT_EQ(is_kept(c), code >= 33 && code <= 122);
    EXPECT_EQ(byte_code(c), code);
    EXPECT_EQ(signed_code(c), code < 128 ? code : code - 256);
  }
}

// Where the sequence that an ESC starts ends: after the final byte of
// "ESC [ ...", at the end of the text where it has none, after the ESC
// alone when no "[" follows.
TEST(Bytes, AfterEscape) {
  struct {
    std::string_view text;
    // Index of the ESC. The expected result is also an index into the whole text, not a length: in
    // "ab\x1b[K" the ESC is at 2 and the final "K" at 4, which gives 5.
    std::size_t at;
    std::size_t after;
  } cases[] = {
      {"\x1b[1;36mGAME", 0, 7}, {"ab\x1b[K", 2, 5},    {"\x1b[12", 0, 4},
      {"\x1b[", 0, 2},          {"\x1bXY", 0, 1},      {"\x1b", 0, 1},
      {"\x1b[?25h!", 0, 6},     {"\x1b[1\x80@", 0, 5},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the control bytes, so a failure message does not send raw escape
    // sequences to the terminal.
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(after_escape(c.text, c.at), c.after);
  }
}

// Only the space character is removed, so a tab or a NUL stops the trimming. A text of nothing but
// spaces becomes empty, whereas trim_trailing leaves it as it is.
TEST(TrimLeadingSpaces, RemovesSpacesOnly) {
  struct {
    std::string in, out;
  } cases[] = {
      {"   abc ", "abc "}, {"\t abc", "\t abc"},  // a tab is not a space
      {"    ", ""},        {"", ""},
      {" \0x"s, "\0x"s},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    trim_leading_spaces(text);
    EXPECT_EQ(text, c.out);
  }
}

TEST(TrimTrailing, EndsAfterLastKeptCharacter) {
  struct {
    std::string in, out;
  } cases[] = {
      {"Jazz", "Jazz"},  // "z" is a letter
      {"ABC }~", "ABC"},    {"ABC{|\x7f\x80\xff \t\n", "ABC"},
      {"   ", "   "},  // nothing kept: unchanged
      {"~~", "~~"},         {"", ""},
      {"a\0b\0"s, "a\0b"s},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    trim_trailing(text);
    EXPECT_EQ(text, c.out);
  }
}

TEST(SqueezeBlanks, CollapsesBlanksAndEndsWithOneSpace) {
  struct {
    std::string in, out;
  } cases[] = {
      {"a\tb   c\n", "a b c "},
      {"", " "},
      {"abc", "abc "},
      {"abc ", "abc "},
      {"  x  ", " x "},
      {"~\x7f\x80\xff!", "~\x7f ! "},  // 127 is copied, high bytes are blanks
      {"a\0\0b"s, "a b "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    // The result is the input's length plus one, not the length of the squeezed text: "a\tb   c\n"
    // has 8 characters and returns 9, though "a b c " has 6.
    EXPECT_EQ(squeeze_blanks(text), c.in.size() + 1);
    EXPECT_EQ(text, c.out);
  }
}

// The number is how many fill characters to add, not a width to reach: 4 characters padded by 3
// become 7.
TEST(PadLeft, PutsFillInFront) {
  std::string text = "1234";
  pad_left(text, 3, ' ');
  EXPECT_EQ(text, "   1234");
  pad_left(text, 0, '*');
  // A negative count must do nothing; taken as unsigned, it would ask for an enormous fill.
  pad_left(text, -5, '*');
  EXPECT_EQ(text, "   1234");
  std::string empty;
  pad_left(empty, 2, '0');
  EXPECT_EQ(empty, "00");
}

// A text shorter than the column is padded up to it and also gets two spaces after the insertion:
// "FOO.ZIP" takes 7 spaces, the 7 inserted characters, then 2 more. A text that reaches the column
// gets no padding.
TEST(InsertAtColumn, PadsShortTextsAndSplitsLongOnes) {
  struct {
    std::string text, insertion;
    std::size_t column;
    std::string out;
  } cases[] = {
      {"FOO.ZIP", " 202574", 14,
       "FOO.ZIP       "
       " 202574"
       "  "},
      {"ABCDEFGHIJKLMN", "X", 14, "ABCDEFGHIJKLMNX"},  // length equals column
      {"ABCDEFGHIJKLMNOP", "X", 14, "ABCDEFGHIJKLMNXOP"},
      {"", "", 3, "     "},
      {"A", "B", 0, "BA"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    insert_at_column(text, c.insertion, c.column);
    EXPECT_EQ(text, c.out);
  }
}

// Positions count from 1. Zero, negative positions and those past the end return -1 and change
// nothing; a count that runs too far is cut at the end, so deleting 5 from position 2 of "ABC"
// leaves "A".
TEST(DeleteChars, RemovesWithinTextOrReportsOutside) {
  struct {
    std::string in;
    std::ptrdiff_t position;
    std::size_t count;
    int result;
    std::string out;
  } cases[] = {
      {"ABC", 4, 1, -1, "ABC"},  {"ABC", 0, 1, -1, "ABC"},
      {"ABC", -3, 1, -1, "ABC"}, {"ABC", 2, 5, 0, "A"},
      {"ABC", 1, 1, 0, "BC"},    {"ABC", 3, 1, 0, "AB"},
      {"ABC", 2, 0, 0, "ABC"},   {"", 1, 1, -1, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in + " at " + std::to_string(c.position));
    std::string text = c.in;
    EXPECT_EQ(delete_chars(text, c.position, c.count), c.result);
    EXPECT_EQ(text, c.out);
  }
}

TEST(Substring, KeepsCountFromStartUpToNewline) {
  struct {
    std::string in;
    std::size_t count, start;
    std::string out;
  } cases[] = {
      {"Download complete", 5, 0, "Down"},  // start 0 uses up one count
      {"Download complete", 5, 1, "Downl"},
      {"AB\nCD", 5, 1, "AB"},
      {"ABCDEF", 3, 3, "CDE"},
      {"ABCDEF", 10, 5, "EF"},
      {"ABC", 2, 9, ""},
      {"ABC", 0, 0, ""},
      {"A\0B\nC"s, 9, 1, "A\0B"s},  // NUL does not end the text
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    // Count comes before start, and both are std::size_t here, so swapping them would still
    // compile.
    substring(text, c.count, c.start);
    EXPECT_EQ(text, c.out);
  }
}

// The separator and the spaces after it are dropped, and the rest stops before its first newline;
// what follows that is lost, like the "D" of the last case. A leading space gives an empty word.
TEST(TakeWord, SplitsAtSpaceOrNewline) {
  struct {
    std::string in, word, rest;
  } cases[] = {
      {"FOO.ZIP   1234  x\n", "FOO.ZIP", "1234  x"},
      {" X", "", "X"},
      {"LAST", "LAST", ""},
      {"LAST\n", "LAST", ""},
      {"A\tB C", "A\tB", "C"},  // a tab belongs to the word
      // Two spaces, and more, before the rest or the end; a tab after
      // spaces starts the rest.
      {"A  ", "A", ""},
      {"A   ", "A", ""},
      {"A  \tB", "A", "\tB"},
      {"", "", ""},
      {"A B\nC D", "A", "B"},
      {"A\0B C"s, "A\0B"s, "C"},
      // A newline that ends the word: the text goes on after it.
      {"A\n  B C\nD", "A", "B C"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    // The old content shows that the word is replaced, even by an empty one.
    std::string word = "old";
    take_word(text, word);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(text, c.rest);
  }
}

// A space at index WIDTH itself counts, since the line before it still fits: "aaa  bbb" at 3
// breaks there. The space broken at is dropped. A space at index 0 is no break, as it would leave
// an empty line.
TEST(WrapAtWidth, BreaksAtHighestSpace) {
  const std::string a40(40, 'a');
  const std::string b37(37, 'b');
  struct {
    std::string in;
    std::size_t width;
    std::string line, rest;
  } cases[] = {
      {std::string(78, 'x'), 78, std::string(78, 'x'), ""},
      // Spaces at 40 and 78: the break falls on 78.
      {a40 + " " + b37 + " c", 78, a40 + " " + b37, "c"},
      {"aaa bbb ccc", 8, "aaa bbb", "ccc"},
      {"aaa  bbb", 3, "aaa", " bbb"},  // further spaces stay in the rest
      // No space to break at: hard break, nothing lost.
      {std::string(80, 'x'), 78, std::string(78, 'x'), "xx"},
      {" " + std::string(80, 'x'), 78, " " + std::string(77, 'x'),
       std::string(3, 'x')},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string line = c.in;
    std::string rest = "old";
    EXPECT_EQ(wrap_at_width(line, c.width, rest), c.rest.size());
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(rest, c.rest);
  }
}

// The result is 0 when the marker was found and 1 when not, so it must not be read as a bool for
// "found". Spaces before the marker stay.
TEST(CutAtMarker, EndsTextBeforeFirstMarker) {
  struct {
    std::string in, marker;
    int result;
    std::string out;
  } cases[] = {
      {"Nice game Upload by JOE ", "Upload", 0, "Nice game "},
      {"Nice game Upload", "Upload", 0, "Nice game "},
      {"Upload", "Upload", 0, ""},
      {"Uploa", "Upload", 1, "Uploa"},
      {"uploaded by", "Upload", 1, "uploaded by"},  // case-sensitive
      {"a Upl: b Upl: c", "Upl:", 0, "a "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    EXPECT_EQ(cut_at_marker(text, c.marker), c.result);
    EXPECT_EQ(text, c.out);
  }
}

TEST(FindMarker, FirstOfSeveralMarkersFromAPlace) {
  using namespace std::string_view_literals;
  // The cases hold spans into these arrays, so the arrays must outlive them. The two credit
  // markers share "Upl" and differ only after it.
  constexpr std::string_view credit[] = {"Upload", "Upl:"};
  constexpr std::string_view mixed[] = {"Upl:", "by:"};
  struct {
    std::string_view text;
    std::span<const std::string_view> markers;
    std::size_t from, at;
  } cases[] = {
      {"a Upl: b Upload", credit, 0, 2},
      {"a Upl: b Upload", credit, 3, 9},
      {"a Uploa", credit, 0, std::string_view::npos},
      {"x by: Upl:", mixed, 0, 2},  // markers that start differently
      {"x Upl: by:", mixed, 3, 7},
      {"Upload", credit, 6, std::string_view::npos},
      {"Upload", credit, 9, std::string_view::npos},  // FROM past the end
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
    // The place is counted from the start of the text, not from FROM, and the earliest marker in
    // the text wins whatever its order in the list.
    EXPECT_EQ(find_marker(c.text, c.markers, c.from), c.at);
  }
  // An empty marker matches right where the search starts.
  EXPECT_EQ(find_marker("abc", ""sv, 1), 1u);
}

// kept_end returns 0 when nothing is kept; kept_length then gives the whole length instead, which
// matches trim_trailing leaving such a text unchanged.
TEST(KeptLength, TrimsOrKeepsTextWithoutKeptCharacters) {
  EXPECT_EQ(kept_end("ab } "), 2u);
  EXPECT_EQ(kept_end(" }\xff"), 0u);
  EXPECT_EQ(kept_length(" }\xff"), 3u);  // nothing kept: whole length
  EXPECT_EQ(kept_length(""), 0u);
}

}  // namespace
}  // namespace listprep
