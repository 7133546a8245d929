// listprep_layouts: what --layout=auto makes of listings, for whoever
// tunes or reports on it.
//
//   listprep_layouts show CAPTURE...   areas, verdicts, entries and roles
//   listprep_layouts table DIR         the accuracy table over DIR's
//                                      <id>.txt and <id>.expected
//   listprep_layouts diff CAPTURE EXPECTED  the hand-read entries read wrong
//   listprep_layouts speed [MB [THREADS [KIND]]]  read_area over a
//                                      generated capture of KIND (as the
//                                      generator names them; realistic when
//                                      not given), in windows of 4096 lines
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "capture_generator.h"
#include "layouts/inferred/auto_layout.h"
#include "support/layout_accuracy.h"
#include "support/scratch_files.h"

namespace {

using namespace listprep;

// The default layout prints as "design", the word the speed report uses for it too. Any verdict
// other than the two tested here prints as "undecided".
const char* verdict_name(layout_verdict v) {
  return v == layout_verdict::default_layout ? "design"
         : v == layout_verdict::other        ? "other"
                                             : "undecided";
}

// Hands the whole capture to one read_area call, then prints the areas, the entries and, when
// asked through the environment, two dumps with a row for each line.
void show(const char* path) {
  const std::string bytes = testing::read_file(path);
  std::string text;
  for (const char c : bytes) {
    // CR LF ends become plain LF before the split. The lines are handed on as views, so text must
    // stay alive and unchanged while they are in use.
    if (c != '\r') text.push_back(c);
  }
  const auto lines = testing::capture_lines(text);
  area_reading reading;
  read_area(lines, reading);
  std::printf("== %s: %zu lines\n", path, lines.size());
  for (const auto& area : reading.areas) {
    std::printf("area at line %zu: %s\n", area.first_line,
                verdict_name(area.verdict));
  }
  for (const auto& e : reading.entries) {
    // An absent optional prints as "-". The strings made by to_string live until the whole printf
    // call ends, which keeps their c_str() pointers valid; one taken out into a pointer beforehand
    // would dangle. The date is not zero-padded: 1 February 1993 prints as 1993-2-1.
    std::printf("%zu-%zu\t%s\t%s (%s)\t%s (%s)\tdl=%s\t%s\t", e.first_line,
                e.last_line, e.name.c_str(), e.size.c_str(),
                e.size_bytes ? std::to_string(*e.size_bytes).c_str() : "-",
                e.date.c_str(),
                e.date_value ? (std::to_string(e.date_value->year) + "-" +
                                std::to_string(e.date_value->month) + "-" +
                                std::to_string(e.date_value->day))
                                   .c_str()
                             : "-",
                e.downloads ? std::to_string(*e.downloads).c_str() : "-",
                e.flags.c_str());
    for (const auto& f : e.fields) {
      // The field's label is printed by its length, so it needs no terminating NUL.
      std::printf("%.*s=%s ", static_cast<int>(f.first.size()), f.first.data(),
                  f.second.c_str());
    }
    std::printf("| %s\n", e.description.c_str());
  }
  // Only the variable's presence counts, so even an empty value turns the dump on.
  if (std::getenv("LISTPREP_SHOW_SKETCHES") != nullptr) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Each sketch packs several numbers into 64 bits: k in bits 0-7, f in 8-15, d in bit 16, n
      // in 32-47 and t in 48-63. For example, 0x0003000500010201 prints as k1 f2 d1 n5 t3.
      const std::uint64_t v = reading.stages.sketches[i];
      std::printf("k%llu f%llu d%llu n%llu t%llu %.*s\n",
                  static_cast<unsigned long long>(v & 0xFF),
                  static_cast<unsigned long long>((v >> 8) & 0xFF),
                  static_cast<unsigned long long>((v >> 16) & 1),
                  static_cast<unsigned long long>((v >> 32) & 0xFFFF),
                  static_cast<unsigned long long>((v >> 48) & 0xFFFF),
                  static_cast<int>(std::min<std::size_t>(lines[i].size(), 70)),
                  lines[i].data());
    }
  }
  if (std::getenv("LISTPREP_SHOW_ROLES") != nullptr) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The role's numeric value picks its letter, so the string must keep the order of the
      // enumerators and grow with them.
      std::printf("%c%-2d %.*s\n", "ecfd"[static_cast<int>(reading.roles[i])],
                  static_cast<int>(reading.reasons[i]),
                  static_cast<int>(std::min<std::size_t>(lines[i].size(), 100)),
                  lines[i].data());
    }
  }
}

