// The reader against a plain model of the DOS text conventions: pieces cut
// like fgets from the capture with every carriage return removed and
// everything from the first Ctrl-Z on dropped, whatever the read sizes.
#include "io/capture_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "io/line_ends.h"
#include "support/scripted_source.h"

namespace listprep {

namespace {

using namespace std::string_literals;

constexpr std::size_t kBlock = capture_reader::kBlockSize;
constexpr std::size_t kPiece = capture_reader::kMaxPiece;

// Read sizes: one read for everything, and every size from 1 to 7 in turn.
const std::vector<std::size_t> kWhole = {std::size_t{1} << 20};
const std::vector<std::size_t> kOneToSeven = {1, 2, 3, 4, 5, 6, 7};

// Each piece, and before it what peek said, from the model.
std::vector<std::string> expected_pieces(const std::string& capture,
                                         std::size_t max_length) {
  const std::string text = capture.substr(0, capture.find('\x1a'));
  // A capture whose first 64 KiB hold a CR and no LF ends its lines with
  // CR, or with CR LF; any other capture drops every CR.
  const std::string probe = text.substr(0, 64 * 1024);
  const bool cr_ends_lines = probe.find('\r') != std::string::npos &&
                             probe.find('\n') == std::string::npos;
  std::string clean;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      if (!(cr_ends_lines && text[i] == '\n' && i > 0 && text[i - 1] == '\r')) {
        clean += text[i];
      }
    } else if (cr_ends_lines) {
      clean += '\n';
    }
  }
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < clean.size();) {
    std::size_t length = std::min(max_length, clean.size() - at);
    const std::size_t nl = clean.find('\n', at);
    if (nl != std::string::npos && nl - at < length) length = nl - at + 1;
    pieces.push_back(std::to_string(static_cast<unsigned char>(clean[at])) +
                     ":" + clean.substr(at, length));
    at += length;
  }
  return pieces;
}

struct read_result {
  std::vector<std::string> pieces;
  bool failed = false;
};

// Reads SOURCE to its end.
read_result read_all(byte_source& source, std::size_t max_length) {
  capture_reader reader(source);
  read_result result;
  for (;;) {
    const int next = reader.peek();
    std::string_view line;
    if (!reader.read_line(line, max_length)) {
      EXPECT_EQ(next, -1);
      break;
    }
    result.pieces.push_back(std::to_string(next) + ":" + std::string(line));
  }
  result.failed = reader.failed();
  return result;
}

std::string describe(const std::vector<std::size_t>& sizes) {
  std::string text = "reads of";
  for (const std::size_t size : sizes) text += " " + std::to_string(size);
  return text;
}

// Reads CAPTURE with each pattern of read sizes and checks every piece
// against the model, and that the source was not read after its end.
void expect_model(const std::string& capture, std::size_t max_length,
                  std::initializer_list<std::vector<std::size_t>> patterns = {
                      kWhole, kOneToSeven}) {
  const std::vector<std::string> expected =
      expected_pieces(capture, max_length);
  for (const auto& sizes : patterns) {
    SCOPED_TRACE(describe(sizes));
    testing::scripted_source source(capture);
    source.in_pieces(sizes);
    const read_result got = read_all(source, max_length);
    EXPECT_EQ(got.pieces, expected);
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(source.late_reads, 0u);
  }
}

// Exactly N bytes of lines of assorted lengths, without carriage returns,
// so that offsets in the capture are offsets in the reader's blocks.
std::string lines_of(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; text.size() < n; ++i) {
    text += std::string((i * 37) % 81, static_cast<char>('a' + i % 26));
    text += '\n';
  }
  text.resize(n);
  return text;
}

