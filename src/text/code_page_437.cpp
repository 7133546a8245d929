/*
 * Turns each byte from 128 up into UTF-8 through a table of ready-made byte forms, built at
 * compile time from the code points, so that converting costs one lookup and one small copy. The
 * string version grows its target to the worst case, has the raw writer fill it, and cuts it to
 * the length returned.
 */
#include "text/code_page_437.h"

#include <array>
#include <cstring>

namespace listprep {
namespace {

// Code points of the bytes 128 to 255.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// One upper-half byte as UTF-8: every code point above lies in 0x80 to
// 0xFFFF, so it takes two or three bytes.
struct utf8_form {
  std::array<char, 3> bytes;
  // 2 or 3; in a form of two the third byte is 0 and doesn't count.
  std::size_t size;
};

constexpr char byte_of(unsigned value) { return static_cast<char>(value); }

constexpr utf8_form encode(char16_t code_point) {
  const unsigned u = code_point;
  if (u < 0x800) {
    // 0x00E9 gives C3 A9: its top five bits are 3, its low six 0x29.
    return {{byte_of(0xC0 | (u >> 6)), byte_of(0x80 | (u & 0x3F)), 0}, 2};
  }
  // 0x2592 gives E2 96 92.
  return {{byte_of(0xE0 | (u >> 12)), byte_of(0x80 | ((u >> 6) & 0x3F)),
           byte_of(0x80 | (u & 0x3F))},
          3};
}

constexpr std::array<utf8_form, 128> make_forms() {
  std::array<utf8_form, 128> forms{};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    forms[i] = encode(kUpperHalf[i]);
  }
  return forms;
}

constexpr std::array<utf8_form, 128> kUpperForms = make_forms();
static_assert(kUpperHalf[0] >= 0x80, "the upper half never maps to ASCII");

}  // namespace

char32_t cp437_code_point(unsigned char c) {
  return c < 128 ? c : kUpperHalf[c - 128U];
}

std::size_t cp437_to_utf8_to(char* out, std::string_view text) {
  char* const start = out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 128) {
      *out++ = c;
      continue;
    }
    const utf8_form& form = kUpperForms[u - 128U];
    // Three bytes are copied whatever the form's size; after a form of two, the next character
    // overwrites the extra 0, or it lies past the length returned.
    std::memcpy(out, form.bytes.data(), 3);  // the room is there
    out += form.size;
  }
  return static_cast<std::size_t>(out - start);
}

void append_cp437_as_utf8(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  // TEXT must not be a view of OUT, whose bytes this may move. OUT's data is asked for only
  // afterwards, for the same reason.
  out.resize(at + 3 * text.size());
  out.resize(at + cp437_to_utf8_to(out.data() + at, text));
}

}  // namespace listprep
