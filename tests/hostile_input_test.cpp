// Captures of hostile size, at a few megabytes: the conversion streams
// through them and gives the same listing as their small equivalents.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "io/capture_reader.h"
#include "layouts/default/listing_line.h"
#include "support/listing_properties.h"
#include "support/scripted_sink.h"
#include "support/scripted_source.h"

namespace listprep {
namespace {

// Converts CAPTURE and returns the result and how much of the capture had
// been read when the first name was echoed.
std::pair<convert_result, std::size_t> convert_counting(
    const std::string& capture) {
  testing::scripted_source source(capture);
  string_sink listing;
  testing::scripted_sink console;
  std::size_t read_before_first = 0;
  console.on_write([&](std::string_view) {
    if (console.writes == 0) read_before_first = source.handed_out;
  });
  conversion run(source, listing, console);
  run.run();
  EXPECT_EQ(source.handed_out, capture.size());
  return {{std::move(listing.text), std::move(console.text)},
          read_before_first};
}

// The most the reader holds at once: one block and one piece.
constexpr std::size_t kReaderHolds =
    capture_reader::kBlockSize + capture_reader::kMaxPiece;

// How many bytes of CAPTURE (with LF line ends) come before the end of the
// first line that starts an entry, or its size when none does.  Carriage
// returns are dropped as the reader drops them before the test.
std::size_t before_first_entry(const std::string& capture) {
  std::string read;                  // the capture as the reader has it
  std::vector<std::size_t> raw_end;  // where each byte of it ends in CAPTURE
  for (std::size_t i = 0; i < capture.size(); ++i) {
    if (capture[i] == '\r') continue;
    read.push_back(capture[i]);
    raw_end.push_back(i + 1);
  }
  std::size_t at = 0;
  while (at < read.size()) {
    const std::size_t end = std::min(read.find('\n', at), read.size() - 1) + 1;
    const std::string_view line = std::string_view(read).substr(at, end - at);
    if (is_listing_line(line.substr(0, kClassificationView), kNameWindow)) {
      return raw_end[end - 1];
    }
    at = end;
  }
  return capture.size();
}

std::string repeat(const std::string& unit, std::size_t count) {
  std::string all;
  all.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) all += unit;
  return all;
}

TEST(HostileInput, LineOfMegabytesIsConvertedPieceByPiece) {
  // A line of 4 MB made of 999-character pieces that each look like an
  // entry: every piece is converted as a line of its own.
  std::string piece = "BIG.ZIP  1234  01-01-93  ";
  while (piece.size() < kRawLineLength) piece += "word ";
  piece.resize(kRawLineLength - 1);
  piece += "z";
  const std::size_t count = 4200;
  const convert_result one = convert(piece);
  ASSERT_EQ(one.console, "BIG.ZIP\n");

  const auto [all, read_before_first] = convert_counting(repeat(piece, count));
  EXPECT_EQ(all.listing, repeat(one.listing, count));
  EXPECT_EQ(all.console, repeat(one.console, count));
  // The first entry came out long before the line ended.
  EXPECT_LE(read_before_first, kReaderHolds);
}

TEST(HostileInput, EndlessContinuationStopsGrowingTheDescription) {
  const std::string head = "CONT.ZIP  1  01-01-93  start\r\n";
  const std::string line = "   | more of the same text\r\n";
  const std::string tail = "LAST.ZIP  2  01-01-93  end\r\n";
  // 300 lines already fill the description; 100,000 lines change nothing.
  const convert_result enough = convert(head + repeat(line, 300) + tail);
  const convert_result endless =
      convert_counting(head + repeat(line, 100000) + tail).first;
  EXPECT_EQ(endless.listing, enough.listing);
  EXPECT_EQ(endless.console, "CONT.ZIP\nLAST.ZIP\n");
  EXPECT_EQ(listing_fault(endless), "");
  // Fewer lines give a shorter description, so the equality above shows
  // the cap at work rather than lines being ignored.
  EXPECT_NE(convert(head + repeat(line, 3) + tail).listing, enough.listing);
}

TEST(HostileInput, RandomMegabytesGiveAWellFormedListing) {
  // The engine's own output, which the standard fixes, rather than a
  // distribution, which each library implements its own way: the bytes
  // are the same with every compiler.
  std::mt19937 random(20240601);
  const auto byte = [&random] { return static_cast<int>(random() & 0xff); };
  // Random bytes, and random bytes with many line ends and blanks, which
  // make entries and continuation lines far more likely.  Ctrl-Z is left
  // out: it would end the capture within the first few hundred bytes.
  for (const bool lines : {false, true}) {
    SCOPED_TRACE(lines ? "with lines" : "raw");
    std::string capture(4 << 20, '\0');
    for (char& c : capture) {
      const int b = byte();
      c = static_cast<char>(lines && b < 40 ? " \n"[b & 1] : b == 26 ? 27 : b);
    }
    const auto [result, read_before_first] = convert_counting(capture);
    EXPECT_EQ(listing_fault(result), "");
    EXPECT_FALSE(result.console.empty());
    // The first name comes out once the block after the first entry's is
    // taken (its continuation lines, if any, may reach into it): not at
    // the end of the capture.
    EXPECT_LE(read_before_first,
              before_first_entry(capture) + 2 * kReaderHolds);
    EXPECT_LT(read_before_first, capture.size() / 2);
  }
}

// Captures read as the screen showed them, shaped to make a replay grow
// without end or start over at every byte.
TEST(HostileInput, ScreenReplayStaysNarrowAndLinear) {
  settings screen;
  screen.screen = true;
  const std::string entry = "A.ZIP  1  2  x\r\n";
  struct {
    const char* label;
    std::string line;
  } cases[] = {
      {"moves far to the right", repeat("\x1b[99999999C", 400000) + "y"},
      {"a CR before every byte", repeat("\rZ", 2 << 20)},
      {"a sequence that never ends", "\x1b[" + repeat("1;", 2 << 20)},
      {"erasing back to the start from the row's end",
       repeat("\x1b[4096G\x1b[1K", 400000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const convert_result result =
        convert(entry + c.line + "\r\n" + entry, screen);
    EXPECT_EQ(result.console, "A.ZIP\nA.ZIP\n");
    EXPECT_EQ(listing_fault(result), "");
  }
}

// The peak resident memory of this process, in KiB, or 0 where the
// system does not tell.
long peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

TEST(HostileInput, ScreenReplayOfALongLineKeepsMemoryBounded) {
  // A 48 MB line of cursor moves, writing and erasing, made as it is
  // read: the replay holds one row, whatever the length of the line.
  const long before = peak_kib();
  testing::scripted_source source("\x1b[999CAB\b\x1b[K\x1b[5D");
  source.repeating().ending_after(48 << 20);
  string_sink listing;
  string_sink console;
  settings screen;
  screen.screen = true;
  conversion run(source, listing, console, screen);
  run.run();
  EXPECT_EQ(source.handed_out, std::size_t{48} << 20);
  EXPECT_EQ(listing.text, "");
  if (before == 0) GTEST_SKIP() << "no peak memory figure on this system";
  EXPECT_LT(peak_kib() - before, 8 * 1024);
}

}  // namespace
}  // namespace listprep
