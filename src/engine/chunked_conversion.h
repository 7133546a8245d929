// The conversion of a capture that can be read at any position, cut into
// chunks at safe points and converted on several threads at once; the
// listing and the echoed names come out in the capture's order, the same
// bytes as one conversion over the whole capture writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/conversion.h"
#include "io/listing_output.h"
#include "io/positional_source.h"
#include "settings.h"

namespace listprep {

// How a capture is cut into chunks and converted.
struct chunking {
  // Bytes a chunk spans at least before the first safe cut ends it.
  std::size_t chunk_size = 1 << 20;
  // Threads that convert chunks; 0 takes one per core the process may
  // run on, up to kMaxWorkers.
  unsigned workers = 0;

  static constexpr unsigned kMaxWorkers = 8;
};

// The cores this process may run on, at least 1.
unsigned usable_cores();

// Converts the SIZE bytes of CAPTURE into LISTING and echoes the names to
// CONSOLE, as a conversion reading the capture in order does.  Chunks
// after the first one that ends in a Ctrl-Z, a read error or a failed
// write are dropped.  Memory stays bounded by the chunks in flight, even
// for a capture with no safe cut: the chunk at the head of the order is
// written out as it is converted.
class chunked_conversion {
 public:
  chunked_conversion(positional_source& capture, std::uint64_t size,
                     byte_sink& listing, byte_sink& console,
                     const settings& config = settings(),
                     const chunking& how = chunking());
  chunked_conversion(const chunked_conversion&) = delete;
  chunked_conversion& operator=(const chunked_conversion&) = delete;

  // Names the capture as its records show it.
  void name_source(std::string_view name) { source_ = name; }

  // Converts the whole capture.
  void run();

  // True once the capture could not be read; the listing then ends where
  // the reading failed.
  bool read_failed() const { return read_error_ != 0; }
  // errno of the failed read, 0 if none failed.
  int read_error() const { return read_error_; }
  // True once the listing could not be written.
  bool write_failed() const { return write_failed_; }
  // The number of entries written.
  std::size_t entries() const { return entries_; }
  // As conversion::saw_screen_codes, for the chunks written.
  bool saw_screen_codes() const { return saw_screen_codes_; }

 private:
  class schedule;

  positional_source& capture_;
  const std::uint64_t size_;
  byte_sink& listing_;
  byte_sink& console_;
  const settings config_;
  const chunking how_;
  std::string_view source_ = "-";
  int read_error_ = 0;
  bool write_failed_ = false;
  std::size_t entries_ = 0;
  bool saw_screen_codes_ = false;
};

// Converts CAPTURE in memory in chunks as HOW says, with CONFIG; the output
// starts with the format's header, as convert's does.
convert_result convert_in_chunks(std::string_view capture,
                                 const settings& config, const chunking& how);

}  // namespace listprep
