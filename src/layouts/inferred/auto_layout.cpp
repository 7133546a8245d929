#include "layouts/inferred/auto_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "layouts/inferred/vote.h"

namespace listprep {
namespace {

using namespace inferred;  // the stages of the reading

// True when the line below line N of SKETCHES holds the fields or the
// indented text of a name alone on line N.
bool fields_or_text_below(const std::vector<std::uint64_t>& sketches,
                          std::size_t n) {
  const line_kind below = unpack(sketches[n + 1]).kind;
  return below == line_kind::statistics || below == line_kind::indented;
}

struct area_columns {
  bool files_bbs = false;  // names with text only: FILES.BBS
  std::size_t name_column = 0;
  bool name_column_rules = false;  // enough lines voted on the name column
  std::size_t text_column = 0;
  bool text_column_rules = false;  // most texts start at text_column
  // The texts' column is counted from their names' column: the names of
  // the area's groups stand at different depths.
  bool text_from_name = false;
  std::array<std::uint16_t, kVoteColumns> text_names{};

  // A list of names alone, at alone_column.
  bool names_alone_rule = false;
  std::size_t alone_column = 0;

  explicit area_columns(const vote& v) : text_names(v.text_names) {
    names_alone_rule = names_alone(v, &alone_column);
    const std::size_t texts =
        v.counted(evidence::text) + v.counted(evidence::weak_text);
    files_bbs = v.strong() * 2 < texts;
    std::size_t votes = 0;
    name_column = mode_of(v.name_columns, &votes);
    name_column_rules = votes >= kMinVotes;
    text_column = mode_of(v.text_columns, &votes);
    std::size_t from_name = 0;
    const std::size_t offset = mode_of(v.text_offsets, &from_name);
    if (from_name > votes) {
      text_from_name = true;
      text_column = offset;
      votes = from_name;
    }
    text_column_rules = votes * 5 >= texts * 3;
  }

