// The web page's way into the conversion: a capture's bytes in, as the
// page reads them from the user's file, and out the output bytes, the
// entries with the values to sort them by, each line as the conversion
// read it with what became of it and where its fields stand, and the
// hints the command line would give.  Exported to JavaScript with embind; the
// page's worker calls it.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/auto_conversion.h"
#include "engine/conversion.h"
#include "engine/engine.h"
#include "io/capture_reader.h"
#include "io/listing_output.h"
#include "layouts/layouts.h"
#include "layouts/line_roles.h"
#include "output/formats.h"
#include "settings.h"
#include "text/code_page_437.h"

namespace listprep::web {
namespace {

using emscripten::val;

// Bytes of JavaScript's: a Uint8Array viewing SIZE bytes at DATA, valid
// until the module's memory next grows.
val bytes_view(const char* data, std::size_t size) {
  return val(emscripten::typed_memory_view(
      size, reinterpret_cast<const unsigned char*>(data)));
}

// The capture as the page reads it: READER.read(size) gives a Uint8Array of
// at most SIZE bytes, empty at the end, or null when the file could not be
// read.
class page_source final : public byte_source {
 public:
  explicit page_source(val reader) : reader_(std::move(reader)) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    const val chunk = reader_.call<val>("read", size);
    if (chunk.isNull() || chunk.isUndefined()) return -1;
    const std::size_t n = std::min(size, chunk["length"].as<std::size_t>());
    bytes_view(buffer, n).call<void>("set", chunk.call<val>("subarray", 0, n));
    const std::size_t kept = std::min(n, kLayoutProbe - start_.size());
    start_.append(buffer, kept);
    return static_cast<std::ptrdiff_t>(n);
  }
  // The first kLayoutProbe bytes read, as the command looks at a capture's
  // start for another board's layout.
  std::string_view start() const { return start_; }

 private:
  val reader_;
  std::string start_;
};

// The output as the page collects it: WRITER.write(bytes) gets a view that
// it must copy before it returns.
class page_sink final : public byte_sink {
 public:
  explicit page_sink(val writer) : writer_(std::move(writer)) {}
  bool write(std::string_view bytes) override {
    if (bytes.empty()) return true;
    return writer_.call<bool>("write", bytes_view(bytes.data(), bytes.size()));
  }

 private:
  val writer_;
};

// Names are not echoed on a page.
class null_sink final : public byte_sink {
 public:
  bool write(std::string_view /*bytes*/) override { return true; }
};

// Field and record separators of the entries handed to the page: control
// characters that the conversion never leaves in a field.
constexpr char kFieldEnd = '\x1f';
constexpr char kEntryEnd = '\x1e';

// Keeps what the page shows of a capture's lines, up to a number of lines
// and of bytes of their text: each line's role, the reason a dropped line
// was dropped, the entry it belongs to, its text as the conversion read it
// and where the fields of an entry's line stand in it.
class page_lines final : public line_observer {
 public:
  page_lines(std::size_t max_lines, std::size_t max_text)
      : max_lines_(max_lines), max_text_(max_text) {}

  void line(std::size_t line, line_role role, drop_reason reason,
            std::size_t entry) override {
    if (line < roles.size()) {
      // A later piece of a long line that starts an entry: the line
      // shows the first entry it starts.
      if (roles[line] != static_cast<std::uint8_t>(line_role::entry)) {
        roles[line] = static_cast<std::uint8_t>(role);
        reasons[line] = static_cast<std::uint8_t>(reason);
        entries[line] = static_cast<std::uint32_t>(entry);
      }
      return;
    }
    if (line >= max_lines_ || text_bytes.size() >= max_text_) {
      cut = true;
      return;
    }
    roles.push_back(static_cast<std::uint8_t>(role));
    reasons.push_back(static_cast<std::uint8_t>(reason));
    entries.push_back(static_cast<std::uint32_t>(entry));
    starts.push_back(static_cast<std::uint32_t>(text_bytes.size()));
  }

  void text(std::size_t line, std::string_view piece) override {
    // Pieces come in order, each after its line's report.
    if (line + 1 == roles.size()) text_bytes.append(piece);
  }

  void fields(std::size_t line, std::span<const field_place> found) override {
    if (line >= roles.size()) return;
    const std::size_t length = text_bytes.size() - starts[line];
    for (const field_place& place : found) {
      places.push_back(static_cast<std::uint32_t>(line));
      places.push_back(static_cast<std::uint32_t>(place.kind));
      places.push_back(
          static_cast<std::uint32_t>(std::min(place.begin, length)));
      places.push_back(static_cast<std::uint32_t>(std::min(place.end, length)));
    }
  }

