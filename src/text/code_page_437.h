// Captured text in the PC character set (code page 437) as UTF-8, for the
// output formats that spreadsheets and JSON readers take.  Codes 0 to 127
// stay as they are, control characters and DEL included; codes 128 to 255
// become the accented letters, symbols and box-drawing characters they
// show on a PC.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace listprep {

// The Unicode code point that the code page 437 byte C stands for.
char32_t cp437_code_point(unsigned char c);

// Writes TEXT to OUT as UTF-8 and returns the length written.  OUT must
// have room for 3 * text.size() bytes and must not overlap TEXT.
std::size_t cp437_to_utf8_to(char* out, std::string_view text);
// Appends TEXT to OUT as UTF-8.
void append_cp437_as_utf8(std::string& out, std::string_view text);

}  // namespace listprep
