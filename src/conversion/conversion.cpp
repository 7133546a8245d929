#include "conversion/conversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "recognition/listing_line.h"
#include "text/byte_words.h"
#include "text/bytes.h"
#include "text/string_routines.h"

namespace listprep {
namespace {

// Size at which a batch of echoed names goes to the console: a block of
// stdio's own size.
constexpr std::size_t kEchoBatch = 4096;

// Bytes that may be read and written past the end of what a copy wants,
// so that the usual short copies have a fixed size.
constexpr std::size_t kSpare = 128;

// Copies SIZE bytes from IN to OUT, and up to kSpare bytes more: both
// sides must have that much room to spare.
void copy_words(char* out, const char* in, std::size_t size) {
  if (size <= kSpare / 2) {
    std::memcpy(out, in, kSpare / 2);
  } else if (size <= kSpare) {
    std::memcpy(out, in, kSpare);
  } else {
    std::memcpy(out, in, size);
  }
}

// Writes SIZE spaces at OUT in words of eight, so up to seven more.
void spaces_words(char* out, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 8) std::memset(out + i, ' ', 8);
}

// Inserts FIELD into the SIZE characters at LINE at COLUMN, or one space
// after the text already there when that text reaches past COLUMN (or
// reaches it exactly and FIELD starts with a non-space), so that fields
// never run together; returns the new size.  This is insert_at_column done
// by appending, as whatever LINE holds from COLUMN on is spaces: they end
// up behind the field.  LINE has kSpare bytes to spare behind the result.
std::size_t place_field(char* line, std::size_t size, const std::string& field,
                        std::size_t column) {
  std::size_t used = size;
  while (used > 0 && line[used - 1] == ' ') --used;
  if (used > column ||
      (used == column && !field.empty() && field.front() != ' ')) {
    column = used + 1;
  }
  std::size_t tail = size - column;
  if (size < column) {
    spaces_words(line + size, column - size);
    tail = 2;
  }
  if (field.capacity() >= kSpare) {
    copy_words(line + column, field.data(), field.size());
  } else {
    std::memcpy(line + column, field.data(), field.size());
  }
  spaces_words(line + column + field.size(), tail);
  return column + field.size() + tail;
}

// The first COUNT bytes of WORD, and spaces in place of the others.
std::uint64_t keep_bytes(std::uint64_t word, std::size_t count) {
  const std::uint64_t keep =
      count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
  return (word & keep) | (byte_words::repeat(' ') & ~keep);
}

void store(char* out, std::uint64_t word) { std::memcpy(out, &word, 8); }

// True when ENTRY has the fields of almost every listing line: a name of
// up to 13 characters, a size of 7 and a date of up to 8, each with room
// to read past its end.  place_field then puts the size at its column
// after the padded name, the date right behind the size and two spaces,
// and the description at its column.
bool usual_fields(const list_entry& entry) {
  return std::endian::native == std::endian::little &&
         entry.name.size() < kSizeColumn && entry.name.capacity() >= 16 &&
         entry.size.size() == kSizeWidth && entry.size.capacity() >= 8 &&
         entry.date.size() <= kDateLength && entry.date.capacity() >= 8;
}

// The first three place_field steps for usual_fields, with whole words:
// LINE gets the name, the size at column 14, the date at column 23 and
// spaces up to column 33; returns 33.
std::size_t lay_out_usual_fields(char* line, const list_entry& entry) {
  using byte_words::load;
  std::memset(line, ' ', kDescriptionColumn);
  const std::size_t name = entry.name.size();
  store(line, keep_bytes(load(entry.name.data()), name));
  store(line + 8,
        keep_bytes(load(entry.name.data() + 8), name > 8 ? name - 8 : 0));
  store(line + kSizeColumn, keep_bytes(load(entry.size.data()), kSizeWidth));
  store(line + kDateColumn,
        keep_bytes(load(entry.date.data()), entry.date.size()));
  return kDescriptionColumn;
}

using byte_words::load;
constexpr std::uint64_t kSpaces = byte_words::repeat(' ');

// TEXT without its leading spaces; eight at a time, as continuation lines
// start with a long run of them.
inline std::string_view skip_spaces(std::string_view text) {
  std::size_t first = 0;
  while (text.size() - first >= 8) {
    const std::uint64_t other = load(text.data() + first) ^ kSpaces;
    if (other != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return text.substr(
            first + static_cast<std::size_t>(std::countr_zero(other) / 8));
      }
      break;
    }
    first += 8;
  }
  while (first < text.size() && text[first] == ' ') ++first;
  return text.substr(first);
}

