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
#include "conversion/conversion.h"
#include "recognition/listing_line.h"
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
    benchmark::DoNotOptimize(is_listing_line(line, 8));
    bytes += line.size();
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_IsListingLine);

void BM_SplitEntry(benchmark::State& state) {
  // Entry lines only, so each split ends at the next entry.
  std::string entries;
  std::size_t count = 0;
  for (const std::string& line : capture_lines(realistic_capture())) {
    if (is_listing_line(std::string_view(line).substr(0, kClassificationView),
                        8)) {
      entries += line;
      if (++count == 4096) break;
    }
  }
  scripted_source source(entries);
  source.repeating();
  scripted_sink listing, console;
  forget_all(listing);
  forget_all(console);
  conversion run(source, listing, console);
  std::size_t bytes = 0;
  for (auto _ : state) {
    run.input_stream.read_line(run.raw_line, kRawLineLength);
    bytes += run.raw_line.size();
    run.split_entry();
    benchmark::DoNotOptimize(run.current_entry.description.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_SplitEntry);

// An entry followed by state.range(0) bytes of continuation lines; the
// description stops growing at its capacity, the reading does not.
void BM_GatherContinuation(benchmark::State& state) {
  const std::string following =
      continuation_lines(static_cast<std::size_t>(state.range(0)));
  scripted_source source("A.ZIP  1234  01-01-93  Start of the text\r\n" +
                         following);
  source.repeating();
  scripted_sink listing, console;
  forget_all(listing);
  forget_all(console);
  conversion run(source, listing, console);
  for (auto _ : state) {
    run.input_stream.read_line(run.raw_line, kRawLineLength);
    run.split_entry();
    benchmark::DoNotOptimize(run.current_entry.description.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(following.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GatherContinuation)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Complexity(benchmark::oN);

// Writes an entry whose description is state.range(0) characters long.
void BM_WriteEntry(benchmark::State& state) {
  std::string description;
  while (description.size() < static_cast<std::size_t>(state.range(0))) {
    description += "words of a long description ";
  }
  description.resize(static_cast<std::size_t>(state.range(0)));
  scripted_source source(" ");
  source.repeating();
  scripted_sink listing, console;
  forget_all(listing);
  forget_all(console);
  conversion run(source, listing, console);
  for (auto _ : state) {
    run.current_entry.name = "UTILS12.EXE";
    run.current_entry.size = " 202574";
    run.current_entry.date = "02-01-93";
    run.current_entry.description = description;
    run.write_entry();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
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
