#include "engine/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scripted_sink.h"
#include "support/scripted_source.h"

namespace listprep {
namespace {

using namespace std::string_literals;

const std::string kBar = std::string(31, ' ') + "| ";

// Runs split_entry on LINE followed by FOLLOWING in the capture, and
// returns the entry before it is written.
list_entry split(const std::string& line, const std::string& following = "") {
  return read_entry(line + following);
}

TEST(SplitEntry, TakesNameSizeDateAndDescription) {
  struct {
    std::string line, name, size, date, description;
  } cases[] = {
      {"UTILS12.EXE  202574  02-01-93  Utility pack 2.04\n", "UTILS12.EXE",
       " 202574", "02-01-93", "Utility pack 2.04"},
      {"FOO.ZIP\n", "FOO.ZIP", "       ", "", ""},
      {"FOO.ZIP", "FOO.ZIP", "       ", "", ""},
      {"A.ZIP  1  01-01-1993  x\n", "A.ZIP", "      1", "01-01-19", "x"},
      {"A.ZIP  12345678  01-01-93  x\n", "A.ZIP", "12345678", "01-01-93", "x"},
      {"A.ZIP  12\t3  01-01-93  x\n", "A.ZIP", "   12\t3", "01-01-93", "x"},
      {"A.ZIP    12     01-01-93     a   b  \n", "A.ZIP", "     12", "01-01-93",
       "a   b  "},
      // Nothing is cut from long words or long descriptions.
      {std::string(300, 'N') + " 1 2 " + std::string(600, 'd') + "\n",
       std::string(300, 'N'), "      1", "2", std::string(600, 'd')},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    const list_entry entry = split(c.line);
    EXPECT_EQ(entry.name, c.name);
    EXPECT_EQ(entry.size, c.size);
    EXPECT_EQ(entry.date, c.date);
    EXPECT_EQ(entry.description, c.description);
  }
}

TEST(GatherContinuation, JoinsCleansAndCutsCredits) {
  const std::string entry = "FOO.ZIP  1234  01-01-93  ";
  struct {
    std::string first, following, description;
  } cases[] = {
      {"First part", "   second   part\n", "First part second part "},
      {"First part", "   second   part\n\tthird\n",
       "First part second part  third "},
      {"Text", kBar + "Uploaded by: JOHN SMITH\n", "Text "},
      {"Text", "  more Upl: BOB\n", "Text more "},
      {"Nice game Upl: BOB", "", "Nice game Upl: BOB"},  // no continuation
      {"Nice game Upl: BOB", "   more\n", "Nice game "},
      {"Nice game Upload", "", "Nice game Upload"},
      // The credit follows text that joining trims away first.
      {"Text", "  more ~~~~~~~~~~\n  Upload x\n", "Text more "},
      {"Text", kBar + "\n" + kBar + "more\n", "Text more "},  // bar only
      {"Text", std::string(31, ' ') + "|\n   more\n", "Text more "},
      {"Text", kBar + "\xc4 lost\n   never\n", "Text"},  // high byte after bar
      {"Text", "\xc4 not a continuation\n", "Text"},
      {"Text", "\nTEXT  more\n", "Text"},  // empty line ends it
      {"Text", "\f  more\n", "Text"},      // so does a form feed
      {"Text", "NEXT.ZIP  1\n", "Text"},
      {"", "   more text\n", "more text "},
      {"Jazz", "   more\n", "Jazz more "},  // "z" is kept
      {"Bad}~\xff", "   more\n", "Bad more "},
      {"Text", "   \n", "Text "},  // a blank line adds only the space
      {"   ", "   more\n", "more "},
      {"Text", "\x01x\n", "Text  x "},  // control characters continue
      {"Text", "\0x\n"s, "Text  x "},   // NUL is a control character too
      {"Text", "  a\r\n  b\r\n", "Text a b "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.first + "|" + c.following);
    EXPECT_EQ(split(entry + c.first + "\n", c.following).description,
              c.description);
  }
}

TEST(GatherContinuation, LongLinesArriveInPiecesOf199) {
  // 250 characters: the first 199 continue the description, the rest
  // starts with a visible character and is left for the conversion loop.
  const std::string line = "   " + std::string(196, 'a') + std::string(51, 'B');
  EXPECT_EQ(split("FOO.ZIP  1  2  d\n", line + "\n").description,
            "d " + std::string(196, 'a') + " ");
  // The same line with a blank at the cut continues in the next piece.
  const std::string split_at_blank =
      "   " + std::string(196, 'a') + " " + std::string(50, 'b');
  EXPECT_EQ(split("FOO.ZIP  1  2  d\n", split_at_blank + "\n").description,
            "d " + std::string(196, 'a') + " " + std::string(50, 'b') + " ");
}

TEST(AppendWithSpace, KeepsDescriptionWithinCapacity) {
  std::string description(4990, 'a');
  append_with_space(description, "0123456789 ");
  EXPECT_EQ(description.size(), kDescriptionCapacity);
  EXPECT_EQ(description, std::string(4990, 'a') + " 01234567");
  append_with_space(description, "more ");
  EXPECT_EQ(description, std::string(4990, 'a') + " 01234567");

  std::string full(kDescriptionCapacity, 'a');
  append_with_space(full, "more ");
  EXPECT_EQ(full, std::string(kDescriptionCapacity, 'a'));

  std::string blanks = "  \x80";
  append_with_space(blanks, " ");
  EXPECT_EQ(blanks, "");
}

TEST(GatherContinuation, StopsGrowingAtCapacity) {
  std::string following;
  for (int i = 0; i < 100; ++i)
    following += "   " + std::string(90, 'w') + "\n";
  const std::string description =
      split("FOO.ZIP  1  2  d\n", following).description;
  EXPECT_EQ(description.size(), kDescriptionCapacity);
}

// Converts CAPTURE in memory and returns the listing with LF line ends,
// after checking that every line ended with CR LF.
std::string listing_of(const std::string& capture,
                       std::string* console = nullptr) {
  const convert_result result = convert(capture);
  std::string lf;
  for (std::size_t i = 0; i < result.listing.size(); ++i) {
    if (result.listing[i] == '\r') {
      EXPECT_EQ(result.listing[i + 1], '\n');
      continue;
    }
    EXPECT_TRUE(result.listing[i] != '\n' ||
                (i > 0 && result.listing[i - 1] == '\r'));
    lf += result.listing[i];
  }
  if (console != nullptr) *console = result.console;
  return lf;
}

TEST(Conversion, NineLineCapture) {
  const std::string bar31 = std::string(31, ' ') + "| ";
  const std::string capture =
      "Welcome to the file area\r\n"
      "MAIN MENU\r\n"
      " [D]ownload [U]pload [Q]uit\r\n"
      "UTILS12.EXE  202574  02-01-93  Utility pack 2.04 - the latest version "
      "of the\r\n" +
      bar31 + "popular compression toolkit\r\n" + bar31 +
      "Uploaded by: JOHN SMITH\r\n"
      "GAME.ZIP      12345  03-04-93  A fine game\r\n"
      "QM.ZIP         1234  01-01-93  Quick menu\r\n"
      "More (Y/n)?\r\n";
  const convert_result result = convert(capture);
  EXPECT_EQ(result.listing,
            "UTILS12.EXE    202574  02-01-93  Utility pack 2.04 - the latest "
            "version of the\r\n" +
                bar31 +
                "popular compression toolkit\r\n"
                "GAME.ZIP        12345  03-04-93  A fine game\r\n"
                "QM.ZIP           1234  01-01-93  Quick menu\r\n");
  EXPECT_EQ(result.console, "UTILS12.EXE\nGAME.ZIP\nQM.ZIP\n");
}

TEST(Conversion, LineEndsCarriageReturnsAndCtrlZ) {
  const std::string expected = listing_of("A.ZIP  1  2  x\nB.ZIP  3  4  y\n");
  EXPECT_EQ(listing_of("A.ZIP  1  2  x\r\nB.ZIP  3  4  y\r\n"), expected);
  EXPECT_EQ(listing_of("A.Z\rIP  1  2  x\r\r\nB.ZIP  3  4  y"), expected);
  EXPECT_EQ(listing_of("A.ZIP  1  2  x\nB.ZIP  3  4  y\n\x1a"
                       "C.ZIP  5  6  z\n"),
            expected);
  EXPECT_EQ(listing_of("A.ZIP  1  2  x\r\n\x1a\r\nB.ZIP"),
            listing_of("A.ZIP  1  2  x\n"));
  EXPECT_EQ(listing_of(""), "");
  EXPECT_EQ(listing_of("Hello there\nMAIN MENU\n"), "");
}

TEST(Conversion, ClassifiesOnFirst80CharactersButWritesAll) {
  const std::string word79(79, 'A');
  struct {
    std::string capture, console;
  } cases[] = {
      // Past column 80 the lowercase word does not matter to the test, and
      // the whole line is written.
      {"A.ZIP  1  2  " + std::string(70, 'X') + " lower text\n", "A.ZIP\n"},
      // The first word seen is the first 80 characters; the lowercase
      // letter after them belongs to the name all the same.
      {word79 + "Aa more text\n", word79 + "Aa\n"},
      // One character earlier the lowercase letter is inside the view.
      {word79 + "a more text\n", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.capture);
    std::string console;
    const std::string listing = listing_of(c.capture, &console);
    EXPECT_EQ(console, c.console);
    if (!c.console.empty()) {
      EXPECT_NE(listing.find("text"), std::string::npos) << listing;
    }
  }
}

TEST(Conversion, LongLinesArriveInPiecesOf999) {
  // A 999-character line is read whole; its newline then arrives as an
  // empty line of its own, which is dropped.
  const std::string line999 = "A.ZIP  1  2  " + std::string(986, 'x');
  std::string console;
  listing_of(line999 + "\nB.ZIP  3  4  y\n", &console);
  EXPECT_EQ(console, "A.ZIP\nB.ZIP\n");
  // A longer line goes on in a second piece, tested like any other line.
  listing_of(line999 + "C.ZIP  5  6  z\n", &console);
  EXPECT_EQ(console, "A.ZIP\nC.ZIP\n");
  listing_of(std::string(998, 'x') + "\nD.ZIP  7  8  w\n", &console);
  EXPECT_EQ(console, "D.ZIP\n");
}

TEST(WriteEntry, Layout) {
  struct {
    std::string capture, listing;
  } cases[] = {
      {"QM.ZIP 1234 01-01-93 Quick menu\n",  // blank window: not an entry
       ""},
      {"QM.ZIP         1234  01-01-93  Quick menu\n",
       "QM.ZIP           1234  01-01-93  Quick menu\n"},
      {"QM.ZIP  1234\n", "QM.ZIP           1234\n"},
      {"QM.ZIP\n", "QM.ZIP\n"},
      {"QM.ZIP  12345678  01-01-93  x\n",
       "QM.ZIP        12345678 01-01-93  x\n"},
      // Long names and sizes push the later fields right.
      {"ABCDEFGHIJKLM  12  01-01-93  x\n",
       "ABCDEFGHIJKLM      12  01-01-93  x\n"},
      {"ABCDEFGHIJKLMN  12  01-01-93  x\n",
       "ABCDEFGHIJKLMN     12  01-01-93  x\n"},
      {"ABCDEFGHIJKLMN  12345678  01-01-93  x\n",
       "ABCDEFGHIJKLMN 12345678 01-01-93 x\n"},
      // A name of exactly 14 characters runs into a 7-character size
      // unless the size moves over by one.
      {"ABCDEFGHIJ.ZIP  1234567  01-01-93  text\n",
       "ABCDEFGHIJ.ZIP 1234567 01-01-93  text\n"},
      {"VERYLONGNAME.ZIP  202574  02-01-93  Text\n",
       "VERYLONGNAME.ZIP  202574 02-01-93 Text\n"},
      {"A.ZIP  123456789  01-01-93  x\n",
       "A.ZIP         123456789 01-01-93 x\n"},
      {"A.ZIP  1  1234567890  x\n", "A.ZIP               1  12345678  x\n"},
      {"A.ZIP  1  01-01-93  Jazz\n", "A.ZIP               1  01-01-93  Jazz\n"},
      {"A.ZIP  1  01-01-93  Bad}{~\x7f\x80\n",
       "A.ZIP               1  01-01-93  Bad\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.capture);
    EXPECT_EQ(listing_of(c.capture), c.listing);
  }
}

TEST(WriteEntry, DescriptionIsFollowedByTwoSpacesOnEveryLayoutPath) {
  // The two spaces that follow the description show only on a
  // continuation line with nothing to trim it back to.
  const std::string words(44, 'x');
  for (const std::string fields :
       {"A.ZIP  1234567  01-01-93  ", "A.ZIP  12345678  01-01-93  "}) {
    SCOPED_TRACE(fields);
    const std::string listing = listing_of(fields + words + " \xfe\n");
    EXPECT_EQ(listing.substr(listing.find('\n') + 1), kBar + "\xfe  \n");
  }
}

TEST(WriteEntry, WrapsBehindTheBar) {
  const std::string capture =
      "UTILS12.EXE  202574  02-01-93  Utility pack 2.04 - the latest version "
      "of the popular compression toolkit, with many new features for "
      "everyone\n";
  std::string console;
  EXPECT_EQ(listing_of(capture, &console),
            "UTILS12.EXE    202574  02-01-93  Utility pack 2.04 - the latest "
            "version of the\n" +
                kBar + "popular compression toolkit, with many new\n" + kBar +
                "features for everyone\n");
  EXPECT_EQ(console, "UTILS12.EXE\n");
}

TEST(WriteEntry, BarStyleZeroUsesSpaces) {
  const std::string capture = "A.ZIP  1  2  " + std::string(40, 'a') + " " +
                              std::string(10, 'b') + "\n";
  memory_source source(capture);
  string_sink listing, console;
  settings plain;
  plain.bar_style = 0;
  conversion run(source, listing, console, plain);
  run.run();
  EXPECT_EQ(listing.text,
            "A.ZIP               1  2         " + std::string(40, 'a') +
                "\r\n" + std::string(33, ' ') + std::string(10, 'b') + "\r\n");
}

TEST(WriteEntry, SeparatorEndsTheEntryButKeepsWhatCameBefore) {
  // The first line is full after these 77 characters.
  const std::string first = "A.ZIP  1  01-01-93  " + std::string(44, 'a');
  const std::string written =
      "A.ZIP               1  01-01-93  " + std::string(44, 'a') + "\n";
  const std::string c37(37, 'c');
  struct {
    std::string capture, listing;
  } cases[] = {
      // "one two" fits one continuation line, the separator starts the
      // next one.
      {first + " one two " + c37 + " ===== more\n",
       written + kBar + "one two " + c37 + "\n"},
      // A separator right after the first line leaves the first line
      // alone.
      {first + " === x\n", written},
      // Two equals signs are text, also at the start of a line.
      {first + " == B\n", written + kBar + "== B\n"},
      {first + " ==\n", written + kBar + "==\n"},
      // A separator inside a continuation line's text is ordinary text.
      {"A.ZIP  1  2  " + std::string(60, 'a') + " b === c\n",
       "A.ZIP               1  2\n" + kBar + std::string(45, 'a') + "\n" +
           kBar + std::string(15, 'a') + " b === c\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.capture);
    EXPECT_EQ(listing_of(c.capture), c.listing);
  }
}

TEST(WriteEntry, LongWordsBreakHardAndLoseNothing) {
  const std::string word(200, 'W');
  std::string console;
  const std::string listing =
      listing_of("A.ZIP  1  2  " + word + " end\n", &console);
  EXPECT_EQ(listing, "A.ZIP               1  2\n" + kBar + word.substr(0, 45) +
                         "\n" + kBar + word.substr(45, 45) + "\n" + kBar +
                         word.substr(90, 45) + "\n" + kBar +
                         word.substr(135, 45) + "\n" + kBar + word.substr(180) +
                         " end\n");
  // A name with no blank up to the wrap width is broken too.
  const std::string name(100, 'N');
  const std::size_t width = settings{}.wrap_width;
  EXPECT_EQ(listing_of(name + "\n", &console),
            name.substr(0, width) + "\n" + kBar + name.substr(width) + "\n");
  EXPECT_EQ(console, name + "\n");
}

TEST(WriteEntry, EveryLineFitsAtTheWidthEdges) {
  for (std::size_t n = 40; n < 50; ++n) {
    for (std::size_t m = 40; m < 50; ++m) {
      const std::string capture = "A.ZIP  1  2  " + std::string(n, 'a') + " " +
                                  std::string(m, 'b') + " " +
                                  std::string(m + n, 'c') + "\n";
      const std::string listing = listing_of(capture);
      std::string letters;
      std::size_t start = 0;
      while (start < listing.size()) {
        const std::size_t end = listing.find('\n', start);
        EXPECT_LE(end - start, 78u) << listing.substr(start, end - start);
        for (std::size_t i = start; i < end; ++i) {
          if (listing[i] >= 'a' && listing[i] <= 'c') letters += listing[i];
        }
        start = end + 1;
      }
      EXPECT_EQ(letters, std::string(n, 'a') + std::string(m, 'b') +
                             std::string(m + n, 'c'));
    }
  }
}

TEST(WriteEntry, LongDescriptionsAreWrittenWhole) {
  std::string following;
  for (int i = 0; i < 80; ++i)
    following += "   word" + std::to_string(i) + " filler text\n";
  std::string listing = listing_of("A.ZIP  1  2  start\n" + following);
  ASSERT_EQ(listing.substr(listing.size() - 12), "filler text\n");
  // Joined again, the continuation lines give back the description.
  for (std::size_t at; (at = listing.find("\n" + kBar)) != std::string::npos;) {
    listing.replace(at, kBar.size() + 1, " ");
  }
  for (int i = 0; i < 80; ++i) {
    EXPECT_NE(listing.find("word" + std::to_string(i) + " filler text"),
              std::string::npos)
        << i;
  }
}

TEST(ListingWriter, StopsAtFirstFailedWrite) {
  const std::string line = "A.ZIP  1  2  some text\n";
  const std::size_t written_line =
      std::string("A.ZIP               1  2         some text\r\n").size();
  std::string capture;
  for (int i = 0; i < 100000; ++i) capture += line;
  memory_source source(capture);
  testing::scripted_sink listing;
  listing.failing_at_byte(1000);
  string_sink console;
  conversion run(source, listing, console);
  run.run();
  EXPECT_TRUE(run.write_failed());
  EXPECT_FALSE(run.read_failed());
  // The first block of the listing could not be written, and the run
  // stopped there: no more entries than fill one block, out of 100,000.
  const std::size_t names = static_cast<std::size_t>(
      std::count(console.text.begin(), console.text.end(), '\n'));
  EXPECT_EQ(names, run.entries());
  EXPECT_LE(run.entries(), listing_writer::kBlockSize / written_line + 1);
  EXPECT_EQ(listing.writes_after_failure, 0u);
}

TEST(Conversion, NamesReachTheConsoleBeforeEachRead) {
  // Lines longer than the reader's largest piece, so that each of them
  // takes a read of its own.
  std::string capture;
  for (int i = 0; i < 20; ++i) {
    capture += "FILE" + std::to_string(i) + ".ZIP  1  2  " +
               std::string(1100, 'x') + "\n";
  }
  // One line per read, as a capture arriving over a slow line would give
  // it; each read notes how many names the console had by then.
  string_sink listing, console;
  testing::scripted_source source(capture);
  std::vector<std::size_t> names_at_read;
  source.line_by_line().on_read([&] {
    names_at_read.push_back(static_cast<std::size_t>(
        std::count(console.text.begin(), console.text.end(), '\n')));
  });
  conversion run(source, listing, console);
  run.run();
  // When line K is read, every entry but the last two has been echoed:
  // the last one may still be gathering continuation lines.
  ASSERT_GE(names_at_read.size(), 20u);
  for (std::size_t k = 2; k < 20; ++k) {
    EXPECT_GE(names_at_read[k], k - 2) << k;
  }
  EXPECT_EQ(std::count(console.text.begin(), console.text.end(), '\n'), 20);
}

}  // namespace
}  // namespace listprep