// Writes PIECE to OUT as squeeze_blanks would leave it and returns its
// length; OUT has room for piece.size() + 8 characters.  Eight bytes at a
// time where that is exact: a word without two blanks in a row only has
// its blanks turned into spaces.  HAS_U tells whether PIECE holds a "U".
std::size_t squeeze_to(char* out, std::string_view piece, bool& has_u) {
  const char* const in = piece.data();
  const std::size_t size = piece.size();
  std::size_t i = 0;
  std::size_t o = 0;
  bool after_space = false;
  std::uint64_t u = 0;
  const auto step = [&](char c) {
    const bool blank = signed_code(c) <= 32;
    out[o] = blank ? ' ' : c;
    o += static_cast<std::size_t>(!(blank && after_space));
    after_space = blank;
    u |= static_cast<std::uint64_t>(c == 'U');
  };
  // Squeezes the first COUNT bytes of WORD, unless two blanks in a row
  // among them call for the byte-by-byte way; says whether it did.
  const auto squeeze_word = [&](std::uint64_t word, std::size_t count) {
    const std::uint64_t lanes =
        count == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
    const std::uint64_t blank = byte_words::blank_bits(word) & lanes;
    if ((blank & (blank >> 8)) != 0 || (after_space && (blank & 0x80) != 0)) {
      return false;
    }
    u |= byte_words::has_byte(word | ~lanes, 'U');
    const std::uint64_t blank_bytes = (blank >> 7) * 0xff;
    word = (word & ~blank_bytes) | (kSpaces & blank_bytes);
    std::memcpy(out + o, &word, 8);
    o += count;
    after_space = ((blank >> (8 * count - 1)) & 1) != 0;
    return true;
  };
  if constexpr (std::endian::native == std::endian::little) {
    for (; size - i >= 8; i += 8) {
      if (!squeeze_word(load(in + i), 8)) {
        for (std::size_t k = 0; k < 8; ++k) step(in[i + k]);
      }
    }
    // The last few bytes, from a word that ends where the piece ends.
    const std::size_t left = size - i;
    if (left > 0 && size >= 8 &&
        squeeze_word(load(in + size - 8) >> (8 * (8 - left)), left)) {
      i = size;
    }
  }
  for (; i < size; ++i) step(in[i]);
  // The end of the piece counts as one more blank.
  if (!after_space) out[o++] = ' ';
  has_u = u != 0;
  return o;
}

// The length of the SIZE characters at TEXT once they end before the
// first "Upload" or "Upl:" that starts at or after FROM.  With nothing
// before FROM starting either marker, this is cut_at_marker with "Upload"
// and then with "Upl:".
std::size_t cut_credit(const char* text, std::size_t size, std::size_t from) {
  const std::string_view all(text, size);
  for (std::size_t at = from; at < size; ++at) {
    const void* const u = std::memchr(text + at, 'U', size - at);
    if (u == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(u) - text);
    const std::string_view tail = all.substr(at);
    if (tail.starts_with("Upload") || tail.starts_with("Upl:")) return at;
  }
  return size;
}

