// The streaming conversion against the plain reference conversion, on
// generated captures that mix real listing lines with hostile bytes; and
// the conversion as the command runs it, on threads, against the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "capture_generator.h"
#include "engine/chunked_conversion.h"
#include "engine/conversion.h"
#include "io/background_sink.h"
#include "reference/reference_conversion.h"
#include "support/same_in_chunks.h"
#include "support/scripted_source.h"

namespace listprep {
namespace {

class capture_maker {
 public:
  explicit capture_maker(unsigned seed) : random_(seed) {}

  std::string capture(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += line();
    return text;
  }

 private:
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  std::string any_of(std::initializer_list<const char*> options) {
    auto it = options.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(pick(options.size())));
    return *it;
  }
  std::string run(char c, std::size_t n) { return std::string(n, c); }
  std::string word() {
    static const std::string letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-:";
    std::string w;
    const std::size_t n = 1 + pick(pick(4) == 0 ? 60 : 10);
    for (std::size_t i = 0; i < n; ++i) w += letters[pick(letters.size())];
    return w;
  }
  std::string words(std::size_t max) {
    std::string text;
    const std::size_t n = pick(max + 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) text += run(' ', 1 + (pick(5) == 0 ? pick(4) : 0));
      text += pick(12) == 0
                  ? any_of({"Upload", "Uploaded by:", "Upl:", "===", "Jazz",
                            "}~", "\xc4\xcd", "|", "\t"})
                  : word();
    }
    return text;
  }
  std::string noise(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
      text += static_cast<char>(pick(256));
    }
    return text;
  }
  std::string ending() {
    switch (pick(10)) {
      case 0:
        return "\n";
      case 1:
        return "\r\r\n";
      default:
        return "\r\n";
    }
  }
  std::string line() {
    switch (pick(16)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {  // an entry line
        std::string name = any_of({"UTILS12.EXE", "QM.ZIP", "A", "GAME.ZIP",
                                   "VERY_LONG_NAME_OF_A_FILE.ARC", "12345678",
                                   "AB.ZIP", "X1"});
        return name + run(' ', 1 + pick(6)) + std::to_string(pick(100000000)) +
               run(' ', 1 + pick(4)) +
               any_of({"01-01-93", "12-31-1999", "", "1/2/3"}) +
               run(' ', 1 + pick(3)) + words(pick(4) == 0 ? 40 : 10) + ending();
      }
      case 5:
      case 6:
      case 7:
      case 8:  // a continuation line
        return run(' ', pick(35)) + any_of({"| ", "|", "", "\t", "|  "}) +
               words(pick(5) == 0 ? 60 : 12) + ending();
      case 9:
        return any_of({"MAIN MENU", "More (Y/n)?", "", "OK", "@D",
                       "Download complete", "====================",
                       "[Q]uit, [N]ext page", " [D]ownload", "\x0c"}) +
               ending();
      case 10:  // a long line around the read sizes
        return any_of({"LONG.ZIP  1  2  ", "   ", "   | "}) +
               run('x', 150 + pick(900)) + " " + words(20) + ending();
      case 11:
        return noise(pick(100)) + ending();
      case 12:
        return pick(20) == 0 ? "\x1a" : "\x1b[1;33m" + words(5) + ending();
      default:
        return word() + (pick(2) ? "  " : " ") + words(8) + ending();
    }
  }

  std::mt19937 random_;
};

// Converts what SOURCE gives as the command converts a pipe: the listing
// written on a thread of its own.
convert_result convert_threaded(byte_source& source) {
  string_sink listing, console;
  background_sink behind(listing);
  conversion run(source, behind, console);
  run.run();
  EXPECT_TRUE(behind.finish());
  EXPECT_FALSE(run.read_failed());
  return {std::move(listing.text), std::move(console.text)};
}

