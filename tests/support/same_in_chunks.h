// The conversion in chunks held to the conversion in one pass, for the
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>

#include "engine/chunked_conversion.h"
#include "engine/conversion.h"

namespace listprep::testing {

// Converts CAPTURE with CONFIG in chunks of each of CHUNK_SIZES (1 cuts at
// every safe point), on one worker and on three, and expects the listing
// and the echoed names of the conversion in one pass.
inline void expect_same_in_chunks(
    const std::string& capture, const settings& config,
    std::initializer_list<std::size_t> chunk_sizes) {
  const convert_result whole = convert(capture, config);
  for (const std::size_t chunk_size : chunk_sizes) {
    for (const unsigned workers : {1u, 3u}) {
      SCOPED_TRACE(::testing::Message() << "chunk size " << chunk_size << ", "
                                        << workers << " workers");
      const convert_result chunked =
          convert_in_chunks(capture, config, {chunk_size, workers});
      ASSERT_EQ(chunked.listing, whole.listing);
      ASSERT_EQ(chunked.console, whole.console);
      ASSERT_EQ(chunked.entries, whole.entries);
      ASSERT_EQ(chunked.saw_screen_codes, whole.saw_screen_codes);
    }
  }
}

}  // namespace listprep::testing