// Reads LINES in windows of a few thousand lines, the windows shared out
// over THREADS threads; counts the design areas and the other entries.
void read_windows(const std::vector<std::string_view>& lines, unsigned threads,
                  std::size_t& design, std::size_t& entries) {
  constexpr std::size_t kWindow = 4096;
  // Each worker writes only the slot of its own number, so no lock is needed.
  std::vector<std::size_t> designs(threads), counts(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    // t is captured by value because the loop goes on changing it while the workers run. The rest
    // can be references, since the workers are joined before this function returns.
    workers.emplace_back([&, t] {
      area_reading reading;
      for (std::size_t i = t * kWindow; i < lines.size();
           i += threads * kWindow) {
        // The last window may be short: 10000 lines give windows of 4096, 4096 and 1808.
        const std::size_t n = std::min(kWindow, lines.size() - i);
        read_area(std::span(lines).subspan(i, n), reading);
        counts[t] += reading.entries.size();
        for (const auto& a : reading.areas) {
          designs[t] += a.verdict == layout_verdict::default_layout;
        }
      }
    });
  }
  // The sums below may be read only once every worker has finished.
  for (auto& w : workers) w.join();
  for (unsigned t = 0; t < threads; ++t) {
    design += designs[t];
    entries += counts[t];
  }
}

int speed(std::uint64_t megabytes, unsigned threads, bench::capture_kind kind) {
  const std::string capture = bench::generate_capture(kind, megabytes << 20, 7);
  std::string text;
  for (const char c : capture) {
    if (c != '\r') text.push_back(c);
  }
  // Generating, stripping and splitting are all done before the clocks start, so only the reading
  // is timed.
  const auto lines = testing::capture_lines(text);
  // The best of three runs, the machine being shared.
  std::size_t entries = 0;
  std::size_t design = 0;
  double seconds = 1e9;
  double cpu_seconds = 1e9;
  for (int run = 0; run < 3; ++run) {
    // read_windows adds to these totals, so without the reset the report would count all three
    // runs.
    entries = design = 0;
    const auto start = std::chrono::steady_clock::now();
    // This clock measures the processor time of the whole process, workers included: four threads
    // busy for one second come to about four seconds here, against one on the steady clock.
    const std::clock_t cpu_start = std::clock();
    read_windows(lines, threads, design, entries);
    // The two minima are kept separately and may come from different runs.
    cpu_seconds =
        std::min(cpu_seconds, static_cast<double>(std::clock() - cpu_start) /
                                  CLOCKS_PER_SEC);
    seconds = std::min(seconds, std::chrono::duration<double>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
  }
  std::printf(
      "%zu lines, %.1f MiB in %.3f s: %.1f MiB/s, %.2f M lines/s on %u "
      "threads; %.1f MiB per processor second; %zu design areas, %zu other "
      "entries\n",
      lines.size(), static_cast<double>(text.size()) / (1 << 20), seconds,
      static_cast<double>(text.size()) / (1 << 20) / seconds,
      static_cast<double>(lines.size()) / 1e6 / seconds, threads,
      static_cast<double>(text.size()) / (1 << 20) / cpu_seconds, design,
      entries);
  return 0;
}

}  // namespace

// Prints each hand-read entry of EXPECTED that the reading of CAPTURE
// gets wrong, the fields read beside the fields expected.
void diff(const char* capture, const char* expected) {
  const auto result = testing::read_with_auto(testing::read_file(capture));
  const auto wanted = testing::parse_expected(testing::read_file(expected));
  for (const auto& row : wanted.rows) {
    // Stays null when no entry has the row's name; otherwise it points into result, which outlives
    // the loop.
    const testing::read_entry_fields* found = nullptr;
    for (const auto& e : result.entries) {
      if (e.name == row.name) {
        found = &e;
        break;
      }
    }
    if (found == nullptr) {
      std::printf("MISSING %s\n", row.name.c_str());
      continue;
    }
    // All three fields are compared as text, and one difference prints the whole row.
    if (found->size_bytes != row.size_bytes ||
        found->date_iso != row.date_iso ||
        found->description != row.description) {
      std::printf("%s\n  want %s | %s | %s\n  got  %s | %s | %s\n",
                  row.name.c_str(), row.size_bytes.c_str(),
                  row.date_iso.c_str(), row.description.c_str(),
                  found->size_bytes.c_str(), found->date_iso.c_str(),
                  found->description.c_str());
    }
  }
}

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "diff" && argc == 4) {
    diff(argv[2], argv[3]);
    return 0;
  }
  if (mode == "show" && argc > 2) {
    for (int i = 2; i < argc; ++i) show(argv[i]);
    return 0;
  }
  if (mode == "table" && argc == 3) {
    testing::print_table(std::cout, testing::score_directory(argv[2]));
    return 0;
  }
  if (mode == "speed") {
    const unsigned threads =
        argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10))
                 : 1;
    bench::capture_kind kind = bench::capture_kind::realistic;
    // Without a fourth argument parse_kind is not called and the realistic kind stands.
    if (argc > 4 && !bench::parse_kind(argv[4], kind)) {
      std::fprintf(stderr, "listprep_layouts: no capture kind %s\n", argv[4]);
      return 1;
    }
    // A thread count that is no number parses as 0 and runs as 1.
    return speed(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 50,
                 threads == 0 ? 1 : threads, kind);
  }
  std::fprintf(stderr,
               "usage: listprep_layouts show CAPTURE... | table DIR | speed "
               "[MB [THREADS [KIND]]]\n");
  return 1;
}