// The index of the first space in TEXT, or its size when there is none.
std::size_t find_space(std::string_view text) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; text.size() - i >= 8; i += 8) {
      const std::uint64_t spaces =
          byte_words::has_byte(load(text.data() + i), ' ');
      // The lowest bit marks the first space exactly.
      if (spaces != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(spaces) / 8);
      }
    }
  }
  while (i < text.size() && text[i] != ' ') ++i;
  return i;
}

// take_word on a view of a text without a newline: returns the leading
// word (up to a space or the end) and leaves in TEXT what follows the space
// that ended it and the spaces after that.
inline std::string_view next_word(std::string_view& text) {
  const std::size_t end = find_space(text);
  const std::string_view word = text.substr(0, end);
  text = skip_spaces(text.substr(end < text.size() ? end + 1 : end));
  return word;
}

// The index of the last space in TEXT, or npos when there is none; a space
// at index 0 does not count when NOT_FIRST is set.
std::size_t last_space(std::string_view text, bool not_first) {
  std::size_t end = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    for (; end >= 8; end -= 8) {
      const std::uint64_t spaces =
          byte_words::equal_bits(load(text.data() + end - 8), ' ');
      if (spaces != 0) {
        const std::size_t at =
            end - 8 +
            static_cast<std::size_t>((63 - std::countl_zero(spaces)) / 8);
        return at == 0 && not_first ? std::string_view::npos : at;
      }
    }
  }
  while (end > (not_first ? 1 : 0)) {
    if (text[--end] == ' ') return end;
  }
  return std::string_view::npos;
}

// Where wrap_at_width would break LINE at WIDTH: the length LINE keeps and
// the length of the rest it hands on.
struct line_break {
  std::size_t keep;
  std::size_t rest;
};

line_break find_break(std::string_view line, std::size_t width) {
  if (line.size() <= width) return {line.size(), 0};
  const std::size_t p = last_space(line.substr(0, width + 1), true);
  if (p == std::string_view::npos) return {width, line.size() - width};
  return {p, line.size() - p - 1};
}

// The length trim_trailing would leave of the SIZE characters at LINE.
std::size_t trimmed_size(const char* line, std::size_t size) {
  std::size_t end = size;
  while (end > 0 && !is_kept(line[end - 1])) --end;
  return end > 0 ? end : size;
}

}  // namespace

void list_entry::clear() {
  name.clear();
  size.clear();
  date.clear();
  description.clear();
}

void append_with_space(std::string& description, std::string_view piece) {
  std::size_t end = description.size();
  while (end > 0 && !is_kept(description[end - 1])) --end;
  description.resize(end);
  if (end > 0 && end < kDescriptionCapacity) description.push_back(' ');
  if (description.size() < kDescriptionCapacity + 1 && piece.size() > 1) {
    description.append(
        piece.substr(0, kDescriptionCapacity - description.size()));
  }
}

conversion::conversion(byte_source& capture, byte_sink& listing,
                       byte_sink& console_sink, const settings& settings,
                       capture_reader::reading how)
    : config(settings),
      input_stream(capture, how),
      output_stream(listing),
      console(console_sink) {
  // Names reach the console before any wait for the capture.
  input_stream.before_block([this] { flush_echo(); });
  // Room for a whole description and a piece squeezed onto its end.
  gathered_.resize(kDescriptionCapacity + kContinuationPiece + 8);
  // Fields with room for copies of fixed size.
  current_entry.name.reserve(kSpare);
  current_entry.size.reserve(kSpare);
  current_entry.date.reserve(kSpare);
  current_entry.description.reserve(kDescriptionCapacity);
  // Room for the fields of a line and a whole description, laid out.
  entry_text_.resize(kRawLineLength + kDescriptionCapacity + 64);
  echo_.reserve(kEchoBatch + kRawLineLength + 1);
  const std::size_t lead = config.bar_column >= 2 ? config.bar_column - 2 : 0;
  prefix_.assign(lead, ' ');
  prefix_.append(config.bar_style == 0 ? "   " : " | ");
  prefix_size_ = prefix_.size();
  // Spare bytes for copies of fixed size.
  prefix_.append(kSpare, ' ');
}