void expect_same(const std::string& capture) {
  const convert_result fast = convert(capture);
  const reference::result plain = reference::convert(capture);
  ASSERT_EQ(fast.listing, plain.listing);
  ASSERT_EQ(fast.console, plain.console);
  memory_source source(capture);
  const convert_result threaded = convert_threaded(source);
  ASSERT_EQ(threaded.listing, fast.listing);
  ASSERT_EQ(threaded.console, fast.console);
}

TEST(Differential, GeneratedCaptures) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    capture_maker maker(seed);
    expect_same(maker.capture(20 + seed % 200));
  }
}

TEST(Differential, ReadBoundariesAndLargeCaptures) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    capture_maker maker(1000 + seed);
    // Several read blocks' worth, so that lines straddle block ends too;
    // without the Ctrl-Z that would end it after a few hundred lines.
    std::string capture = maker.capture(seed <= 3 ? 300 : 12000);
    if (seed > 3) std::erase(capture, '\x1a');
    // Chunks of random size, down to a single byte, so that lines,
    // carriage returns and Ctrl-Z fall on every read boundary.
    testing::scripted_source source(capture);
    source.in_random_pieces(seed);
    string_sink listing, console;
    conversion run(source, listing, console);
    run.run();
    const reference::result plain = reference::convert(capture);
    ASSERT_EQ(listing.text, plain.listing);
    ASSERT_EQ(console.text, plain.console);
    testing::scripted_source again(capture);
    again.in_random_pieces(seed);
    const convert_result threaded = convert_threaded(again);
    ASSERT_EQ(threaded.listing, plain.listing);
    ASSERT_EQ(threaded.console, plain.console);
  }
}

TEST(Differential, ThreadedConversionOfCapturesOfManyBlocks) {
  // Captures of several megabytes, so that the reader's blocks and the
  // writer's slots wrap around many times.
  for (unsigned seed = 1; seed <= 2; ++seed) {
    SCOPED_TRACE(seed);
    std::string capture = capture_maker(2000 + seed).capture(40000);
    std::erase(capture, '\x1a');
    ASSERT_GT(capture.size(), 12 * capture_reader::kBlockSize);
    const convert_result fast = convert(capture);
    memory_source source(capture);
    const convert_result threaded = convert_threaded(source);
    ASSERT_EQ(threaded.listing, fast.listing);
    ASSERT_EQ(threaded.console, fast.console);
    ASSERT_GT(fast.listing.size(), 4 * listing_writer::kBlockSize);
  }
}

// Calls CHECK with the bytes of every golden capture and fuzz seed, its
// path traced; returns how many there were.
template <typename Check>
int for_each_stored_capture(Check check) {
  int files = 0;
  for (const char* dir : {LISTPREP_GOLDEN_DIR, LISTPREP_CORPUS_DIR}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      check(std::string(std::istreambuf_iterator<char>(in), {}));
      ++files;
    }
  }
  return files;
}

TEST(Differential, GoldenCapturesAndFuzzSeeds) {
  EXPECT_GT(for_each_stored_capture(expect_same), 0);
}

// The conversion in chunks against the conversion in one pass: chunks of a
// few kilobytes, and a cut at every safe point.
void expect_same_in_chunks(const std::string& capture,
                           const settings& config = settings()) {
  testing::expect_same_in_chunks(capture, config, {1, 4096});
}

TEST(Differential, ChunkedConversionOfGoldenCapturesAndFuzzSeeds) {
  for_each_stored_capture([](const std::string& capture) {
    settings config;
    expect_same_in_chunks(capture, config);
    config.screen = true;
    expect_same_in_chunks(capture, config);
    // The records say which line of the whole capture each entry starts
    // on, also in chunks.
    config.format = output_format::csv;
    expect_same_in_chunks(capture, config);
    config.screen = false;
    expect_same_in_chunks(capture, config);
  });
}

