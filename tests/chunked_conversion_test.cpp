// The conversion in chunks: where captures are cut, and what happens at a
// Ctrl-Z, a read error or a failed write in the middle of a capture.
#include "engine/chunked_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "engine/cut_points.h"
#include "support/same_in_chunks.h"
#include "support/scripted_sink.h"

namespace listprep {
namespace {

constexpr std::size_t npos = std::string_view::npos;

struct cut_case {
  const char* what;
  std::string window;
  std::size_t from;
  bool cr_ends_lines;
  bool starts_line;
  std::size_t cut;
};

TEST(CutPoints, FirstSafeLineStartAtOrAfterFrom) {
  const std::string line_198 = std::string(197, 'x') + "\n";
  const std::string line_199 = std::string(198, 'x') + "\n";
  const cut_case cases[] = {
      {"next line start", "AB\nCD\n", 1, false, true, 3},
      {"a line start at FROM itself", "A\nB\nC\n", 4, false, true, 4},
      {"not before FROM", "A\nB\nC\n", 3, false, true, 4},
      {"an indented line continues", "AB\n  x\nCD\n", 1, false, true, 7},
      {"a tab continues", "AB\n\tx\nCD\n", 1, false, true, 6},
      {"a CR after the line end", "AB\n\rCD\nE", 1, false, true, 7},
      {"an empty line", "AB\n\nCD\n", 1, false, true, 4},
      {"a form feed", "AB\n\fCD\nE", 1, false, true, 7},
      {"a high byte starts a line", "AB\n\xc4x\n", 1, false, true, 3},
      {"nothing after the last line end", "AB\nCD\n", 4, false, true, npos},
      {"no line end", "ABCDEF", 1, false, true, npos},
      {"preceding line of 198 bytes", line_198 + "Z", 1, false, true, 198},
      {"preceding line of 199 bytes", line_199 + "Z\nY", 1, false, true, 201},
      {"CRs count in the preceding line", std::string(196, 'x') + "\r\r\nZ", 1,
       false, true, npos},
      {"a window that starts inside a line", "xx\nAB\nCD\n", 1, false, false,
       6},
      {"CR alone ends lines", "AB\rCD\rE", 1, true, true, 3},
      {"an LF is no cut where CR ends lines", "AB\nCD\rE", 1, true, true, 6},
      {"a CR is no cut where LF ends lines", "AB\rCD\nE", 1, false, true, 6},
      {"an LF after the CR", "AB\r\nCD\rE", 1, true, true, 7},
  };
  for (const cut_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(find_cut(c.window, c.from, c.cr_ends_lines, c.starts_line),
              c.cut);
  }
}

// A listing of COUNT entries, every third with a continuation line, with
// LINE_END after each line.
std::string listing_capture(std::size_t count,
                            std::string_view line_end = "\r\n") {
  std::string capture = "Files in area 1\r\n";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    capture += "FILE" + n + ".ZIP  " + std::to_string(1000 + i * 7) +
               "  01-02-93  Description of file " + n + " Uploaded by: x";
    capture += line_end;
    if (i % 3 == 0) {
      capture += "                               | and its second line ";
      capture += n;
      capture += line_end;
    }
  }
  return capture;
}

void expect_same_in_chunks(const std::string& capture, std::size_t chunk_size,
                           const settings& config = settings()) {
  testing::expect_same_in_chunks(capture, config, {chunk_size});
}

TEST(ChunkedConversion, CtrlZAroundACutEndsTheListingThere) {
  const std::string capture = listing_capture(600);
  const std::size_t chunk_size = 4096;
  // The cuts that end the first and the third chunk.
  const std::size_t first = find_cut(capture, chunk_size, false, true);
  const std::size_t third = find_cut(
      capture, find_cut(capture, first + chunk_size, false, true) + chunk_size,
      false, true);
  ASSERT_NE(third, npos);
  for (const std::size_t cut : {first, third}) {
    // From the last bytes of one chunk to the first bytes of the next, and
    // the middle of the next.
    for (const std::size_t at :
         {cut - 3, cut - 2, cut - 1, cut, cut + 1, cut + 2, cut + 2000}) {
      SCOPED_TRACE(at);
      std::string marked = capture;
      marked[at] = '\x1a';
      expect_same_in_chunks(marked, chunk_size);
    }
  }
}

TEST(ChunkedConversion, WhatTheChunksSayAddsUp) {
  // The line ends are decided by the bytes before the Ctrl-Z: the LF after
  // it does not make the CRs before it part of the lines.
  const std::string cr_then_mark =
      "A.ZIP  1  01-01-93  one\rB.ZIP  2  01-01-93  two\r\x1a\n";
  expect_same_in_chunks(cr_then_mark, 4096);
  EXPECT_EQ(convert_in_chunks(cr_then_mark, settings(), {4096, 1}).entries, 2u);
  // Entries are counted over every chunk, the last one holding none.
  std::string long_tail = listing_capture(20000);
  for (int i = 0; i < 20000; ++i) long_tail += "More (Y/n)?\r\n";
  ASSERT_GT(long_tail.size(), std::size_t{1} << 20);
  const convert_result tail =
      convert_in_chunks(long_tail, settings(), {300'000, 2});
  EXPECT_EQ(tail.entries, 20000u);
  // A terminal code in the first line of a capture of many chunks.
  const std::string coloured = "\x1b[1;33mFiles\r\n" + listing_capture(40000);
  ASSERT_GT(coloured.size(), std::size_t{2} << 20);
  EXPECT_TRUE(
      convert_in_chunks(coloured, settings(), {300'000, 2}).saw_screen_codes);
  EXPECT_TRUE(
      convert_in_chunks(coloured, settings(), {300'000, 1}).saw_screen_codes);
}

TEST(ChunkedConversion, CapturesWithoutASafeCut) {
  // Every line after the first indented; one line of a megabyte; lines
  // too long for a cut before them.
  std::string indented = "ONE.ZIP  100  01-01-93  start\n";
  for (int i = 0; i < 20000; ++i) indented += "  | more of it\n";
  std::string one_line = "LONG.ZIP  1  01-01-93  ";
  one_line.append(1 << 20, 'x');
  std::string long_lines;
  for (int i = 0; i < 3000; ++i) {
    long_lines += "F" + std::to_string(i) + ".ZIP  1  01-01-93  ";
    long_lines.append(200, 'y');
    long_lines += "\r\n";
  }
  for (const std::string* capture : {&indented, &one_line, &long_lines}) {
    expect_same_in_chunks(*capture, 4096);
  }
}

TEST(ChunkedConversion, CarriageReturnsAloneEndTheLines) {
  // The line ends are decided by the capture's start for every chunk.
  expect_same_in_chunks(listing_capture(2000, "\r"), 4096);
  settings screen;
  screen.screen = true;
  expect_same_in_chunks(listing_capture(2000, "\r"), 4096, screen);
}

TEST(ChunkedConversion, ScreenCutsFollowTheReplayedLines) {
  // Lines whose first byte is solid but whose replay starts with a blank,
  // and lines drawn in colour that start with ESC but replay as entries.
  std::string capture;
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    capture += "\x1b[1;33mFILE" + n + ".ZIP  100  01-02-93  Colour entry\r\n";
    capture += "More (Y/n)? \r                               | overprinted " +
               n + "\r\n";
    capture += "X\b   | backspaced " + n + "\r\n";
    capture += "Y\x1b[1D   | moved back " + n + "\r\n";
    capture += "PLAIN" + n + ".ZIP  7  01-02-93  Plain entry\r\n";
    capture += "Z\x1b[2K   | erased " + n + "\r\n";
  }
  settings screen;
  screen.screen = true;
  expect_same_in_chunks(capture, 1, screen);
  expect_same_in_chunks(capture, 4096, screen);
  // The colour lines are cuts: a capture drawn in colour is not one chunk.
  EXPECT_NE(find_cut(capture, 1, false, true, true), npos);
}

// Runs WORK and fails the whole test program at once if it has not ended
// within a few seconds: a conversion that hangs must not wait out the
// test's time limit.
template <typename Work>
void within_seconds(Work work, int seconds = 20) {
  std::atomic<bool> done{false};
  std::thread watchdog([&done, seconds] {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!done) {
      std::fputs("the conversion hangs\n", stderr);
      std::_Exit(1);
    }
  });
  work();
  done = true;
  watchdog.join();
}

// A capture in memory whose bytes from FAIL_AT on cannot be read.
class failing_positions final : public positional_source {
 public:
  failing_positions(std::string_view bytes, std::size_t fail_at)
      : bytes_(bytes), fail_at_(fail_at) {}
  std::ptrdiff_t read_at(char* buffer, std::size_t size, std::uint64_t offset,
                         int& error) override {
    if (offset >= fail_at_) {
      error = EIO;
      return -1;
    }
    const std::size_t n =
        std::min(size, fail_at_ - static_cast<std::size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t fail_at_;
};

TEST(ChunkedConversion, ReadErrorInAMiddleChunkEndsTheListingThere) {
  const std::string capture = listing_capture(3000);
  for (const std::size_t fail_at :
       {capture.size() / 2, capture.size() / 3 + 1, std::size_t{10}}) {
    SCOPED_TRACE(fail_at);
    const convert_result before = convert(capture.substr(0, fail_at));
    for (const unsigned workers : {1u, 3u}) {
      failing_positions source(capture, fail_at);
      string_sink listing;
      string_sink console;
      chunked_conversion run(source, capture.size(), listing, console,
                             settings(), {4096, workers});
      within_seconds([&run] { run.run(); });
      EXPECT_EQ(run.read_error(), EIO);
      EXPECT_FALSE(run.write_failed());
      EXPECT_EQ(listing.text, before.listing);
      EXPECT_EQ(console.text, before.console);
    }
  }
}

TEST(ChunkedConversion, FailedWriteStopsEveryWorker) {
  const std::string capture = listing_capture(20000);
  const convert_result whole = convert(capture);
  for (const std::size_t fail_at : {std::size_t{1}, whole.listing.size() / 2}) {
    SCOPED_TRACE(fail_at);
    memory_positions source(capture);
    testing::scripted_sink listing;
    listing.failing_at_byte(fail_at);
    string_sink console;
    chunked_conversion run(source, capture.size(), listing, console, settings(),
                           {4096, 3});
    within_seconds([&run] { run.run(); });
    EXPECT_TRUE(run.write_failed());
    EXPECT_FALSE(run.read_failed());
    EXPECT_EQ(listing.writes_after_failure, 0u);
    EXPECT_TRUE(whole.listing.starts_with(listing.text));
    EXPECT_TRUE(whole.console.starts_with(console.text));
  }
}

// A capture in memory that notes how far threads other than the one that
// cuts it into chunks have read it.
class watched_positions final : public positional_source {
 public:
  explicit watched_positions(std::string_view bytes) : bytes_(bytes) {}
  std::ptrdiff_t read_at(char* buffer, std::size_t size, std::uint64_t offset,
                         int& error) override {
    const std::ptrdiff_t n = bytes_.read_at(buffer, size, offset, error);
    if (n > 0 && std::this_thread::get_id() != cutting) {
      const std::size_t end =
          static_cast<std::size_t>(offset) + static_cast<std::size_t>(n);
      std::size_t seen = read_to.load();
      while (end > seen && !read_to.compare_exchange_weak(seen, end)) {
      }
    }
    return n;
  }
  std::atomic<std::size_t> read_to{0};
  std::atomic<std::thread::id> cutting;

 private:
  memory_positions bytes_;
};

// A listing whose writes wait until it is let go.
class held_sink final : public byte_sink {
 public:
  bool write(std::string_view bytes) override {
    while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    text.append(bytes);
    return true;
  }
  std::atomic<bool> let_go{false};
  std::string text;
};

TEST(ChunkedConversion, AListingThatFallsBehindHoldsTheConversionBack) {
  // No safe cut anywhere: the whole capture is one chunk, at the head of
  // the order, whose output must not pile up while the listing waits.
  std::string capture;
  for (int i = 0; capture.size() < (16 << 20); ++i) {
    capture += "F" + std::to_string(i) + ".ZIP  1  01-01-93  ";
    capture.append(230, 'x');
    capture += "\r\n";
  }
  watched_positions source(capture);
  held_sink listing;
  string_sink console;
  chunked_conversion run(source, capture.size(), listing, console, settings(),
                         {4096, 2});
  std::thread converting([&run, &source] {
    source.cutting = std::this_thread::get_id();
    run.run();
  });
  // Wait until the reading stands still.
  std::size_t seen = 0;
  for (int quiet = 0; quiet < 20;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t now = source.read_to.load();
    quiet = now == seen ? quiet + 1 : 0;
    seen = now;
  }
  EXPECT_LT(seen, capture.size() / 2);
  listing.let_go = true;
  within_seconds([&converting] { converting.join(); });
  EXPECT_EQ(listing.text, convert(capture).listing);
}

}  // namespace
}  // namespace listprep