  std::vector<std::uint8_t> roles;
  std::vector<std::uint8_t> reasons;
  std::vector<std::uint32_t> entries;
  std::string text_bytes;  // the kept lines' texts, one after another
  std::vector<std::uint32_t> starts;  // where each kept line starts in them
  // Four numbers a field: line, kind (field_kind), begin, end.
  std::vector<std::uint32_t> places;
  bool cut = false;  // lines were left out

 private:
  std::size_t max_lines_;
  std::size_t max_text_;
};

// Keeps the entries the page shows, over all the captures of a run, up to
// a number of them: their fields as UTF-8, the capture and place of each,
// and what the table sorts them by, the values the records hold.
class page_entries final : public entry_observer {
 public:
  explicit page_entries(std::size_t max_entries) : max_entries_(max_entries) {}

  void entry(std::size_t entry, const record_fields& fields) override {
    if (captures.size() >= max_entries_) return;
    captures.push_back(capture);
    numbers.push_back(static_cast<std::uint32_t>(entry));
    sort_keys key;
    const std::string_view parts[] = {fields.name, fields.size, fields.date,
                                      fields.description};
    for (std::size_t i = 0; i < 4; ++i) {
      key.fields[i].begin = static_cast<std::uint32_t>(text.size());
      append_cp437_as_utf8(text, parts[i]);
      key.fields[i].end = static_cast<std::uint32_t>(text.size());
      text.push_back(kFieldEnd);
    }
    text.push_back(kEntryEnd);
    key.size_bytes = fields.size_bytes.value_or(0);
    key.has_bytes = fields.size_bytes.has_value();
    if (fields.date_value) {
      const calendar_date& d = *fields.date_value;
      key.date = d.year * 10000 + d.month * 100 + d.day;
    }
    keys_.push_back(key);
  }

  std::uint32_t capture = 0;  // the capture being converted
  std::string text;
  std::vector<std::uint32_t> captures;  // each entry's capture
  std::vector<std::uint32_t> numbers;   // each entry's number in its capture

  // What the table sorts by: for each column the rank of each entry, equal
  // keys sharing a rank, and the first rank of the entries that go last
  // in either direction (a size not in bytes, no date).
  struct ranking {
    std::vector<std::uint32_t> ranks;
    std::uint32_t last_from = 0;
  };
  ranking rank_names() const { return ranked_by_text(kName); }
  ranking rank_descriptions() const { return ranked_by_text(kDescription); }
  ranking rank_sizes() const {
    return ranked(
        [this](const sort_keys& a, const sort_keys& b) {
          if (a.has_bytes != b.has_bytes) return a.has_bytes;
          if (a.has_bytes) return a.size_bytes < b.size_bytes;
          return natural_less(field(a, kSize), field(b, kSize));
        },
        [](const sort_keys& k) { return !k.has_bytes; });
  }
  ranking rank_dates() const {
    return ranked(
        [](const sort_keys& a, const sort_keys& b) {
          if ((a.date == 0) != (b.date == 0)) return a.date != 0;
          return a.date < b.date;
        },
        [](const sort_keys& k) { return k.date == 0; });
  }

 private:
  enum : std::size_t { kName, kSize, kDate, kDescription };
  struct sort_keys {
    struct {
      std::uint32_t begin, end;
    } fields[4];  // where each field stands in text
    std::uint64_t size_bytes = 0;
    bool has_bytes = false;
    std::int32_t date = 0;  // YYYYMMDD, 0 for none
  };

  std::string_view field(const sort_keys& key, std::size_t which) const {
    return std::string_view(text).substr(
        key.fields[which].begin,
        key.fields[which].end - key.fields[which].begin);
  }

  static unsigned char folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
  }

