// Drives the conversion over arbitrary bytes and checks the properties
// every listing must have, whatever the capture held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/auto_conversion.h"
#include "engine/chunked_conversion.h"
#include "engine/conversion.h"
#include "io/background_sink.h"
#include "io/capture_reader.h"
#include "io/listing_output.h"
#include "reference/reference_conversion.h"
#include "support/format_properties.h"
#include "support/listing_properties.h"
#include "support/scripted_source.h"

namespace {

using listprep::convert_result;

// Reports a broken property and aborts, so that the fuzzer keeps the input.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "listing property broken: %s\n", what.c_str());
  std::abort();
}

// Converts CAPTURE with the bytes arriving in small pieces.  With THREADS,
// as the command converts a pipe: the listing written behind on a thread
// of its own.
convert_result convert_in_pieces(std::string_view capture,
                                 const listprep::settings& config,
                                 bool threads) {
  // Pieces of varying size, so that every line end falls somewhere inside
  // a read.
  listprep::testing::scripted_source source{std::string(capture)};
  source.in_pieces(
      {13, 26, 39, 52, 65, 78, 91, 104, 20, 33, 46, 59, 72, 85, 98, 14});
  listprep::string_sink listing;
  listprep::string_sink console;
  std::optional<listprep::background_sink> behind;
  if (threads) behind.emplace(listing);
  listprep::byte_sink& out =
      behind ? static_cast<listprep::byte_sink&>(*behind) : listing;
  listprep::conversion run(source, out, console, config);
  run.run();
  if ((behind && !behind->finish()) || run.read_failed() ||
      run.write_failed()) {
    fail("in-memory conversion reported a failure");
  }
  return {std::move(listing.text), std::move(console.text)};
}

// Checks the conversion of CAPTURE with CONFIG; THREADS as above.
void check(std::string_view capture, const listprep::settings& config,
           bool threads) {
  const convert_result first = listprep::convert(capture, config);
  const std::string fault = listprep::listing_fault(first);
  if (!fault.empty()) fail(fault);
  const convert_result second = listprep::convert(capture, config);
  if (second.listing != first.listing || second.console != first.console) {
    fail("the same capture gave a different result");
  }
  // The plain reference conversion must agree byte for byte.
  const listprep::reference::result plain =
      listprep::reference::convert(capture, config.screen);
  if (plain.listing != first.listing || plain.console != first.console) {
    fail("the reference conversion gave a different result");
  }
  // How the bytes arrive, and on which thread, must not matter.
  const convert_result pieces = convert_in_pieces(capture, config, threads);
  if (pieces.listing != first.listing || pieces.console != first.console) {
    fail("reading in small pieces gave a different result");
  }
  // Nor how the capture is cut into chunks: down to a cut at every safe
  // point, on one worker or two.
  const convert_result chunked = listprep::convert_in_chunks(
      capture, config,
      {1 + capture.size() % 61, 1 + static_cast<unsigned>(threads)});
  if (chunked.listing != first.listing || chunked.console != first.console) {
    fail("the conversion in chunks gave a different result");
  }
  // Every other format holds the listing's entries.
  const auto in_format = [capture, &config,
                          &first](listprep::output_format format) {
    listprep::settings formatted = config;
    formatted.format = format;
    const convert_result out = listprep::convert(capture, formatted);
    if (out.console != first.console) fail("a format echoed other names");
    return out.listing;
  };
  const std::string format_fault = listprep::testing::format_fault(
      first, in_format(listprep::output_format::files_bbs),
      in_format(listprep::output_format::csv),
      in_format(listprep::output_format::json));
  if (!format_fault.empty()) fail(format_fault);
}

// The bytes of TEXT but blanks, dots and control bytes.
std::string solid(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > ' ' && c != '.') out.push_back(c);
  }
  return out;
}

// Checks the conversion of CAPTURE with the layout inferred: a well-formed
// listing, the same however the bytes arrive, and names that stand in the
// capture (padded names are joined, a directory's extension gets its dot).
void check_inferred(std::string_view capture) {
  listprep::settings config;
  config.layout = listprep::layout_kind::automatic;
  const convert_result first = listprep::convert(capture, config);
  const std::string fault = listprep::listing_fault(first);
  if (!fault.empty()) fail("with --layout=auto: " + fault);
  listprep::testing::scripted_source source{std::string(capture)};
  source.in_pieces({13, 26, 39, 52, 65, 78, 91, 104, 20, 33, 46, 59, 72});
  listprep::string_sink listing;
  listprep::string_sink console;
  listprep::auto_conversion run(source, listing, console, config);
  run.run();
  if (listing.text != first.listing || console.text != first.console) {
    fail("with --layout=auto, reading in small pieces gave another result");
  }
  const std::string bytes = solid(capture.substr(0, capture.find('\x1a')));
  std::string_view names = first.console;
  while (!names.empty()) {
    const std::size_t end = names.find('\n');
    const std::string name = solid(names.substr(0, end));
    if (bytes.find(name) == std::string::npos) {
      fail("with --layout=auto, a name that is not in the capture: " + name);
    }
    names.remove_prefix(end == std::string_view::npos ? names.size() : end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view capture(reinterpret_cast<const char*>(data), size);
  // As the capture was sent, and as the screen showed it.  Threads cost
  // far more than a small capture's conversion, so a quarter of the
  // conversions take that way.
  listprep::settings config;
  check(capture, config, size % 4 == 1);
  config.screen = true;
  check(capture, config, size % 4 == 3);
  check_inferred(capture);
  return 0;
}
