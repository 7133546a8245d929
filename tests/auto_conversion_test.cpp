// The conversion in the inferred layout over windows of the capture: the
// windows stay bounded whatever the capture holds, and reading them on
// threads changes nothing in the output.
#include "engine/auto_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture_generator.h"
#include "engine/auto_threads.h"
#include "engine/conversion.h"
#include "io/capture_reader.h"
#include "io/listing_output.h"

namespace listprep {
namespace {

struct auto_outcome {
  std::string listing;
  std::string console;
  std::size_t entries = 0;
  std::size_t found_entries = 0;
  std::size_t undecided_lines = 0;
  bool saw_screen_codes = false;
  bool ended_at_mark = false;
};

auto_outcome convert_auto(const std::string& capture, const settings& config,
                          unsigned workers) {
  memory_source source(capture);
  string_sink listing;
  string_sink console;
  auto_conversion run(source, listing, console, config);
  run_on_threads(run, workers);
  EXPECT_FALSE(run.read_failed());
  return {std::move(listing.text), std::move(console.text),
          run.entries(),           run.found_entries(),
          run.undecided_lines(),   run.saw_screen_codes(),
          run.ended_at_mark()};
}

// TEXT with its CR LFs made CRs.
std::string cr_only(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\r')) out += text[i];
  }
  return out;
}

// COUNT entry lines of another board's layout, named FIRST.ZIP on, and
// their names as the console echoes them.
std::string other_entries(int first, int count, std::string* names) {
  std::string lines;
  for (int i = first; i < first + count; ++i) {
    const std::string name = std::to_string(i) + ".ZIP";
    lines += name + std::string(13 - name.size(), ' ') +
             "12,345  19-May-92  [" + std::to_string(i % 90 + 10) +
             "] a game for two\r\n";
    if (names != nullptr) *names += name + "\n";
  }
  return lines;
}

TEST(AutoConversion, WindowsReadOnThreadsGiveTheOutputOfOneThread) {
  using bench::capture_kind;
  const struct {
    capture_kind kind;
    std::uint64_t size;
    bool screen;
    std::size_t fewest_entries;
  } cases[] = {
      {capture_kind::other_layouts, 5 << 20, false, 50000},
      {capture_kind::realistic, 3 << 20, false, 5000},
      // Without --screen no line of it reads as an entry: the note of its
      // codes is all there is to compare.
      {capture_kind::colour, 2 << 20, false, 0},
      {capture_kind::colour, 2 << 20, true, 5000},
  };
  for (const auto& c : cases) {
    const std::string capture = bench::generate_capture(c.kind, c.size, 11);
    for (const output_format format :
         {output_format::listing, output_format::json}) {
      settings config;
      config.layout = layout_kind::automatic;
      config.screen = c.screen;
      config.format = format;
      const auto_outcome alone = convert_auto(capture, config, 0);
      ASSERT_GE(alone.entries, c.fewest_entries);
      for (const unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << static_cast<int>(c.kind) << ", screen "
                     << c.screen << ", format " << static_cast<int>(format)
                     << ", " << workers << " workers");
        const auto_outcome threaded = convert_auto(capture, config, workers);
        ASSERT_EQ(threaded.listing, alone.listing);
        ASSERT_EQ(threaded.console, alone.console);
        EXPECT_EQ(threaded.entries, alone.entries);
        EXPECT_EQ(threaded.found_entries, alone.found_entries);
        EXPECT_EQ(threaded.undecided_lines, alone.undecided_lines);
        EXPECT_EQ(threaded.saw_screen_codes, alone.saw_screen_codes);
      }
    }
  }
}