  // Whether A comes before B, ASCII letters of either case alike.
  static bool folded_less(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char x = folded(a[i]);
      const unsigned char y = folded(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }

  // Whether A comes before B with their runs of digits taken as numbers:
  // "1K" before "11K" before "18K".
  static bool natural_less(std::string_view a, std::string_view b) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
      if (digit(a[i]) && digit(b[j])) {
        std::size_t ei = i;
        std::size_t ej = j;
        while (ei < a.size() && a[ei] == '0') ++ei;
        while (ej < b.size() && b[ej] == '0') ++ej;
        std::size_t ni = ei;
        std::size_t nj = ej;
        while (ni < a.size() && digit(a[ni])) ++ni;
        while (nj < b.size() && digit(b[nj])) ++nj;
        if (ni - ei != nj - ej) return ni - ei < nj - ej;
        const int order = a.substr(ei, ni - ei).compare(b.substr(ej, nj - ej));
        if (order != 0) return order < 0;
        i = ni;
        j = nj;
        continue;
      }
      const unsigned char x = folded(a[i]);
      const unsigned char y = folded(b[j]);
      if (x != y) return x < y;
      ++i;
      ++j;
    }
    return a.size() - i < b.size() - j;
  }

  ranking ranked_by_text(std::size_t which) const {
    return ranked(
        [this, which](const sort_keys& a, const sort_keys& b) {
          return folded_less(field(a, which), field(b, which));
        },
        [](const sort_keys&) { return false; });
  }

  // Ranks the entries by LESS; LAST tells the keys that go last.
  template <typename Less, typename Last>
  ranking ranked(Less less, Last last) const {
    std::vector<std::uint32_t> order(keys_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) {
                       return less(keys_[a], keys_[b]);
                     });
    ranking result;
    result.ranks.resize(keys_.size());
    std::uint32_t rank = 0;
    bool any_last = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i > 0 && less(keys_[order[i - 1]], keys_[order[i]])) ++rank;
      result.ranks[order[i]] = rank;
      if (!any_last && last(keys_[order[i]])) {
        any_last = true;
        result.last_from = rank;
      }
    }
    if (!any_last) result.last_from = order.empty() ? 0 : rank + 1;
    return result;
  }

  std::size_t max_entries_;
  std::vector<sort_keys> keys_;
};

// A copy of the typed array VIEW, owned by JavaScript.
template <typename T>
val copied(const std::vector<T>& items) {
  return val(emscripten::typed_memory_view(items.size(), items.data()))
      .call<val>("slice");
}

val copied(const std::string& bytes) {
  return bytes_view(bytes.data(), bytes.size()).call<val>("slice");
}

}  // namespace

// One run of the page: the options of a command line, and the captures
// converted one after another into one output, as the command line does.
class page_run {
 public:
  // OPTIONS holds format ("listing", "files-bbs", "csv" or "json"), screen
  // (a boolean), layout ("design" or "auto"), and what the page keeps to
  // show: maxLines and maxTextBytes of each capture's lines, maxEntries
  // entries in all.  An unknown format is taken as the listing; check
  // format() afterwards.
  page_run(val options, val writer)
      : listing_(std::move(writer)),
        layout_(options["layout"].isString()
                    ? options["layout"].as<std::string>()
                    : std::string()),
        max_lines_(options["maxLines"].as<std::size_t>()),
        max_text_(options["maxTextBytes"].as<std::size_t>()),
        kept_(options["maxEntries"].as<std::size_t>()) {
    const std::string format = options["format"].as<std::string>();
    known_format_ = find_format(format, config_.format);
    if (!layout_.empty()) find_layout(layout_, config_.layout);
    config_.screen = options["screen"].as<bool>();
    // Without a layout chosen, as without --layout: the hint is given.
    engine_ = std::make_unique<engine>(config_, listing_, console_, 0,
                                       layout_.empty());
  }

  // The name of the format the output is in, and its default file name.
  std::string format() const {
    for (const format_row& known : format_table()) {
      if (known.format == config_.format) return std::string(known.name);
    }
    return {};
  }
  bool known_format() const { return known_format_; }
  std::string output_name() const {
    return default_output_name(config_.format);
  }