// The lines the windows and cuts step through (line_ends) are the lines
// the reader gives, in captures of either kind of line end, with CRs and
// LFs in every order.
TEST(CaptureReader, LineEndsStepThroughTheReadersLines) {
  std::mt19937 random(11);
  const std::string alphabet = "ab \r\n\r\n";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (const bool cr_ends_lines : {false, true}) {
    const line_ends ends(cr_ends_lines);
    for (int round = 0; round < 2000; ++round) {
      std::string capture;
      const std::size_t length = static_cast<std::size_t>(round % 40);
      for (std::size_t i = 0; i < length; ++i)
        capture += alphabet[pick(random)];
      SCOPED_TRACE(::testing::Message() << "cr " << cr_ends_lines << " capture "
                                        << ::testing::PrintToString(capture));
      std::vector<std::string> stepped;
      for (std::size_t at = 0; at < capture.size();) {
        std::size_t end = ends.end_of_line(capture, at);
        if (end == std::string::npos) end = capture.size();
        std::string line = capture.substr(at, end - at);
        std::erase(line, '\r');
        // A last line of CRs alone, with no line end after it, holds no
        // byte for the reader to give.
        if (line.empty() && end == capture.size()) break;
        stepped.push_back(line);
        at = end < capture.size() ? ends.next_line(capture, end) : end;
      }
      memory_source source(capture);
      capture_reader reader(source);
      reader.assume_line_ends(cr_ends_lines);
      std::vector<std::string> read;
      std::string_view piece;
      bool line_open = false;
      std::size_t ended = 0;  // lines the reader gave with their line end
      while (reader.read_line(piece, kPiece)) {
        if (!line_open) read.emplace_back();
        read.back().append(piece);
        line_open = piece.back() != '\n';
        if (!line_open) {
          read.back().pop_back();
          ++ended;
        }
      }
      EXPECT_EQ(stepped, read);
      // The line ends counted in two pieces, cut anywhere (inside a CR LF
      // too), are the lines the reader ended.
      const std::size_t cut = static_cast<std::size_t>(round) % (length + 1);
      const std::string_view first = std::string_view(capture).substr(0, cut);
      const std::string_view rest = std::string_view(capture).substr(cut);
      EXPECT_EQ(
          ends.count_ends(first, false) +
              ends.count_ends(rest, !first.empty() && first.back() == '\r'),
          ended);
      if (HasFailure()) return;
    }
  }
}

TEST(CaptureReader, TerminalCodesAreSeenAcrossReads) {
  // A read may end right after a CR or an ESC: what follows in the next
  // read decides whether it was a terminal code.
  const struct {
    std::string capture;
    std::size_t split;  // bytes in the first read
    bool codes;
  } cases[] = {
      {"Wait\rA.ZIP  1  2  x\n", 5, true},   // a bare CR overprints
      {"A.ZIP  1  2  x\r\nB\n", 15, false},  // CR LF ends a line
      {"A\x1b[1mB\n", 2, true},              // ESC [ opens a sequence
      {"A\x1b"
       "B\n",
       2, false},  // ESC alone is no colour code
      {"A\bB\n", 1, true},
      {"A.ZIP  1  2  x\n", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.capture));
    for (const std::size_t split : {c.split, c.capture.size()}) {
      testing::scripted_source source(c.capture);
      source.in_pieces({split, std::size_t{1} << 20});
      capture_reader reader(source);
      std::string_view line;
      while (reader.read_line(line, 999)) {
      }
      EXPECT_EQ(reader.saw_screen_codes(), c.codes) << "first read " << split;
    }
  }
}

TEST(CaptureReader, DropsCarriageReturnsWhereverTheyStand) {
  const std::string long_line(997, 'x');
  const std::string captures[] = {
      "A\r\nB\r\n",
      "A\rB\r\n\r\n",
      "\r\r\n\r\nA\r\r\r\nB",  // runs of carriage returns
      "A\r",                   // one at the very end
      "\r",
      "A\r\nB\rC\r\nD\r\n",  // one stray among CR LF line ends
      "A\r\n\x1a"
      "B\r\n",  // Ctrl-Z ends the capture
      "A\r\x1a\nB",
      // No LF in the first 64 KiB: CR, or CR LF, ends a line.
      "A\rB\rC",
      "A\rB\r\nC\r\r",
      "A\r" + std::string(70000, 'x') + "\r\nB\nC\r",
      // Lines about the longest piece: the CR LF falls inside it, across
      // its end and past it.
      long_line + "\r\n" + long_line + "x\r\n" + long_line + "xx\r\n" +
          long_line + "xxx\r\n",
      long_line + "x\rx\r\nA\r\n",
      std::string(3000, '\r') + "A\r\n" + std::string(300000, '\r') + "B",
  };
  for (const std::string& capture : captures) {
    for (const std::size_t max_length :
         {std::size_t{1}, std::size_t{2}, std::size_t{199}, std::size_t{999}}) {
      SCOPED_TRACE(capture.substr(0, 20) + " max " +
                   std::to_string(max_length));
      expect_model(capture, max_length, {{1}, {3}, {4096}, kWhole});
    }
  }
}

