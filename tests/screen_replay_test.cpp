// Captures read as the screen showed them: each line replayed onto a row
// of cells, whatever sizes the capture arrives in.
#include "io/screen_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings.h"
#include "support/scripted_source.h"

namespace listprep {
namespace {

using namespace std::string_literals;

// Everything the replay of CAPTURE hands out, read in pieces of SIZES and
// taken in reads of READ bytes.
std::string replayed(const std::string& capture, std::vector<std::size_t> sizes,
                     std::size_t read = 4096) {
  testing::scripted_source raw(capture);
  raw.in_pieces(std::move(sizes));
  screen_source screen(raw);
  std::string out;
  std::string buffer(read, '\0');
  for (;;) {
    const std::ptrdiff_t n = screen.read(buffer.data(), buffer.size());
    EXPECT_GE(n, 0);
    if (n <= 0) break;
    out.append(buffer, 0, static_cast<std::size_t>(n));
  }
  return out;
}

const std::vector<std::vector<std::size_t>> kPieces = {
    {1 << 20}, {1}, {1, 2, 3, 4, 5, 6, 7}, {13, 64, 5}};

TEST(ScreenReplay, Rows) {
  const std::string esc = "\x1b";
  struct {
    std::string capture, screen;
  } cases[] = {
      // Colours before the name and between the fields.
      {esc + "[1;33mA.ZIP" + esc + "[0m  12  " + esc + "[35m01-01-93 x\r\n",
       "A.ZIP  12  01-01-93 x\n"},
      // Cursor moves in place of spaces, and back.
      {"A.ZIP" + esc + "[3C12" + esc + "[C3\n", "A.ZIP   12 3\n"},
      {"ABCDEF" + esc + "[3DX" + esc + "[9DY" + esc + "[0DZ\n", "ZBCXEF\n"},
      {"ABC" + esc + "[6GX" + esc + "[GY" + esc + "[0GZ\n", "ZBC  X\n"},
      // Prompts erased by CR and spaces, or by backspace, space, backspace,
      // and an entry drawn on the same row.
      {"More (Y/n)? \r            \rA.ZIP  1  2  x\r\n", "A.ZIP  1  2  x\n"},
      {"More? " + "\b \b\b \b\b \b\b \b\b \b\b \b"s + "A.ZIP  1\n",
       "A.ZIP  1\n"},
      {"VDE17\b8.ZIP\n", "VDE18.ZIP\n"},
      {"\b\bA\n", "A\n"},  // not past the first column
      // Tabs between fields and as indentation.
      {"TELIX.ZIP\t\t588000\n",
       "TELIX.ZIP" + std::string(15, ' ') + "588000\n"},
      {"\tmore text\n", "        more text\n"},
      {"ABCDEFGHIJ\r\tX\n", "ABCDEFGHXJ\n"},  // over cells that exist
      {"A\t\n", "A       \n"},
      // Erasing after a CR, and the other erases.
      {"More?\r" + esc + "[KA.ZIP\n", "A.ZIP\n"},
      {"ABCDEF" + esc + "[3D" + esc + "[0K\n", "ABC\n"},
      {"ABCDEF" + esc + "[3D" + esc + "[1KX\n", "   XEF\n"},
      // Up to the cursor means the cell under it too.
      {"ABCDEF" + esc + "[3D" + esc + "[1K\n", "    EF\n"},
      {"ABCDEF" + esc + "[2KX\n", "      X\n"},
      {"AB" + esc + "[5C" + esc + "[KC\n", "AB     C\n"},
      // Sequences with no effect on the row, unterminated ones, ESC with
      // another byte, ESC at the end of a line.
      {"A" + esc + "[?1000h" + esc + "[2J" + esc + "[10;1HB" + esc +
           "[1;2 qC\n",
       "ABC\n"},
      {"AB" + esc + "[12\n" + "CD\n", "AB\nCD\n"},
      {"AB" + esc + "(B" + esc + "7CD" + esc + "\r\nE" + esc, "ABBCD\nE"},
      {"A" + esc + "[1\x01" + "B\n",
       "A\x01"
       "B\n"},  // broken off
      // A parameter byte after an intermediate one breaks it off too.
      {"A" + esc + "[ 1 qB\n", "A1 qB\n"},
      {"AB" + esc + "\rC\n", "ABC\n"},   // ESC and a bare CR go together
      {"AB" + esc + "[3\rC\n", "CB\n"},  // a CR breaks a sequence off
      // Bytes written as they are: controls, NUL and codes 128 to 255.
      {"A\0\x01\x7f\x80\xff\n"s, "A\0\x01\x7f\x80\xff\n"s},
      // Line ends: CR LF, CR CR LF, no newline at the end.
      {"A\r\r\nB", "A\nB"},
      {"A\r\nB\r", "A\nB"},
      {"", ""},
      // Ctrl-Z ends the capture before anything is replayed.
      {"A" + esc + "[\x1a" + "B\n", "A"},
      {"A\n\x1a\n", "A\n"},
  };
  for (const auto& c : cases) {
    for (const auto& sizes : kPieces) {
      SCOPED_TRACE(::testing::PrintToString(c.capture) + " in pieces of " +
                   std::to_string(sizes.front()));
      EXPECT_EQ(replayed(c.capture, sizes), c.screen);
      EXPECT_EQ(replayed(c.capture, sizes, 3), c.screen);
    }
  }
}

// From every column of the first three stops, a tab goes to the next
// multiple of 8, filling the cells it passes with blanks.
TEST(ScreenReplay, TabsStopAtTheNextMultipleOfEight) {
  for (std::size_t column = 0; column < 24; ++column) {
    const std::string before(column, 'x');
    const std::size_t stop = (column / 8 + 1) * 8;
    EXPECT_EQ(replayed(before + "\tY\n", {1 << 20}),
              before + std::string(stop - column, ' ') + "Y\n")
        << "from column " << column;
  }
}

TEST(ScreenReplay, CarriageReturnAloneEndsLinesWhenNoLineFeedComes) {
  for (const auto& sizes : kPieces) {
    EXPECT_EQ(replayed("A\rB\rC\x1b[KD\r", sizes), "A\nB\nCD\n");
    EXPECT_EQ(replayed("A\rB\nC\r", sizes), "B\nC");  // a LF: CR overprints
  }
}

TEST(ScreenReplay, PlainLinesStayWholeHoweverLong) {
  // Longer than a row, than the first read and than a read of the caller.
  const std::string wide(kScreenWidth + 100, 'x');
  const std::string long_line(14'258, 'y');
  const std::string capture = "A\r\n" + wide + "\r\n" + long_line + "\n" +
                              std::string(70'000, 'z') + "\r\nB";
  const std::string screen =
      "A\n" + wide + "\n" + long_line + "\n" + std::string(70'000, 'z') + "\nB";
  for (const auto& sizes : kPieces) {
    SCOPED_TRACE(sizes.front());
    EXPECT_EQ(replayed(capture, sizes), screen);
    EXPECT_EQ(replayed(capture, sizes, 1000), screen);
  }
  // With CR alone ending the lines too.
  EXPECT_EQ(replayed(wide + "\r" + long_line + "\r", {1 << 20}),
            wide + "\n" + long_line + "\n");
  // Past the longest line looked through, a line is replayed.
  const std::string huge(kLongestPlainLine + 10, 'x');
  EXPECT_EQ(replayed(huge + "\nA\n", {1 << 20}),
            std::string(kScreenWidth, 'x') + "\nA\n");
}

TEST(ScreenReplay, RowsStopAtTheirWidth) {
  const std::string wide(kScreenWidth + 100, 'x');
  EXPECT_EQ(replayed("\x1b[m" + wide + "\n", {1 << 20}),
            std::string(kScreenWidth, 'x') + "\n");
  EXPECT_EQ(replayed(wide + "\b\n", {1 << 20}),
            std::string(kScreenWidth, 'x') + "\n");
  EXPECT_EQ(replayed("\x1b[99999999CA\x1b[99999999DB\n", {1 << 20}), "B\n");
  EXPECT_EQ(replayed("\x1b[4095GAB\x1b[1KC\n", {7}),
            std::string(kScreenWidth, ' ') + "\n");
  EXPECT_EQ(replayed("\x1b[4095GAB\x1b[2D\x1b[1KC\n", {7}),
            std::string(kScreenWidth - 2, ' ') + "CB\n");
}

}  // namespace
}  // namespace listprep
