// Micro-benchmarks of the hot paths of the conversion: the listing-line
// test, entry splitting, description gathering, the writer and the whole
// in-memory conversion.  The ones with a size argument report how their
// time grows with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "capture_generator.h"
#include "engine/conversion.h"
#include "layouts/default/listing_line.h"
#include "support/scripted_sink.h"
#include "support/scripted_source.h"

namespace listprep {
namespace {

using bench::capture_kind;
using bench::generate_capture;

using testing::scripted_sink;
using testing::scripted_source;

// Makes SINK accept and forget everything, each write still seen by the
// optimizer.
void forget_all(scripted_sink& sink) {
  sink.forgetting().on_write(
      [](std::string_view bytes) { benchmark::DoNotOptimize(bytes.data()); });
}

const std::string& realistic_capture() {
  static const std::string capture =
      generate_capture(capture_kind::realistic, 8 << 20, 7);
  return capture;
}

// The capture's lines as the conversion sees them: carriage returns
// dropped, newline kept.
std::vector<std::string> capture_lines(std::string_view capture) {
  std::vector<std::string> lines(1);
  for (char c : capture) {
    if (c == '\r') continue;
    lines.back().push_back(c);
    if (c == '\n') lines.emplace_back();
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// Continuation lines behind bars, about LENGTH bytes in all.
std::string continuation_lines(std::size_t length) {
  std::string lines;
  for (std::size_t i = 0; lines.size() < length; ++i) {
    lines.append(31, ' ');
    lines.append("| more words of text, number ");
    lines.append(std::to_string(i));
    lines.append(" of the long description\r\n");
  }
  return lines;
}

void BM_IsListingLine(benchmark::State& state) {
  std::vector<std::string> lines = capture_lines(realistic_capture());
  for (std::string& line : lines)
    line.resize(std::min(line.size(), kClassificationView));
  std::size_t i = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& line = lines[i];
    benchmark::DoNotOptimize(is_listing_line(line, kNameWindow));
    bytes += line.size();
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_IsListingLine);

// Converts CAPTURE over and over: the time of its bytes, first line to
// last, each pass.
void convert_each_pass(benchmark::State& state, const std::string& capture) {
  for (auto _ : state) {
    memory_source source(capture);
    scripted_sink listing, console;
    forget_all(listing);
    forget_all(console);
    conversion run(source, listing, console);
    run.run();
    benchmark::DoNotOptimize(run.entries());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(capture.size()));
}

// Entry lines only, so every line is tested, split and written.
void BM_EntryLines(benchmark::State& state) {
  std::string entries;
  std::size_t count = 0;
  for (const std::string& line : capture_lines(realistic_capture())) {
    if (is_listing_line(std::string_view(line).substr(0, kClassificationView),
                        kNameWindow)) {
      entries += line;
      if (++count == 4096) break;
    }
  }
  convert_each_pass(state, entries);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(count));
}
BENCHMARK(BM_EntryLines);

// An entry followed by state.range(0) bytes of continuation lines; the
// description stops growing at its capacity, the reading does not.
void BM_GatherContinuation(benchmark::State& state) {
  const std::string capture =
      "A.ZIP  1234  01-01-93  Start of the text\r\n" +
      continuation_lines(static_cast<std::size_t>(state.range(0)));
  convert_each_pass(state, capture);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GatherContinuation)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Complexity(benchmark::oN);

// Writes an entry whose description is about state.range(0) characters
// long, gathered from one continuation line of up to 199 characters after
// another.
void BM_WriteEntry(benchmark::State& state) {
  std::string capture = "UTILS12.EXE  202574  02-01-93  Start\r\n";
  std::size_t description = 0;
  while (description < static_cast<std::size_t>(state.range(0))) {
    const std::string words(" words of a long description words of a long");
    capture += std::string(31, ' ') + "|" + words + "\r\n";
    description += words.size();
  }
  convert_each_pass(state, capture);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteEntry)
    ->Arg(40)
    ->Arg(300)
    ->Arg(1200)
    ->Arg(4999)
    ->Complexity(benchmark::oN);

void BM_ListingWriter(benchmark::State& state) {
  const convert_result converted = convert(realistic_capture());
  const std::vector<std::string> lines = capture_lines(converted.listing);
  std::vector<std::string_view> bodies;
  for (const std::string& line : lines) {
    bodies.push_back(std::string_view(line).substr(0, line.size() - 2));
  }
  scripted_sink sink;
  forget_all(sink);
  listing_writer writer(sink);
  std::size_t i = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    writer.write_line(bodies[i]);
    bytes += bodies[i].size() + 2;
    if (++i == bodies.size()) i = 0;
  }
  writer.flush();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ListingWriter);

void convert_benchmark(benchmark::State& state, const std::string& capture) {
  for (auto _ : state) {
    const convert_result result = convert(capture);
    benchmark::DoNotOptimize(result.listing.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(capture.size()));
}

void BM_ConvertRealistic(benchmark::State& state) {
  convert_benchmark(state, realistic_capture());
}
BENCHMARK(BM_ConvertRealistic)->Unit(benchmark::kMillisecond);

void BM_ConvertLongDescriptions(benchmark::State& state) {
  static const std::string capture =
      generate_capture(capture_kind::long_descriptions, 8 << 20, 7);
  convert_benchmark(state, capture);
}
BENCHMARK(BM_ConvertLongDescriptions)->Unit(benchmark::kMillisecond);

// One line of state.range(0) bytes.
void BM_ConvertLongLine(benchmark::State& state) {
  const std::string capture = generate_capture(
      capture_kind::long_line, static_cast<std::uint64_t>(state.range(0)), 7);
  convert_benchmark(state, capture);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConvertLongLine)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace listprep

BENCHMARK_MAIN();