void conversion::run() {
  while (!output_stream.failed() &&
         input_stream.read_line(raw_line, kRawLineLength)) {
    if (!is_listing_line(raw_line.substr(0, kClassificationView),
                         config.name_window)) {
      continue;
    }
    split_entry();
    write_entry();
  }
  input_stream.stop();
  output_stream.flush();
  flush_echo();
}

void conversion::flush_echo() {
  if (echo_.empty()) return;
  console.write(echo_);
  echo_.clear();
}

void conversion::split_entry() {
  // The fields are taken from a view of the line, as take_word would take
  // them from a copy of it.  The line holds a newline only at its end, and
  // take_word keeps nothing from there on.
  std::string_view rest = raw_line;
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  current_entry.name.assign(next_word(rest));
  const std::string_view size = next_word(rest);
  current_entry.size.assign(
      kSizeWidth - std::min<std::size_t>(size.size(), kSizeWidth), ' ');
  current_entry.size.append(size);
  current_entry.date.assign(next_word(rest).substr(0, kDateLength));
  gather_continuation(rest);
}

void conversion::gather_continuation(std::string_view start) {
  // The description is built in place in gathered_; START may point into
  // the reader's buffer, so it is copied before reading on.
  char* const text = gathered_.data();
  std::size_t size = std::min(start.size(), kDescriptionCapacity);
  // memmove, as compilers expand a memcpy of bounded size inline into a
  // copy that is slow to start.
  std::memmove(text, start.data(), size);
  // Markers are cut only once a continuation line has been joined; from
  // then on the description before the newest piece holds none, and no
  // marker spans the space that joins a piece.
  bool joined = false;
  for (;;) {
    const int next = input_stream.peek();
    // Only a line led by a blank or a control character continues the
    // description; an empty line or a form feed ends it.
    if (next < 0 || next > ' ' || next == '\n' || next == '\f') break;
    std::string_view line;
    input_stream.read_line(line, kContinuationPiece);
    line = skip_spaces(line);
    if (!line.empty() && line.front() == '|') {
      line = skip_spaces(line.substr(1));
      if (!line.empty() && signed_code(line.front()) < 0) break;
      if (!line.empty() && line.front() == '\n') continue;
    }
    // append_with_space with the piece as squeeze_blanks leaves it,
    // squeezed straight onto the end of the description.
    while (size > 0 && !is_kept(text[size - 1])) --size;
    if (size > 0 && size < kDescriptionCapacity) text[size++] = ' ';
    const std::size_t at = size;
    bool has_u = false;
    const std::size_t length = squeeze_to(text + at, line, has_u);
    // A lone space is what is left of a blank piece: it is not appended.
    if (length > 1) size = at + std::min(length, kDescriptionCapacity - at);
    if (!joined) {
      size = cut_credit(text, size, 0);
      joined = true;
    } else if (has_u) {
      size = cut_credit(text, size, at);
    }
  }
  current_entry.description.assign(text, size);
}