TEST(AutoConversion, AreasAcrossWindowsKeepTheirEntries) {
  // Areas of two layouts in turn, each after a blank line and a heading,
  // over several windows: wherever a window ends, every entry is read.
  std::string capture;
  std::string names;
  std::size_t number = 0;
  for (int area = 0; area < 10000; ++area) {
    capture += "\r\nFile area " + std::to_string(area) + "\r\n=====\r\n";
    for (int line = 0; line < 4; ++line) {
      const std::string name = "F" + std::to_string(++number) + ".ZIP";
      names += name + "\n";
      const std::string pad(13 - name.size(), ' ');
      if (area % 2 == 0) {
        capture += name + pad + std::to_string(line % 900 + 10) +
                   "K  the text of a file, a game for two\r\n";
      } else {
        capture += name + pad + "12,345  19-May-92  [" +
                   std::to_string(line % 90 + 10) + "] a game for two\r\n";
      }
    }
  }
  ASSERT_GT(capture.size(), 2 * auto_conversion::kWindow);
  settings config;
  config.layout = layout_kind::automatic;
  const auto_outcome crlf = convert_auto(capture, config, 0);
  // Lines ended by CR alone read as their CR LF form, on every thread.
  for (const bool cr_alone : {false, true}) {
    const std::string text = cr_alone ? cr_only(capture) : capture;
    for (const unsigned workers : {0u, 2u}) {
      SCOPED_TRACE(::testing::Message() << (cr_alone ? "CR" : "CR LF") << ", "
                                        << workers << " workers");
      const auto_outcome read = convert_auto(text, config, workers);
      EXPECT_EQ(read.entries, number);
      // Megabytes of names: said only where they differ.
      EXPECT_TRUE(read.console == names);
      EXPECT_TRUE(read.listing == crlf.listing);
      EXPECT_EQ(read.undecided_lines, crlf.undecided_lines);
    }
  }
}

TEST(AutoConversion, CtrlZEndsTheCapture) {
  std::string names;
  const std::string capture =
      other_entries(10, 8, &names) + "\x1a" + other_entries(20, 8, nullptr);
  settings config;
  config.layout = layout_kind::automatic;
  for (const unsigned workers : {0u, 2u}) {
    SCOPED_TRACE(workers);
    const auto_outcome read = convert_auto(capture, config, workers);
    EXPECT_EQ(read.entries, 8u);
    EXPECT_EQ(read.console, names);
    EXPECT_TRUE(read.ended_at_mark);
  }
}

// Lines of the default layout whose text repeats a size and a date after
// one letter (a CD's list of the original files) are read as the default
// layout reads them: one entry a line, the text whole.
TEST(AutoConversion, ASecondSizeAndDateInTheTextIsNoEntry) {
  const std::string capture =
      "ACE.ZIP      54321  02-11-94  B  54321 11-02-94  An ace program\r\n"
      "BEE.ZIP      14321  02-12-94  A  14321 12-02-94  Bees and more\r\n"
      "CAT.ZIP       4321  02-13-94  B   4321 13-02-94  Cats\r\n"
      "DOG.ZIP        321  02-14-94  A    321 14-02-94  Dogs\r\n";
  settings config;
  config.layout = layout_kind::automatic;
  const auto_outcome read = convert_auto(capture, config, 0);
  EXPECT_EQ(read.console, "ACE.ZIP\nBEE.ZIP\nCAT.ZIP\nDOG.ZIP\n");
  EXPECT_EQ(read.listing, convert(capture).listing);
}

// Blocks of labelled fields, a package list's: the default layout's rules
// would take each label's first word for a name, and --layout=auto, left
// to those rules, takes none of them; a listing it cannot read gives no
// entry rather than made-up ones.
TEST(AutoConversion, ALabelOnALineOfItsOwnIsNoEntry) {
  std::string capture;
  for (const char* name : {"GConf-3.2.6-arm-1.tgz", "M2Crypto-0.21.1.tgz"}) {
    capture += std::string("PACKAGE NAME:  ") + name +
               "\r\n"
               "PACKAGE LOCATION:  ./slackware/l\r\n"
               "PACKAGE SIZE (compressed):  1964 K\r\n"
               "PACKAGE REQUIRED:  atk,bzip2,cairo\r\n"
               "PACKAGE DESCRIPTION:\r\n"
               "GConf: GConf (GNOME configuration library)\r\n"
               "\r\n";
  }
  settings config;
  config.layout = layout_kind::automatic;
  const auto_outcome read = convert_auto(capture, config, 0);
  EXPECT_EQ(read.console, "");
  // The default layout's own reading is as it was.
  EXPECT_EQ(convert(capture).console,
            "PACKAGE\nPACKAGE\nPACKAGE\nPACKAGE\n"
            "PACKAGE\nPACKAGE\nPACKAGE\nPACKAGE\n"
            "PACKAGE\nPACKAGE\n");
  // A file entry whose text has a label is an entry still.
  const std::string entry = "GAME.ZIP  1234  01-01-93  Note: a game\r\n";
  EXPECT_EQ(convert_auto(capture + entry, config, 0).console, "GAME.ZIP\n");
}