  // The column of the text of a line sketched S, as the area counts it.
  std::size_t text_of(const sketch& s) const {
    if (!text_from_name) return s.text_column;
    return s.text_column >= s.name_column ? s.text_column - s.name_column
                                          : kNone;
  }
  // True when names with their text at a column stand at column C.
  bool names_with_text_at(std::size_t c) const {
    return c < kVoteColumns && text_names[c] >= kMinVotes;
  }
};

// True when line N of LINES, sketched S, starts an entry of an area whose
// columns are C; LAST ends the area.
bool starts_entry(std::span<const std::string_view> lines, std::size_t n,
                  std::size_t last, const sketch& s, const area_columns& c,
                  const area_reading& out) {
  if (s.kind != line_kind::candidate) return false;
  switch (row_of(s.fam).starts) {
    case entry_start::never:
      return false;
    case entry_start::near_text: {
      if (!c.files_bbs) return false;
      if (!c.text_column_rules) return s.name_column == 0;
      // Ditto marks stand under the words of the text above.
      if (s.ditto) {
        return s.name_column == 0 || c.names_with_text_at(s.name_column);
      }
      const std::size_t text = c.text_of(s);
      return text != kNone && text + 1 >= c.text_column &&
             text <= c.text_column + 1;
    }
    case entry_start::at_text:
      return c.files_bbs && c.text_column_rules &&
             c.text_of(s) == c.text_column;
    case entry_start::fields_below:
      if (n + 1 < last && fields_or_text_below(out.stages.sketches, n)) {
        return true;
      }
      // Among names with their texts, a name alone where they stand: a
      // file with no text, or its text on the lines below; or a name of a
      // list of names alone.
      return (c.files_bbs && c.text_column_rules &&
              c.names_with_text_at(s.name_column)) ||
             (c.names_alone_rule && s.name_column == c.alone_column);
    case entry_start::any_column:
      return true;
    case entry_start::at_name:
      return c.name_column_rules && s.name_column == c.name_column;
    case entry_start::name_column:
      return s.name_column == c.name_column || lines[n][0] != ' ' ||
             !c.name_column_rules;
  }
  return false;
}

// Adds the entries that W's line N starts (several on a line of groups)
// to OUT; returns the last of them.
auto_entry& add_entries(const words& w, std::size_t n, area_reading& out) {
  mapping m = kept_mapping(out, n);
  for (;;) {
    auto_entry& e = out.add_entry();
    e.first_line = e.last_line = n;
    e.family = static_cast<std::uint8_t>(m.kind);
    fill_name(e, w, m);
    fill_fields(e, w, m);
    if (m.text_begin < m.text_end) {
      append_squeezed(e.description, span_text(w, {m.text_begin, m.text_end}));
    }
    const std::size_t group = m.next_group;
    m = mapping{};
    if (group == kNone || !map_group(w, group, m)) return e;
    follow_group(w, m);
  }
}

// The entry being read and what may still join it.
struct open_entry {
  std::size_t index = kNone;  // in out.entries; kNone when there is none
  bool paragraph = false;     // its description may come on the lines below
  std::size_t paragraph_lines = 0;
  bool labelled_text = false;  // a record's description label came last
};

// Joins line N (split W) to the open record E of labelled lines: a size's
// label gives its size, a description's label its text, which goes on
// over the unlabelled lines below ("GConf: GConf is a ..." without the
// name that starts them) up to a blank line or a command of the guide
// ("@ENDNODE"); other labels are its fields.  The record stays open until
// the next one starts.
line_role join_labelled(std::size_t n, const words& w, open_entry& e,
                        auto_entry& entry) {
  if (w.count == 0 || w[0].front() == '@') {
    e.labelled_text = false;
    return line_role::dropped;
  }
  // "GConf: GConf is a ...": the text's lines start with the name.
  const std::string_view first = w[0];
  const bool named_line = first.size() > 1 && first.back() == ':' &&
                          std::string_view(entry.name)
                              .starts_with(first.substr(0, first.size() - 1));
  if (is_label_line(w) && !(e.labelled_text && named_line)) {
    std::size_t value = 0;
    bool size = false;
    bool text = false;
    while (value < w.count) {
      const std::string_view word = w[value++];
      std::string_view bare = word;
      if (bare.back() == ':') bare.remove_suffix(1);
      size = size || equal_folded(bare, "size") || equal_folded(bare, "bytes");
      text = text || equal_folded(bare, "description") ||
             equal_folded(bare, "desc") || equal_folded(bare, "notes") ||
             equal_folded(bare, "summary");
      if (word.back() == ':') break;
    }
    e.labelled_text = text;
    if (value < w.count) {
      const std::string_view shown = span_text(w, {value, w.count});
      if (size && entry.size.empty()) {
        append_squeezed(entry.size, shown);
        if (value + 1 == w.count) entry.size_bytes = bytes_of(w[value]);
      } else if (text) {
        append_squeezed(entry.description, shown);
      }
    }
    entry.last_line = n;
    return line_role::fields;
  }
  if (!e.labelled_text) return line_role::dropped;
  const std::size_t i = named_line ? 1 : 0;
  if (i < w.count)
    append_squeezed(entry.description, span_text(w, {i, w.count}));
  entry.last_line = n;
  return line_role::continuation;
}

// Joins line N (sketched S, split W) to the open entry E as statistics or
// continuation; returns its role, or dropped when the line ends the entry.
line_role join_entry(std::span<const std::string_view> lines, std::size_t n,
                     const sketch& s, const words& w, open_entry& e,
                     area_reading& out) {
  auto_entry& entry = out.entries[e.index];
  const family_row& row = row_of(static_cast<family>(entry.family));
  if (row.below == joins::labels) {
    return join_labelled(n, w, e, entry);
  }
  if (s.kind == line_kind::statistics) {
    mapping m;
    map_statistics(w, m);
    fill_fields(entry, w, m);
    // "Dwnlds: 0  DL Time 00:00:42 | controller": the text goes on after
    // the bar.
    for (std::size_t k = 0; k + 1 < w.count; ++k) {
      if (w[k] != "|") continue;
      append_squeezed(entry.description, span_text(w, {k + 1, w.count}));
      break;
    }
    entry.last_line = n;
    return line_role::fields;
  }
  const char first = lines[n].empty() ? '\0' : lines[n][0];
  bool indented = first == ' ' || first == '\t';
  // Text of an indented entry stands no further out than its line: one
  // that does heads the next group ("   Pictures:").  The lines of a table
  // whose names come last start as far in as its entry lines, sizes
  // right-aligned: one that starts no further in is a row of the table
  // ("Dir  /pub/fish"), not text of the entry above.
  const std::size_t in = indent_of(lines[n]);
  const std::size_t above = indent_of(lines[entry.first_line]);
  const bool outside = in < above;
  if (indented && row.below == joins::rows) {
    indented = in > above;
  }
  const bool text_like = s.kind == line_kind::indented ||
                         s.kind == line_kind::text ||
                         (s.kind == line_kind::candidate && indented);
  if (text_like && !outside &&
      (indented || (e.paragraph && e.paragraph_lines < kParagraphLines))) {
    append_continuation(entry, w);
    entry.last_line = n;
    ++e.paragraph_lines;
    return line_role::continuation;
  }
  // The paragraph may start after a blank line.
  if (s.kind == line_kind::blank && e.paragraph && entry.description.empty()) {
    return line_role::dropped;
  }
  e.index = kNone;
  return line_role::dropped;
}

// The words of line N of LINES as the sketches split them.
words kept_words(std::span<const std::string_view> lines, std::size_t n,
                 const area_reading& out) {
  const std::size_t begin = out.stages.word_starts[n];
  const std::size_t count = out.stages.word_starts[n + 1] - begin;
  return {lines[n], std::span(out.stages.tokens).subspan(begin, count),
          std::span(out.stages.token_shapes).subspan(begin, count)};
}

// The order of a column's dates is the column's, not each date's: where
// some of the numeric dates of ENTRIES can only be day first ("25/12/91")
// and none only month first, those that may be either are read day first
// too; where some six-digit dates can only be YYMMDD ("910322") and none
// only MMDDYY, they are all read YYMMDD.
void settle_date_order(std::span<auto_entry> entries) {
  using tells = date_order_hint::tells;
  struct column {
    std::size_t forced = 0;  // dates that can only be read the other way
    bool against = false;    // a date that can only be read month first
  };
  column numeric;
  column six;
  const auto other_order = [](const date_order_hint& h) {
    return h.six_digits ? tells::year_first : tells::day_first;
  };
  for (const auto_entry& e : entries) {
    const date_order_hint h = order_hint(e.date);
    column& c = h.six_digits ? six : numeric;
    if (h.order == other_order(h)) ++c.forced;
    if (h.order == tells::month_first) c.against = true;
  }
  if ((numeric.forced == 0 || numeric.against) &&
      (six.forced == 0 || six.against)) {
    return;
  }
  for (auto_entry& e : entries) {
    const date_order_hint h = order_hint(e.date);
    const column& c = h.six_digits ? six : numeric;
    if (c.forced == 0 || c.against ||
        (h.order != tells::either && h.order != other_order(h))) {
      continue;
    }
    e.date_value = read_date(
        e.date, h.six_digits ? date_order::year_first : date_order::day_first);
  }
}

// A column of six digits is decided by the area's lines, not by each
// word: where the lines of [FIRST, LAST) whose one number stands where a
// size goes show six digits that are a date ("910322"), nine in ten of
// them at least, the column holds dates, and no line's size is one.
void settle_six_digits(std::size_t first, std::size_t last, const vote& v,
                       area_reading& out) {
  constexpr std::size_t kDatesPerSize = 9;
  const std::size_t dates = v.six_digit_sizes;
  if (dates < kMinVotes || (v.sizes - dates) * kDatesPerSize > dates) return;
  for (std::size_t n = first; n < last; ++n) {
    const sketch s = unpack(out.stages.sketches[n]);
    if (s.kind != line_kind::candidate || !s.size_of_six_digits) continue;
    mapping m = kept_mapping(out, n);
    m.date = m.size;
    m.size = span_of();
    replace_mapping(m, out, n);
  }
}

// Reads the entries of the lines [FIRST, LAST), an area in another layout.
void read_entries(std::span<const std::string_view> lines, std::size_t first,
                  std::size_t last, const vote& v, area_reading& out) {
  const area_columns columns(v);
  settle_six_digits(first, last, v, out);
  const std::size_t first_entry = out.entries.size();
  open_entry open;
  for (std::size_t n = first; n < last; ++n) {
    const sketch s = unpack(out.stages.sketches[n]);
    out.roles[n] = line_role::dropped;
    out.reasons[n] =
        s.reason == drop_reason::none ? drop_reason::other : s.reason;
    line_role role = line_role::dropped;
    if (starts_entry(lines, n, last, s, columns, out)) {
      const family_row& row = row_of(s.fam);
      if (row.read_by == reader::csv) {
        auto_entry& e = out.add_entry();
        read_csv_entry(lines[n], e);
        e.first_line = e.last_line = n;
        e.family = static_cast<std::uint8_t>(family::csv);
        open.index = kNone;
      } else {
        const words w = kept_words(lines, n, out);
        const auto_entry& e = add_entries(w, n, out);
        open.index = out.entries.size() - 1;
        // In a list of names alone, a line at the names' column is none's
        // text.
        open.paragraph = e.description.empty() && row.text_below &&
                         !columns.names_alone_rule;
        open.paragraph_lines = 0;
        open.labelled_text = false;
      }
      role = line_role::entry;
    } else if (open.index != kNone) {
      const words w = kept_words(lines, n, out);
      role = join_entry(lines, n, s, w, open, out);
    }
    if (role != line_role::dropped) {
      out.roles[n] = role;
      out.reasons[n] = drop_reason::none;
    }
  }
  settle_date_order(
      std::span(out.entries.begin() + first_entry, out.entries.end()));
  for (std::size_t i = first_entry; i < out.entries.size(); ++i) {
    cut_credit(out.entries[i]);
    // Ditto marks alone ("  \"   \"   \"") say the text above again.
    std::string& text = out.entries[i].description;
    if (i > first_entry && !text.empty() &&
        text.find_first_not_of("\" ") == std::string::npos) {
      text = out.entries[i - 1].description;
    }
  }
}

// Corrects the sketches by their neighbours: a line of the existing
// layout whose fields continue on a statistics line below is not read
// well by the default layout's rules; a name and text underlined by a separator
// is a header row naming the columns, a name alone so underlined a title.
void settle_neighbours(std::vector<std::uint64_t>& sketches) {
  for (std::size_t i = 0; i + 1 < sketches.size(); ++i) {
    sketch s = unpack(sketches[i]);
    if (s.kind != line_kind::candidate) continue;
    const sketch next = unpack(sketches[i + 1]);
    if (s.default_layout && next.kind == line_kind::statistics) {
      s.default_layout = false;
      sketches[i] = pack(s);
    } else if ((text_at_column(s.fam) || fields_below(s.fam)) &&
               next.kind == line_kind::separator) {
      s.kind = line_kind::never;
      s.fam = family::none;
      s.reason = drop_reason::header;
      sketches[i] = pack(s);
    }
  }
}

}  // namespace

namespace {

// Appends to PLACES where the fields of mapping M of W's line stand.
void add_places(const words& w, const mapping& m,
                std::vector<field_place>& places) {
  const auto put = [&w, &places](field_kind kind, std::size_t first,
                                 std::size_t last) {
    if (first >= last || last > w.count) return;
    places.push_back({kind, w.tokens[first].begin, w.tokens[last - 1].end});
  };
  const auto put_span = [&put](field_kind kind, span_of s) {
    if (s.found()) put(kind, s.begin, s.end);
  };
  put_span(field_kind::name, m.name);
  put_span(field_kind::size, m.size);
  put_span(field_kind::date, m.date);
  if (m.text_begin != kNone && m.text_end != kNone) {
    put(field_kind::description, m.text_begin, m.text_end);
  }
  for (const span_of other :
       {m.date2, m.count, m.number, m.number2, m.cost, m.crc, m.time,
        m.uploader, m.version, m.column, m.protection, m.size2, m.ratio, m.tag,
        m.numbers}) {
    put_span(field_kind::other, other);
  }
}

}  // namespace

void place_fields(std::span<const std::string_view> lines, std::size_t n,
                  const area_reading& reading,
                  std::vector<field_place>& places) {
  if (n >= reading.roles.size() || n + 1 >= reading.stages.word_starts.size()) {
    return;
  }
  const words w = kept_words(lines, n, reading);
  if (reading.roles[n] == line_role::fields) {
    mapping m;
    map_statistics(w, m);
    add_places(w, m, places);
    return;
  }
  if (reading.roles[n] != line_role::entry) return;
  const sketch s = unpack(reading.stages.sketches[n]);
  if (row_of(s.fam).read_by == reader::csv) return;
  // As add_entries reads the groups of the line.
  mapping m = kept_mapping(reading, n);
  for (;;) {
    add_places(w, m, places);
    const std::size_t group = m.next_group;
    m = mapping{};
    if (group == kNone || !map_group(w, group, m)) return;
    follow_group(w, m);
  }
}

void auto_entry::clear() {
  first_line = last_line = 0;
  name.clear();
  size.clear();
  date.clear();
  description.clear();
  size_bytes.reset();
  date_value.reset();
  downloads.reset();
  flags.clear();
  fields.clear();
  family = 0;
}

void area_reading::clear() {
  entries.clear();
  roles.clear();
  reasons.clear();
  areas.clear();
  stages.sketches.clear();
  stages.tokens.clear();
  stages.token_shapes.clear();
  stages.word_starts.clear();
  stages.mappings.clear();
}

bool never_an_entry(std::string_view line, drop_reason* reason) {
  const words w(line);
  drop_reason why = drop_reason::none;
  if (is_modem_line(w)) {
    why = drop_reason::modem;
  } else if (is_total_line(w)) {
    why = drop_reason::total;
  } else if (is_header_row(w)) {
    why = drop_reason::header;
  }
  if (reason != nullptr) *reason = why;
  return why != drop_reason::none;
}

bool labels_a_field(std::string_view line) {
  // A label of three words ends in the first few dozen bytes: most lines
  // have no colon there and are not split into words for it.
  if (line.substr(0, 48).find(':') == std::string_view::npos) return false;
  return inferred::is_label_line(words(line));
}

void read_area(std::span<const std::string_view> lines, area_reading& out) {
  out.clear();
  const std::size_t n = lines.size();
  out.roles.assign(n, line_role::dropped);
  out.reasons.assign(n, drop_reason::other);
  out.stages.sketches.resize(n);
  out.stages.word_starts.push_back(0);
  for (std::size_t i = 0; i < n; ++i) {
    const words w(lines[i]);
    mapping m;
    const sketch s = sketch_line(lines[i], w, m);
    keep_mapping(m, out);
    w.keep(out.stages.tokens, out.stages.token_shapes);
    out.stages.word_starts.push_back(out.stages.tokens.size());
    out.stages.sketches[i] = pack(s);
    if (s.reason != drop_reason::none) out.reasons[i] = s.reason;
  }
  settle_neighbours(out.stages.sketches);
  // Areas: each heading or separator starts one; an area with too few
  // candidate lines to vote joins the one before it.
  std::size_t begin = 0;
  vote v;
  std::size_t paired = 0;
  const auto close_area = [&](std::size_t end) {
    const layout_verdict verdict = decide(v, paired);
    out.areas.push_back({begin, verdict});
    if (verdict == layout_verdict::other) {
      read_entries(lines, begin, end, v, out);
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    const sketch s = unpack(out.stages.sketches[i]);
    if ((s.kind == line_kind::heading || s.kind == line_kind::separator) &&
        i > begin && v.strong() + paired >= kMinVotes) {
      // Look ahead: the next area must be able to vote on its own.
      vote ahead;
      std::size_t j = i + 1;
      for (; j < n && ahead.strong() < kMinVotes; ++j) {
        const sketch t = unpack(out.stages.sketches[j]);
        if (t.kind == line_kind::heading || t.kind == line_kind::separator) {
          break;
        }
        count_line(ahead, t);
      }
      if (ahead.strong() >= kMinVotes) {
        close_area(i);
        begin = i;
        v = vote{};
        paired = 0;
      }
    }
    count_line(v, s);
    if (s.kind == line_kind::candidate && fields_below(s.fam) && i + 1 < n &&
        fields_or_text_below(out.stages.sketches, i)) {
      ++paired;
    }
  }
  if (n > 0) close_area(n);
}

}  // namespace listprep
