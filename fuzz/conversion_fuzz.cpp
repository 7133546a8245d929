// Drives the conversion over arbitrary bytes and checks the properties
// every listing must have, whatever the capture held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "capture_reader.h"
#include "conversion.h"
#include "listing_output.h"

namespace {

using listprep::convert_result;

// Reports a broken property and aborts, so that the fuzzer keeps the input.
[[noreturn]] void fail(const char* what, std::size_t where) {
  std::fprintf(stderr, "listing property broken: %s (at byte %zu)\n", what,
               where);
  std::abort();
}

// A capture in memory that hands out its bytes in small pieces of varying
// size, so that every line end falls somewhere inside a read.
class trickle_source final : public listprep::byte_source {
 public:
  explicit trickle_source(std::string_view bytes) : bytes_(bytes) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    step_ = step_ % 97 + 13;
    const std::size_t n = std::min({size, bytes_.size(), step_});
    bytes_.copy(buffer, n);
    bytes_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t step_ = 0;
};

convert_result convert_in_pieces(std::string_view capture) {
  trickle_source source(capture);
  listprep::string_sink listing;
  listprep::string_sink console;
  listprep::conversion run(source, listing, console);
  run.run();
  if (run.input_stream.failed() || run.output_stream.failed()) {
    fail("in-memory conversion reported a failure", 0);
  }
  return {std::move(listing.text), std::move(console.text)};
}

// Every line ends with CR LF, holds no other CR or LF and is at most 78
// characters long; the lines that start with a non-blank are the entries,
// one for each name echoed on the console.
void check_listing(const convert_result& result) {
  const std::string& listing = result.listing;
  std::size_t entries = 0;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t lf = listing.find('\n', start);
    if (lf == std::string::npos) fail("last line has no LF", start);
    if (lf == start || listing[lf - 1] != '\r') fail("LF without CR", lf);
    const std::string_view line(listing.data() + start, lf - 1 - start);
    if (line.find('\r') != std::string_view::npos) fail("stray CR", start);
    if (line.size() > 78) fail("line longer than 78 characters", start);
    if (!line.empty() && line.front() != ' ') ++entries;
    start = lf + 1;
  }
  std::size_t names = 0;
  for (const char c : result.console) names += c == '\n' ? 1 : 0;
  if (!result.console.empty() && result.console.back() != '\n') {
    fail("console text does not end with a newline", result.console.size());
  }
  if (entries != names) fail("entry lines and echoed names differ", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view capture(reinterpret_cast<const char*>(data), size);
  const convert_result first = listprep::convert(capture);
  check_listing(first);
  const convert_result second = listprep::convert(capture);
  if (second.listing != first.listing || second.console != first.console) {
    fail("the same capture gave a different result", 0);
  }
  // How the bytes arrive must not matter.
  const convert_result pieces = convert_in_pieces(capture);
  if (pieces.listing != first.listing || pieces.console != first.console) {
    fail("reading in small pieces gave a different result", 0);
  }
  return 0;
}
