// Writes a synthetic capture for the benchmarks.
// Usage: listprep_gen_capture [--kind KIND] [--seed N] SIZE OUTPUT
// SIZE is a byte count with an optional K, M or G suffix (powers of 1024);
// KIND is realistic (the default), long-descriptions, long-line, colour or
// long-entries;
// OUTPUT
// "-" is standard output.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "capture_generator.h"

namespace {

// Parses SIZE as described above; returns false on anything else.
bool parse_size(std::string_view text, std::uint64_t& size) {
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (value > (std::uint64_t{1} << 40)) return false;
  }
  if (i == 0) return false;
  const std::string_view suffix = text.substr(i);
  if (suffix == "K") {
    value <<= 10;
  } else if (suffix == "M") {
    value <<= 20;
  } else if (suffix == "G") {
    value <<= 30;
  } else if (!suffix.empty()) {
    return false;
  }
  size = value;
  return true;
}

int usage() {
  std::fputs(
      "Usage: listprep_gen_capture [--kind KIND] [--seed N] SIZE OUTPUT\n"
      "  SIZE    bytes, with an optional K, M or G suffix (powers of 1024)\n"
      "  KIND    realistic (default), long-descriptions, long-line, colour or\n"
      "          long-entries\n"
      "  OUTPUT  file to write, or - for standard output\n",
      stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using listprep::bench::capture_kind;
  capture_kind kind = capture_kind::realistic;
  std::uint64_t seed = 1;
  int arg = 1;
  for (; arg + 1 < argc && argv[arg][0] == '-' && argv[arg][1] == '-';
       arg += 2) {
    const std::string_view option = argv[arg];
    if (option == "--kind") {
      if (!listprep::bench::parse_kind(argv[arg + 1], kind)) return usage();
    } else if (option == "--seed") {
      if (!parse_size(argv[arg + 1], seed)) return usage();
    } else {
      return usage();
    }
  }
  std::uint64_t size = 0;
  if (argc - arg != 2 || !parse_size(argv[arg], size)) return usage();

  const std::string_view name = argv[arg + 1];
  std::FILE* out = name == "-" ? stdout : std::fopen(argv[arg + 1], "wb");
  if (out == nullptr) {
    std::printf("Cannot create %s: %s\n", argv[arg + 1], std::strerror(errno));
    return 1;
  }
  bool ok = true;
  listprep::bench::generate_capture(
      kind, size, seed, [&](std::string_view block) {
        if (ok &&
            std::fwrite(block.data(), 1, block.size(), out) != block.size()) {
          ok = false;
        }
      });
  if (std::fflush(out) != 0) ok = false;
  if (out != stdout && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::printf("Cannot write %s\n", argv[arg + 1]);
    return 1;
  }
  return 0;
}