// A line longer than the longest window is never cut into lines: the
// default layout's rules read it whole, in their pieces from its start, as they
// read it without --layout.
TEST(AutoConversion, ALineLongerThanAWindowIsReadWhole) {
  constexpr std::size_t kMax = auto_conversion::kMaxWindow;
  std::string around;  // entries of the default layout
  for (int i = 0; i < 10; ++i) {
    around += "FILE" + std::to_string(i) + ".ZIP  " + std::to_string(1000 + i) +
              "  01-0" + std::to_string(i + 1) + "-93  entry " +
              std::to_string(i) + "\r\n";
  }
  // Bytes that read as an entry where the longest window would end.
  const std::string past_a_window = std::string(kMax, 'x') +
                                    "GAME.ZIP  12345  05-19-92  no entry " +
                                    std::string(1 << 20, 'y');
  // Pieces of 999 bytes that each read as an entry.
  std::string piece = "BIG.ZIP  1234  01-01-93  ";
  while (piece.size() < kRawLineLength) piece += "word ";
  piece.resize(kRawLineLength);
  std::string pieces;
  for (std::size_t i = 0; i < 5300; ++i) pieces += piece;
  const struct {
    const char* what;
    std::string capture;
  } cases[] = {
      {"junk", around + past_a_window + "\r\n" + around},
      {"a description of 5 MiB",
       around +
           bench::generate_capture(bench::capture_kind::long_line, 5 << 20, 3) +
           around},
      {"pieces that read as entries", around + pieces + "\r\n" + around},
      {"lines ended by CR alone",
       cr_only(around + past_a_window + "\r\n" + pieces + "\r\n" + around)},
      {"a Ctrl-Z in the line", around + past_a_window + "\x1a" + around},
      {"the capture ending in the line", around + past_a_window},
  };
  settings config;
  config.layout = layout_kind::automatic;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const convert_result expected = convert(c.capture);
    ASSERT_GE(expected.entries, 10u);
    for (const unsigned workers : {0u, 2u}) {
      SCOPED_TRACE(workers);
      const auto_outcome read = convert_auto(c.capture, config, workers);
      EXPECT_EQ(read.entries, expected.entries);
      EXPECT_TRUE(read.console == expected.console);
      EXPECT_TRUE(read.listing == expected.listing);
      EXPECT_EQ(read.found_entries, 0u);
    }
  }
  // Among entries of another layout, the line brings none of its own.
  std::string names;
  std::string other = other_entries(10, 10, &names);
  other += past_a_window + "\r\n" + other_entries(30, 10, &names);
  const auto_outcome read = convert_auto(other, config, 2);
  EXPECT_EQ(read.entries, 20u);
  EXPECT_EQ(read.console, names);
}

TEST(AutoConversion, ALineLongerThanAWindowIsHeldAWindowAtATime) {
  const std::string capture =
      "A.ZIP  1  01-01-93  x" +
      std::string(5 * auto_conversion::kMaxWindow, 'x') +
      "\r\nB.ZIP  2  01-01-93  y\r\n";
  memory_source source(capture);
  string_sink listing;
  string_sink console;
  settings config;
  config.layout = layout_kind::automatic;
  auto_conversion run(source, listing, console, config);
  window_reading window;
  std::size_t windows = 0;
  while (run.next_window(window)) {
    ++windows;
    ASSERT_LE(window.length, auto_conversion::kMaxWindow);
    read_window(window, run.cr_ends_lines(), false);
    run.write_window(window);
  }
  run.finish();
  EXPECT_EQ(windows, 2u);
  EXPECT_EQ(console.text, "A.ZIP\nB.ZIP\n");
}

