/*
 * Converts one capture at a time and sums up how it went. The member convert picks a path by the
 * configured layout; each path builds a run object for that capture alone, names its source, runs
 * it to the end and only then reads its results. The runs share output_, which lasts as long as
 * the engine and so carries its state from one capture to the next.
 */
#include "engine/engine.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/auto_conversion.h"
#ifdef LISTPREP_THREADS
#include "engine/auto_threads.h"
#include "engine/chunked_conversion.h"
#endif

namespace listprep {

engine::engine(const settings& config, byte_sink& output, byte_sink& echo,
               unsigned threads, bool layout_hint)
    : config_(config),
      output_(output, config),
      echo_(echo),
      threads_(threads),
      layout_hint_(layout_hint) {}

namespace {

// What every kind of run comes to.
template <typename Run>
capture_outcome outcome_of(const Run& run) {
  // Fields not set here keep their defaults until the calling path fills in those its run knows.
  capture_outcome outcome;
  outcome.write_failed = run.write_failed();
  outcome.read_failed = run.read_failed();
  outcome.entries = run.entries();
  outcome.saw_screen_codes = run.saw_screen_codes();
  return outcome;
}

}  // namespace

capture_outcome engine::convert(const capture_input& capture) {
  return config_.layout == layout_kind::automatic ? convert_inferred(capture)
                                                  : convert_default(capture);
}

capture_outcome engine::convert_inferred(const capture_input& capture) {
  auto_conversion run(capture.stream, output_, echo_, config_);
  run.observe(capture.lines, capture.entries);
  run.name_source(capture.name);
#ifdef LISTPREP_THREADS
  const bool watched = capture.lines != nullptr || capture.entries != nullptr;
  // The calling thread counts as one, so threads_ of 3 asks for at most 2 workers. Testing for
  // more than 1 also keeps the unsigned subtraction from wrapping at 0.
  run_on_threads(
      run, threads_ > 1 && !watched ? std::min(threads_ - 1, kAutoWorkers) : 0);
#else
  run.run();
#endif
  capture_outcome outcome = outcome_of(run);
  outcome.found_entries = run.found_entries();
  for (std::size_t f = 0; f < inferred::kFamilies; ++f) {
    if (run.family_entries()[f] > 0) {
      outcome.families.emplace_back(inferred::kFamilyRows[f].name,
                                    run.family_entries()[f]);
    }
  }
  // Undecided lines beside found entries do not count.
  outcome.undecided = run.found_entries() == 0 && run.undecided_lines() > 0;
  return outcome;
}

capture_outcome engine::convert_default(const capture_input& capture) {
#ifdef LISTPREP_THREADS
  const bool watched = capture.lines != nullptr || capture.entries != nullptr;
  // One thread is enough here, while the inferred path asks for workers only from two up.
  if (capture.positions != nullptr && threads_ > 0 && !watched) {
    chunked_conversion run(*capture.positions, capture.size, output_, echo_,
                           config_);
    run.name_source(capture.name);
    run.run();
    capture_outcome outcome = outcome_of(run);
    outcome.read_error = run.read_error();
    outcome.other_layout = !outcome.read_failed && other_layout(capture);
    return outcome;
  }
#endif
  conversion run(capture.stream, output_, echo_, config_);
  run.observe(capture.lines, capture.entries);
  run.name_source(capture.name);
  run.run();
  capture_outcome outcome = outcome_of(run);
  // Must follow run.run(): capture.start has the first bytes only once the stream has been read.
  outcome.other_layout = !outcome.read_failed && other_layout(capture);
  return outcome;
}

bool engine::other_layout(const capture_input& capture) const {
  if (!layout_hint_) return false;
  if (capture.positions != nullptr) {
    std::string start(kLayoutProbe, '\0');
    int error = 0;
    const std::ptrdiff_t n =
        capture.positions->read_at(start.data(), start.size(), 0, error);
    if (n <= 0) return false;
    // Without this, a capture shorter than kLayoutProbe would be judged with trailing zero bytes.
    start.resize(static_cast<std::size_t>(n));
    return plainly_other_layout(start);
  }
  return capture.start && plainly_other_layout(capture.start());
}

convert_result convert(std::string_view capture) {
  return convert(capture, settings());
}

convert_result convert(std::string_view capture, const settings& config) {
  memory_source source(capture);
  string_sink output;
  string_sink console;
  // With 0 threads and no hint, the conversion stays on the calling thread and other_layout
  // returns false at once.
  engine run(config, output, console, 0, false);
  const capture_outcome outcome = run.convert(capture_input(source));
  return {std::move(output.text), std::move(console.text), outcome.entries,
          outcome.saw_screen_codes};
}

}  // namespace listprep
