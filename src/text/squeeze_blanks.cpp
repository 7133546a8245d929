/*
 * Collapses blanks through byte_words::squeeze; the in-place form fills a second string and swaps
 * it in.
 */
#include "text/byte_words.h"
#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {

std::size_t squeeze_blanks_to(char* out, std::string_view piece) {
  return byte_words::squeeze(out, piece).length;
}

std::size_t squeeze_blanks_to(char* out, std::string_view piece, char watch,
                              bool& seen) {
  const byte_words::squeezed result =
      byte_words::squeeze(out, piece, byte_code(watch));
  seen = result.watched;
  return result.length;
}

std::size_t squeeze_blanks(std::string& text) {
  const std::size_t former = text.size();
  // The 16 spare bytes are the room squeeze_blanks_to requires beyond the piece, whose bytes OUT
  // must not overlap.
  std::string out(former + 16, ' ');
  out.resize(squeeze_blanks_to(out.data(), text));
  text.swap(out);
  return former + 1;
}

}  // namespace listprep
