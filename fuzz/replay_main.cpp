// Feeds files to the fuzz target without the fuzzing engine, so that a
// corpus can be replayed by any compiler as an ordinary test.  Arguments
// are files or directories (every regular file directly inside is used).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size);

namespace fs = std::filesystem;

namespace {

// Runs one file through the target; false if it could not be read.
bool replay(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return false;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("Usage: %s FILE_OR_DIRECTORY...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::error_code error;
    if (fs::is_directory(arg, error)) {
      for (const auto& entry : fs::directory_iterator(arg, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(arg);
    }
    if (error) {
      std::printf("Cannot read %s: %s\n", argv[i], error.message().c_str());
      return 1;
    }
  }
  int replayed = 0;
  for (const fs::path& file : files) {
    if (!replay(file)) {
      std::printf("Cannot read %s\n", file.string().c_str());
      return 1;
    }
    ++replayed;
  }
  std::printf("Replayed %d inputs\n", replayed);
  // An empty corpus would prove nothing.
  return replayed > 0 ? 0 : 1;
}