// --layout=auto over a capture of the default layout gives exactly what the
// default layout's rules give, in every format, but for the lines that never
// start an entry (a modem's "CONNECT 14400", a header row, a total), which
// those rules take for entries.
void expect_inferred_is_fixed(const std::string& capture, bool screen) {
  for (const format_row& format : format_table()) {
    SCOPED_TRACE(format.name);
    settings fixed;
    fixed.format = format.format;
    fixed.screen = screen;
    settings inferred = fixed;
    inferred.layout = layout_kind::automatic;
    fixed.never_lines_dropped = true;
    const convert_result want = convert(capture, fixed);
    const convert_result got = convert(capture, inferred);
    if (got.console != want.console) {
      // Megabytes of names: show where they part.
      const auto part = std::mismatch(got.console.begin(), got.console.end(),
                                      want.console.begin(), want.console.end());
      const std::size_t at =
          static_cast<std::size_t>(part.first - got.console.begin());
      const std::size_t from = got.console.rfind('\n', at) + 1;
      FAIL() << "the names part at " << at << ": auto has "
             << got.console.substr(from, 40) << " where the default layout has "
             << want.console.substr(from, 40);
    }
    ASSERT_EQ(got.entries, want.entries);
    // The csv and json records of the inferred layout carry more columns;
    // the names and their count above say the entries are the same.
    if (format.format == output_format::listing ||
        format.format == output_format::files_bbs) {
      // Megabytes of listing: say where they part, not all of it.
      const auto part = std::mismatch(got.listing.begin(), got.listing.end(),
                                      want.listing.begin(), want.listing.end());
      ASSERT_TRUE(got.listing == want.listing)
          << "the listings part at byte " << (part.first - got.listing.begin());
    }
  }
}

TEST(Differential, InferredLayoutOfTheFixedLayoutIsTheFixedLayout) {
  for (const auto& entry :
       std::filesystem::directory_iterator(LISTPREP_GOLDEN_DIR)) {
    const std::filesystem::path capture_file = entry.path() / "capture";
    // record_values holds sizes and dates in other boards' forms on
    // purpose: it is not a listing of the default layout.
    if (!std::filesystem::exists(capture_file) ||
        entry.path().filename() == "record_values") {
      continue;
    }
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(capture_file, std::ios::binary);
    const std::string capture(std::istreambuf_iterator<char>(in), {});
    const bool screen = std::filesystem::exists(entry.path() / "options");
    expect_inferred_is_fixed(capture, screen);
  }
  using bench::capture_kind;
  for (const capture_kind kind :
       {capture_kind::realistic, capture_kind::long_descriptions,
        capture_kind::colour, capture_kind::long_entries}) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message()
                   << "kind " << static_cast<int>(kind) << ", seed " << seed);
      const std::string capture =
          bench::generate_capture(kind, std::uint64_t{3} << 20, seed);
      expect_inferred_is_fixed(capture, kind == capture_kind::colour);
    }
  }
}

TEST(Differential, ChunkedConversionOfGeneratedCaptures) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::string capture = capture_maker(3000 + seed).capture(50 + seed * 20);
    // Most without their Ctrl-Z, so that many chunks follow one another.
    if (seed % 4 != 0) std::erase(capture, '\x1a');
    settings config;
    config.screen = seed % 3 == 0;
    expect_same_in_chunks(capture, config);
  }
}

TEST(Differential, ChunkedConversionOfCapturesOfManyBlocks) {
  // Chunks of a few hundred kilobytes over several megabytes, so that
  // chunks span the reader's and the writer's blocks and the slots of the
  // chunks in flight wrap around.
  std::string capture = capture_maker(4000).capture(60000);
  std::erase(capture, '\x1a');
  ASSERT_GT(capture.size(), 4 * capture_reader::kBlockSize);
  const convert_result whole = convert(capture);
  for (const unsigned workers : {1u, 2u, 4u}) {
    SCOPED_TRACE(workers);
    const convert_result chunked =
        convert_in_chunks(capture, settings(), {300 * 1000, workers});
    ASSERT_EQ(chunked.listing, whole.listing);
    ASSERT_EQ(chunked.console, whole.console);
  }
}

}  // namespace
}  // namespace listprep
