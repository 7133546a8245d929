// The reader against a plain model of the DOS text conventions: pieces cut
// like fgets from the capture with every carriage return removed and
// everything from the first Ctrl-Z on dropped, whatever the read sizes.
#include "capture_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace listprep {
namespace {

using namespace std::string_literals;

// Hands out the capture in reads of at most CHUNK bytes.
class chunked_source final : public byte_source {
 public:
  chunked_source(std::string bytes, std::size_t chunk)
      : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, bytes_.size() - at_});
    bytes_.copy(buffer, n, at_);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

// Each piece, and before it what peek said, from the model.
std::vector<std::string> expected_pieces(const std::string& capture,
                                         std::size_t max_length) {
  std::string clean;
  for (char c : capture) {
    if (c == '\x1a') break;
    if (c != '\r') clean += c;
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

std::vector<std::string> read_pieces(const std::string& capture,
                                     std::size_t max_length,
                                     std::size_t chunk) {
  chunked_source source(capture, chunk);
  capture_reader reader(source);
  std::vector<std::string> pieces;
  for (;;) {
    const int next = reader.peek();
    std::string_view line;
    if (!reader.read_line(line, max_length)) {
      EXPECT_EQ(next, -1);
      break;
    }
    pieces.push_back(std::to_string(next) + ":" + std::string(line));
  }
  return pieces;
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
      for (const std::size_t chunk :
           {std::size_t{1}, std::size_t{3}, std::size_t{4096},
            std::size_t{1} << 20}) {
        SCOPED_TRACE(capture.substr(0, 20) + " max " +
                     std::to_string(max_length) + " chunk " +
                     std::to_string(chunk));
        EXPECT_EQ(read_pieces(capture, max_length, chunk),
                  expected_pieces(capture, max_length));
      }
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
    EXPECT_EQ(read_pieces(capture, max_length, std::size_t{1} << 20),
              expected_pieces(capture, max_length));
    EXPECT_EQ(read_pieces(capture, max_length, 4093),
              expected_pieces(capture, max_length));
  }
}

}  // namespace
}  // namespace listprep