// The bytes of each window that --layout=auto takes from CAPTURE.
std::vector<std::string> windows_of(const std::string& capture) {
  memory_source source(capture);
  string_sink listing;
  string_sink console;
  settings config;
  config.layout = layout_kind::automatic;
  auto_conversion run(source, listing, console, config);
  window_reading window;
  std::vector<std::string> windows;
  while (run.next_window(window)) windows.emplace_back(window.bytes());
  return windows;
}

TEST(AutoConversion, AWindowEndsAfterABlankLineWhereItMay) {
  // Entries, a blank line three quarters into the first window's bytes,
  // an area heading, and entries again: the window ends before the heading.
  // Lines long enough that the window's bytes, not its lines, bound it.
  const std::string entry =
      "GAME.ZIP  12,345  19-May-92  [12] a game for two, with a board of "
      "its own\r\n";
  ASSERT_GT(entry.size() * auto_conversion::kWindowLines,
            auto_conversion::kWindow);
  std::string capture;
  while (capture.size() < auto_conversion::kWindow * 3 / 4) capture += entry;
  const std::size_t area_start = capture.size() + 2;
  capture += "\r\nFile area 2\r\n";
  while (capture.size() < auto_conversion::kWindow * 2) capture += entry;
  const std::vector<std::string> windows = windows_of(capture);
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(windows[0].size(), area_start);
  // Lines ended by CR alone: the same line, one byte a line shorter.
  const std::vector<std::string> cr_windows = windows_of(cr_only(capture));
  ASSERT_FALSE(cr_windows.empty());
  EXPECT_EQ(cr_windows[0].size(),
            cr_only(capture.substr(0, area_start)).size());
}

// Generated captures whose areas the windows once cut apart where lines
// end in CR alone: read as their CR LF form, on one thread and on several.
TEST(AutoConversion, CrOnlyCapturesReadAsTheirCrLfForm) {
  for (const std::uint64_t seed : {6u, 7u}) {
    const std::string capture = bench::generate_capture(
        bench::capture_kind::other_layouts, 3 << 20, seed);
    settings config;
    config.layout = layout_kind::automatic;
    const auto_outcome crlf = convert_auto(capture, config, 0);
    for (const unsigned workers : {0u, 2u}) {
      SCOPED_TRACE(::testing::Message()
                   << "seed " << seed << ", " << workers << " workers");
      const auto_outcome cr = convert_auto(cr_only(capture), config, workers);
      EXPECT_EQ(cr.entries, crlf.entries);
      EXPECT_TRUE(cr.listing == crlf.listing);
    }
  }
}

// A capture of COUNT copies of LINE.
std::string repeated(std::string_view line, std::size_t count) {
  std::string capture;
  capture.reserve(line.size() * count);
  for (std::size_t i = 0; i < count; ++i) capture.append(line);
  return capture;
}

TEST(AutoConversion, WindowsStayBoundedWhereNoCutIsSafe) {
  const struct {
    const char* what;
    std::string capture;
  } cases[] = {
      // Indented lines only: no line may start a window safely.
      {"short indented lines", repeated(" x\r\n", 300000)},
      {"long indented lines",
       repeated(" " + std::string(1000, 'x') + "\r\n", 9000)},
      // Many lines to a megabyte.
      {"short entries", repeated("A.B 1 x\n", 200000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> windows = windows_of(c.capture);
    std::size_t taken = 0;
    for (const std::string& window : windows) {
      const auto lines = static_cast<std::size_t>(
          std::count(window.begin(), window.end(), '\n'));
      ASSERT_LE(lines, auto_conversion::kWindowLines);
      ASSERT_LE(window.size(), auto_conversion::kMaxWindow);
      ASSERT_TRUE(window.empty() || window.back() == '\n');
      taken += window.size();
    }
    EXPECT_EQ(taken, c.capture.size());
    EXPECT_GT(windows.size(), 1u);
  }
}

}  // namespace
}  // namespace listprep