void conversion::write_entry() {
  const std::size_t width = config.wrap_width;
  list_entry& entry = current_entry;

  // Lay the fields out in entry_text_, grown only for fields longer than
  // a capture line and a description can make them.  Laying out adds at
  // most the description's column and three spaces a field, and the copies
  // below want kSpare bytes to spare.
  const std::size_t most = entry.name.size() + entry.size.size() +
                           entry.date.size() + entry.description.size() +
                           kDescriptionColumn + 9 + kSpare;
  if (entry_text_.size() < most) entry_text_.resize(most);
  char* const text = entry_text_.data();
  std::size_t size = 0;
  if (usual_fields(entry)) {
    // Laid out as place_field lays them out, the description after them
    // included: nothing before its column is text, so it lands there and
    // gets two spaces behind it.
    size = lay_out_usual_fields(text, entry);
    const std::size_t length = entry.description.size();
    if (entry.description.capacity() >= kSpare) {
      copy_words(text + size, entry.description.data(), length);
    } else {
      std::memcpy(text + size, entry.description.data(), length);
    }
    spaces_words(text + size + length, 2);
    size += length + 2;
  } else {
    size = entry.name.size();
    std::memcpy(text, entry.name.data(), size);
    size = place_field(text, size, entry.size, kSizeColumn);
    size = place_field(text, size, entry.date, kDateColumn);
    size = place_field(text, size, entry.description, kDescriptionColumn);
  }

  // Each output line is built in the listing's buffer from a window of at
  // most width + 1 characters, the most wrapping ever looks at, then broken
  // and trimmed there as wrap_at_width and trim_trailing would.
  std::string_view rest(text, size);
  {
    const std::string_view window = rest.substr(0, width + 1);
    char* const line = output_stream.begin_line(window.size() + kSpare);
    copy_words(line, window.data(), window.size());
    // Breaking and trimming read the text where it came from rather than
    // the copy just made, which the processor may not have stored yet.
    const line_break cut = find_break(window, width);
    rest.remove_prefix(window.size() - cut.rest);
    output_stream.end_line(trimmed_size(window.data(), cut.keep));
  }
  echo_.append(entry.name);
  echo_.push_back('\n');
  if (echo_.size() >= kEchoBatch) flush_echo();

  const std::size_t lead = prefix_size_;
  const std::size_t room = width + 1 - std::min(width, lead);
  for (;;) {
    if (!rest.empty() && rest.front() == ' ') rest = skip_spaces(rest);
    // A run of equals signs is a separator that was swept into the
    // description: nothing from it on belongs to the entry.
    if (rest.empty() || rest.substr(0, 3) == "===") break;
    const std::string_view piece = rest.substr(0, room);
    char* const line = output_stream.begin_line(lead + piece.size() + kSpare);
    copy_words(line, prefix_.data(), lead);
    copy_words(line + lead, piece.data(), piece.size());
    // The line is the prefix and the piece; a break at a space of the
    // piece is found in the piece itself, and as the prefix holds no kept
    // character, trimming the line is trimming its piece.
    const std::size_t space =
        lead + piece.size() > width && width >= lead
            ? last_space(piece.substr(0, width - lead + 1), lead == 0)
            : std::string_view::npos;
    if (lead + piece.size() <= width) {
      rest.remove_prefix(piece.size());
      output_stream.end_line(lead + trimmed_size(piece.data(), piece.size()));
    } else if (space != std::string_view::npos) {
      rest.remove_prefix(space + 1);
      output_stream.end_line(lead + trimmed_size(piece.data(), space));
    } else {
      line_break cut =
          find_break(std::string_view(line, lead + piece.size()), width);
      if (cut.rest != 0 && cut.keep < lead) {
        // The only break lies inside the prefix: break the word hard.
        const std::size_t hard = width > lead ? width - lead : 1;
        cut.keep = lead + hard;
        rest.remove_prefix(hard);
      } else {
        rest.remove_prefix(piece.size() - cut.rest);
      }
      output_stream.end_line(trimmed_size(line, cut.keep));
    }
  }
  entry.clear();
  ++entries_;
}

convert_result convert(std::string_view capture) {
  memory_source source(capture);
  string_sink listing;
  string_sink console;
  conversion run(source, listing, console);
  run.run();
  return {std::move(listing.text), std::move(console.text)};
}

list_entry read_entry(std::string_view capture) {
  memory_source source(capture);
  string_sink listing;
  string_sink console;
  conversion run(source, listing, console);
  list_entry entry;
  if (run.input_stream.read_line(run.raw_line, kRawLineLength)) {
    run.split_entry();
    entry = run.current_entry;
  }
  return entry;
}

}  // namespace listprep