  // Converts the capture READER reads, called NAME (the records that say
  // where an entry came from name it so), and appends its output.  Returns
  // what the page shows of it: the entry count, the hints, and the lines
  // as the conversion read them, with what each became and where an
  // entry's fields stand (up to maxLines lines and maxTextBytes of text).
  val convert(val reader, const std::string& name) {
    page_source source(std::move(reader));
    page_lines lines(max_lines_, max_text_);
    capture_input input(source);
    input.name = name;
    input.start = [&source] { return source.start(); };
    input.lines = &lines;
    input.entries = &kept_;
    const capture_outcome run = engine_->convert(input);
    ++kept_.capture;
    val result = val::object();
    result.set("entries", run.entries);
    result.set("readFailed", run.read_failed);
    result.set("writeFailed", run.write_failed);
    // The hints the command line gives on standard error.
    result.set("noEntries", run.entries == 0);
    result.set("terminalCodes", run.saw_screen_codes);
    result.set("anotherLayout", run.other_layout);
    result.set("roles", copied(lines.roles));
    result.set("reasons", copied(lines.reasons));
    result.set("lineEntries", copied(lines.entries));
    lines.starts.push_back(static_cast<std::uint32_t>(lines.text_bytes.size()));
    result.set("lineStarts", copied(lines.starts));
    result.set("text", copied(lines.text_bytes));
    result.set("places", copied(lines.places));
    result.set("linesCut", lines.cut);
    return result;
  }

  // The entries kept over all the captures converted: text, the fields
  // of each entry as UTF-8, each ended by 0x1F and the entry by 0x1E;
  // capture and number, each entry's capture and its number there.
  val entries() const {
    val result = val::object();
    result.set("count", kept_.captures.size());
    result.set("text", copied(kept_.text));
    result.set("capture", copied(kept_.captures));
    result.set("number", copied(kept_.numbers));
    return result;
  }

  // What the table sorts the entries by: for each column (name, size,
  // date, desc) the entries' ranks, with lastFrom the first rank kept
  // last in either direction.
  val ranks() const {
    val ranks = val::object();
    const auto put = [&ranks](const char* key,
                              const page_entries::ranking& ranking) {
      val column = val::object();
      column.set("ranks", copied(ranking.ranks));
      column.set("lastFrom", ranking.last_from);
      ranks.set(key, column);
    };
    put("name", kept_.rank_names());
    put("size", kept_.rank_sizes());
    put("date", kept_.rank_dates());
    put("desc", kept_.rank_descriptions());
    return ranks;
  }

 private:
  page_sink listing_;
  null_sink console_;
  settings config_;
  bool known_format_ = true;
  std::string layout_;  // as the page names it
  std::size_t max_lines_;
  std::size_t max_text_;
  page_entries kept_;
  std::unique_ptr<engine> engine_;
};

// The characters code page 437 shows for the bytes 0 to 255, as one string
// of 256 characters: the core's own table above 127, and for the control
// bytes the PC's pictures of them (a bell as a bullet, ESC as an arrow).
std::u32string code_page_437_characters() {
  static constexpr char32_t kControlPictures[32] = {
      0x2007, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  std::u32string table;
  for (int c = 0; c < 256; ++c) {
    if (c < 32) {
      table.push_back(kControlPictures[c]);
    } else if (c == 127) {
      table.push_back(0x2302);  // the PC's house
    } else {
      table.push_back(cp437_code_point(static_cast<unsigned char>(c)));
    }
  }
  return table;
}

// The characters of code_page_437_characters as UTF-8.
std::string code_page_437() {
  std::string utf8;
  for (const char32_t c : code_page_437_characters()) {
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

// The names of the line roles and the drop reasons, in the order of their
// codes, for the page to show.
val role_names() {
  val names = val::array();
  for (const char* name : {"entry", "continuation", "fields", "dropped"}) {
    names.call<void>("push", std::string(name));
  }
  return names;
}

val reason_names() {
  val names = val::array();
  for (const char* name :
       {"", "blank", "separator", "header", "total", "prompt", "modem line",
        "status word", "prose", "lowercase in the name", "a number",
        "indented, no entry before", "not an entry"}) {
    names.call<void>("push", std::string(name));
  }
  return names;
}

// The default output file of each format, by the format's name.
val output_names() {
  val names = val::object();
  for (const format_row& known : format_table()) {
    names.set(std::string(known.name),
              std::string(default_output_name(known.format)));
  }
  return names;
}

EMSCRIPTEN_BINDINGS(listprep) {
  emscripten::class_<page_run>("PageRun")
      .constructor<val, val>()
      .function("format", &page_run::format)
      .function("knownFormat", &page_run::known_format)
      .function("outputName", &page_run::output_name)
      .function("convert", &page_run::convert)
      .function("entries", &page_run::entries)
      .function("ranks", &page_run::ranks);
  emscripten::function("codePage437", &code_page_437);
  emscripten::function("roleNames", &role_names);
  emscripten::function("reasonNames", &reason_names);
  emscripten::function("outputNames", &output_names);
}

}  // namespace listprep::web
