#include "layouts/default/listing_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace listprep {
namespace {

using namespace std::string_literals;

struct line_case {
  std::string line;
  bool passes;
};

// Lines at the edges of every rule, and whether each starts an entry.
std::vector<line_case> edge_lines() {
  return {
      {"UTILS12.EXE  202574  02-01-93  Utility pack 2.04\n", true},
      {"QM.ZIP      1234  01-01-93  text\n", true},
      {"AB.ZIP Description\n", false},  // blank window: prose
      {"ABCDEFG 1 2 3\n", true},        // first space at the window's last spot
      {"ABCDEF 1 2 3\n", false},
      {"ABCDEF  1 2 3\n", true},
      {"AB \n", true},
      {"AB ", false},  // ends right after the space, no newline
      {"OK\n", false},
      {"@D\n", false},
      {"OKAY\n", true},
      {"OK", true},  // last line of a capture, no newline
      {"OK \n", true},
      {"FOO.ZIP  MISSING\n", false},
      {"FOO.ZIP   1234  01-01-93  MISSING\n", true},  // outside the lead
      {"FOO.ZIP  DELETED\n", false},
      // Status words across the eighth character, and at the end of the
      // lead of 24 characters.
      {"ABCDE  DELETED\n", false},
      {"ABCDEFGHIJKLMNOP MISSING\n", false},
      {"ABCDEFGHIJKLMNOPQ MISSING\n", true},
      {"FOO.ZIP  Missing\n", false},
      {"AB  DISCONNECT\n", false},
      {"AB  INVALID C\n", false},
      {"AB  INVALID  C\n", true},
      {"A  TEXT\n", false},  // a blank as second character
      {"MAIN MENU\n", false},
      {"MAINT.ZIP  12  01-01-93\n", false},
      {"Download now\n", false},
      {"DOWN.ZIP  12\n", true},
      {"12345678 foo\n", false},  // a number is not a file name
      {"12345678.ZIP\n", true},
      {"1\n", false},
      {"FILE*.ZIP  12  01-01-93  x\n", false},
      {"A:B  1\n", false},
      {"file.zip  12\n", false},  // "f" is above "^"
      {"FILE.zip  12\n", false},  // lowercase in the first word
      {"FILE.ZIP  lower case later\n", true},
      {"<<< Menu >>>\n", false},
      {"A=B\n", false},
      {"AB/C\n", false},
      {"ABC,\n", false},
      {"ABC;D\n", false},
      {"ABCD=\n", true},  // the head is only four characters
      {"[1] File\n", false},
      {"  indented\n", false},
      {"X\n", false},  // no second character
      {"X", false},
      {"\n", false},
      {"", false},
      {"ABCDEFG\n", true},
      {"ABCD.ZIP\n", true},
      {"^_\n", true},
      {"_A\n", false},  // "_" is above "^"
      {"/A\n", false},  // "/" is below "0"
      {"A*\n", false},  // "*" is below "+" as second character
      {"A+\n", true},
      {"A`\n", false},            // "`" is above "_"
      {"\xc4\xc4\xc4\n", false},  // high bytes count as below "0"
      {"A\xc4\n", false},
      {"AB\xc4\n", true},
      {"AB\tC  1\n", true},   // a tab belongs to the first word
      {"AB\0C  1\n"s, true},  // and so does a NUL
      {"A\tB  1\n", false},
      {"AB\0\n"s, true},
  };
}

TEST(ListingLine, Table) {
  for (const line_case& c : edge_lines()) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(is_listing_line(c.line, 8), c.passes);
  }
}

// The rules written out one by one, as a model for the test below.
bool model(std::string_view line, std::size_t window) {
  const auto before_newline = [&](std::size_t n) {
    const std::string_view v = line.substr(0, n);
    return v.substr(0, v.find('\n'));
  };
  const std::string_view head = before_newline(4);
  const std::string_view lead = before_newline(24);
  if (head == "Down" || head == "MAIN") return false;
  for (const char* word :
       {"MISSING", "DELETED", "DISCONNECT", "INVALID C", "Missing"}) {
    if (lead.find(word) != std::string_view::npos) return false;
  }
  if (head.find_first_of("=<>/,;") != std::string_view::npos) return false;
  const auto code = [](char c) { return static_cast<signed char>(c); };
  if (line.empty() || code(line[0]) < '0' || code(line[0]) > '^') return false;
  if (head.size() < 2 || code(head[1]) < '+' || code(head[1]) > '_') {
    return false;
  }
  if (line == "OK\n" || line == "@D\n") return false;
  const std::size_t space = line.substr(0, window).find(' ');
  if (space != std::string_view::npos && space + 1 < window &&
      (space + 1 >= line.size() ||
       (line[space + 1] != ' ' && line[space + 1] != '\n'))) {
    return false;
  }
  const std::string_view word = line.substr(0, line.find_first_of(" \n"));
  if (word.find_first_of("abcdefghijklmnopqrstuvwxyz*:") !=
      std::string_view::npos) {
    return false;
  }
  return word.find_first_not_of("0123456789") != std::string_view::npos;
}