TEST(CaptureReader, CrLfCapturesOfManyBlocks) {
  // Lines of every length from 0 to 1100 with CR LF ends, some with a
  // stray carriage return, so that line ends fall on every block offset.
  std::string capture;
  for (std::size_t n = 0; n <= 1100; ++n) {
    capture += std::string(n, static_cast<char>('a' + n % 26));
    if (n % 97 == 0) capture += "\rs";
    capture += "\r\n";
  }
  for (const std::size_t max_length : {std::size_t{199}, std::size_t{999}}) {
    SCOPED_TRACE(max_length);
    expect_model(capture, max_length, {kWhole, {4093}});
  }
}

TEST(CaptureReader, LinesAcrossBlockEnds) {
  // A line about the longest piece starts a little before, at and after
  // the end of the first block (and once near the end of the second), so
  // that it, its CR LF or the piece asked for straddles the two.
  for (const std::size_t start :
       {kBlock - kPiece - 1, kBlock - kPiece, kBlock - kPiece + 1, kBlock - 2,
        kBlock - 1, kBlock, kBlock + 1, 2 * kBlock - kPiece / 2}) {
    for (const std::size_t length :
         {kPiece - 1, kPiece, kPiece + 1, 2 * kPiece + 1}) {
      const std::string capture = lines_of(start) + std::string(length, 'L') +
                                  "\r\n" + lines_of(3 * kPiece);
      for (const std::size_t max_length : {std::size_t{999}, kPiece}) {
        SCOPED_TRACE("start " + std::to_string(start) + " length " +
                     std::to_string(length) + " max " +
                     std::to_string(max_length));
        expect_model(capture, max_length);
      }
    }
  }
}

TEST(CaptureReader, CarriageReturnRunsAtBlockEnds) {
  // A run of R carriage returns K bytes before the end of the first block
  // and before the end of the second, as the blocks hold the capture once
  // the carriage returns are gone.
  for (const std::size_t before : {0u, 1u, 2u, 3u, 5u}) {
    for (const std::size_t run : {1u, 2u, 3u, 6u}) {
      const std::string crs(run, '\r');
      const std::string capture = lines_of(kBlock - before) + crs + "\n" +
                                  lines_of(kBlock - 1) + crs + "\nEND" + crs;
      SCOPED_TRACE("before " + std::to_string(before) + " run " +
                   std::to_string(run));
      expect_model(capture, 999);
    }
  }
}

TEST(CaptureReader, ReadErrorEndsTheInputAfterTheBytesBeforeIt) {
  for (const std::size_t good :
       {std::size_t{0}, std::size_t{5}, kBlock - 1, kBlock, 3 * kBlock + 100}) {
    for (const auto& sizes : {kWhole, kOneToSeven}) {
      SCOPED_TRACE("good " + std::to_string(good) + " " + describe(sizes));
      const std::string capture = lines_of(good);
      testing::scripted_source source(capture);
      source.in_pieces(sizes).failing_after(capture.size());
      const read_result got = read_all(source, 999);
      EXPECT_EQ(got.pieces, expected_pieces(capture, 999));
      EXPECT_TRUE(got.failed);
      EXPECT_EQ(source.late_reads, 0u);
    }
  }
}

TEST(CaptureReader, SourceIsNotReadPastTheReadHoldingCtrlZ) {
  // Blocks of capture follow the Ctrl-Z; the source counts any read after
  // the one that handed it out.
  for (const std::size_t at : {std::size_t{0}, std::size_t{1000}, kBlock - 1,
                               kBlock, 2 * kBlock + 5}) {
    SCOPED_TRACE("Ctrl-Z at " + std::to_string(at));
    expect_model(lines_of(at) + "\x1a" + lines_of(3 * kBlock), 999);
  }
}

TEST(CaptureReader, StopEndsReadingOfAnEndlessCapture) {
  // Reading stops although the capture never ends: after stop() the source
  // is not read again and only the bytes already taken remain.
  testing::scripted_source source("ENDLESS.ZIP  1  2  more\n");
  source.in_pieces({4096}).repeating();
  capture_reader reader(source);
  std::string_view line;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader.read_line(line, 999));
  reader.stop();
  const std::size_t reads = source.reads;
  std::size_t after = 0;
  while (after <= kBlock + kPiece && reader.read_line(line, 999)) {
    after += line.size();
  }
  EXPECT_LE(after, kBlock + kPiece);
  EXPECT_EQ(reader.peek(), -1);
  EXPECT_EQ(source.reads, reads);
}

}  // namespace
}  // namespace listprep