// Calls CHECK with COUNT lines built from the pieces the rules look at,
// long and short, so that every piece falls on every position of the
// first 80 characters.
template <typename Check>
void for_generated_lines(int count, Check check) {
  const char* const pieces[] = {
      "A",       "Z",       "0",       "9",          "M",          "D",
      "I",       "a",       "z",       " ",          "  ",         "*",
      ":",       "=",       "<",       "/",          ";",          "\n",
      "\x80",    "\xff",    "\t",      ".",          "^",          "_",
      "MISSING", "Missing", "DELETED", "DISCONNECT", "INVALID C",  "INVALID",
      "Down",    "MAIN",    "OK",      "@D",         "FILE.ZIP  ", "12345678"};
  std::uint64_t state = 1;
  const auto next = [&state](std::size_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((state >> 33) % n);
  };
  for (int i = 0; i < count; ++i) {
    std::string line;
    const std::size_t length = 1 + next(90);
    while (line.size() < length) line += pieces[next(std::size(pieces))];
    line.resize(std::min<std::size_t>(line.size(), 80));
    check(line);
  }
}

TEST(ListingLine, AgreesWithTheRulesOnGeneratedLines) {
  for_generated_lines(200000, [](const std::string& line) {
    for (const std::size_t window : {std::size_t{8}, std::size_t{5}}) {
      ASSERT_EQ(is_listing_line(line, window), model(line, window))
          << '"' << line << "\" window " << window;
    }
  });
}

// The reason a line is dropped must never disagree with the test that
// dropped it: a line with no reason is one the test takes.
TEST(RejectionReason, NoneExactlyWhenTheLineStartsAnEntry) {
  const auto agree = [](std::string_view line) {
    for (const std::size_t window : {std::size_t{8}, std::size_t{5}}) {
      ASSERT_EQ(rejection_reason(line, window) == drop_reason::none,
                is_listing_line(line, window))
          << '"' << line << "\" window " << window;
    }
  };
  for (const line_case& c : edge_lines()) agree(c.line);
  for_generated_lines(200000, agree);
  // Every byte as first and as second character, before an entry's tail.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; b += 3) {
      std::string line = "XY  1234  01-01-93  text\n";
      line[0] = static_cast<char>(a);
      line[1] = static_cast<char>(b);
      agree(line);
    }
  }
}

TEST(RejectionReason, NamesWhatTheLineIs) {
  struct {
    std::string line;
    drop_reason reason;
  } cases[] = {
      {"\n", drop_reason::blank},
      {"", drop_reason::blank},
      {"   \t \n", drop_reason::blank},
      {"==========================================\n", drop_reason::separator},
      {"--------  --------  --------  ------\n", drop_reason::separator},
      {"\xc4\xc4\xc4\xc4\xc4\xc4\n", drop_reason::separator},
      {"<<< Menu >>>\n", drop_reason::separator},
      {"ABC;D\n", drop_reason::separator},  // the head rule, whatever follows
      {"Filename      Size    Date      Description\n", drop_reason::header},
      {"File area 4: Archivers and compression\n", drop_reason::header},
      {"Total of 8 NEW files\n", drop_reason::total},
      {"12 files, 1,234 bytes\n", drop_reason::total},
      {"MAIN MENU\n", drop_reason::prompt},
      {"Download now\n", drop_reason::prose},
      {"More (Y/n)? Y\n", drop_reason::prompt},
      {"Command: F\n", drop_reason::prompt},
      {" [F]iles  [M]essages  [D]oors  [G]oodbye\n", drop_reason::prompt},
      {"[Q]uit, [N]ext page, [P]revious page: Q\n", drop_reason::prompt},
      {"OK\n", drop_reason::modem},
      {"@D\n", drop_reason::modem},
      {"NO CARRIER\n", drop_reason::modem},
      {"NO DIALTONE\n", drop_reason::modem},
      {"DELETED.ZIP   11111  01-01-93  MISSING\n", drop_reason::status},
      {"AB  DISCONNECT\n", drop_reason::status},
      {"AB.ZIP Description\n", drop_reason::prose},
      {"Thank you for calling!\n", drop_reason::prose},
      {"FILE.zip  12\n", drop_reason::lowercase},
      {"A:B  1\n", drop_reason::lowercase},
      {"12345678 foo\n", drop_reason::number},
      {"1993  1234\n", drop_reason::number},
      {"     archives, self-extracting\n", drop_reason::indented},
      {"\x1b[1;36mGAME.ZIP\n", drop_reason::indented},
      {"(C) 1993\n", drop_reason::other},
      {"UTILS12.EXE  202574  02-01-93  Utility pack\n", drop_reason::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(static_cast<int>(rejection_reason(c.line, 8)),
              static_cast<int>(c.reason));
  }
}

TEST(ListingLine, WindowOfZeroMeansEight) {
  EXPECT_FALSE(is_listing_line("ABCDEF 1 2 3\n", 0));
  EXPECT_TRUE(is_listing_line("ABCDEFG 1 2 3\n", 0));
}

TEST(ListingLine, WindowWidthIsHonoured) {
  EXPECT_TRUE(is_listing_line("ABCD 1 2\n", 5));
  EXPECT_FALSE(is_listing_line("ABCD 1 2\n", 6));
}

}  // namespace
}  // namespace listprep
