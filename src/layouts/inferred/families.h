// The families of layouts the inferred layout reads, one row each: how a
// line of the family counts in its area's vote, where the area's entries
// start, how its name is taken and whether its text may come below.  The
// line map tells a line's family; every later stage reads the row.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace listprep::inferred {

enum class family : unsigned char {
  none,
  name_fields,   // a name, then a size or a date (and more fields), text
  size_first,    // a size, then a name with an extension, text
  multi,         // several "NAME SIZE" groups
  unix_ls,       // "-rw-r--r--  1 owner group  1234 May 18  1991 name"
  csv,           // "FOO.ZIP",1234,"05-18-91","text"
  bare,          // a name, then text at a column: FILES.BBS
  bare_word,     // a word, then text at the column of FILES.BBS texts
  name_alone,    // a name and nothing else (its fields on the line below)
  fields_first,  // "   10664   10417  2.3% 03-Jun-98 19:02:36 +Desert.dmt"
  size_word,     // " 161556  007Remix    Giz    Techno": a size, then a name
                 // of no extension in a column
  size_plain,    // as size_word, but the name a plain word ("Amplifier"),
                 // as a person's is: read, but no vote for the layout
  labelled,      // "PACKAGE NAME:  GConf-3.2.6.tgz": a record of labelled
                 // lines, its name's label first
  count,
};

inline constexpr std::size_t kFamilies =
    static_cast<std::size_t>(family::count);

// What a line of the family tells the vote of its area.
enum class evidence : unsigned char {
  none,
  fields,        // its fields make it a listing's line on their own
  text,          // a name and its text at a column
  weak_text,     // a word and its text at the column of the area's texts
  fields_below,  // a name whose fields are on the line below
  weak_fields,   // a size and a word in columns: a listing's line where
                 // most lines of the area are such, at one column
  count,
};

inline constexpr std::size_t kEvidenceKinds =
    static_cast<std::size_t>(evidence::count);

// Where the lines of the family start entries in an area read in another
// layout.
enum class entry_start : unsigned char {
  never,
  name_column,   // its name at the area's name column (or unindented)
  near_text,     // its text at the area's text column, give or take one
  at_text,       // its text exactly at the area's text column
  fields_below,  // the line below holds its fields
  at_name,       // its name exactly at the area's name column
  any_column,    // wherever it stands: its fields make it a row
};

// How the entry's name and fields are taken from its line.
enum class reader : unsigned char {
  words,         // the mapping's spans of the line's words
  rest_is_name,  // as words, but the name runs to the end of the line,
                 // up to a link's " -> "
  csv,           // the fields between commas
  name_last,     // as words, the name the line's last word without the
                 // mark before it ("+Desert.dmt")
};

// How the lines below an entry's first join it.
enum class joins : unsigned char {
  text,    // indented lines (and a paragraph, where text_below) are its text
  rows,    // a table's rows: a line is text only where it starts further in
           // (the rows' sizes are right-aligned)
  labels,  // a record's labelled lines: its fields, and the text after a
           // description's label
};

struct family_row {
  family id;
  std::string_view name;  // as the run's summary (-v) names it
  evidence counts_as;
  entry_start starts;
  reader read_by;
  bool text_below;  // with no text on its line, a paragraph below is its text
  joins below;
};

inline constexpr std::array<family_row, kFamilies> kFamilyRows = {{
    {family::none, "none", evidence::none, entry_start::never, reader::words,
     false, joins::text},
    {family::name_fields, "name-fields", evidence::fields,
     entry_start::name_column, reader::words, true, joins::text},
    {family::size_first, "size-first", evidence::fields,
     entry_start::name_column, reader::words, true, joins::text},
    {family::multi, "groups", evidence::fields, entry_start::name_column,
     reader::words, false, joins::text},
    {family::unix_ls, "unix-ls", evidence::fields, entry_start::name_column,
     reader::rest_is_name, false, joins::text},
    {family::csv, "csv", evidence::fields, entry_start::name_column,
     reader::csv, false, joins::text},
    {family::bare, "name-text", evidence::text, entry_start::near_text,
     reader::words, true, joins::text},
    {family::bare_word, "word-text", evidence::weak_text, entry_start::at_text,
     reader::words, true, joins::text},
    {family::name_alone, "fields-below", evidence::fields_below,
     entry_start::fields_below, reader::words, true, joins::text},
    {family::fields_first, "fields-first", evidence::fields,
     entry_start::any_column, reader::name_last, false, joins::rows},
    {family::size_word, "size-word", evidence::weak_fields,
     entry_start::at_name, reader::words, false, joins::rows},
    {family::size_plain, "size-word", evidence::none, entry_start::at_name,
     reader::words, false, joins::rows},
    {family::labelled, "labelled", evidence::fields, entry_start::any_column,
     reader::rest_is_name, false, joins::labels},
}};

constexpr const family_row& row_of(family f) {
  return kFamilyRows[static_cast<std::size_t>(f)];
}

// Each row stands at the index of its family.
static_assert([] {
  for (std::size_t i = 0; i < kFamilies; ++i) {
    if (static_cast<std::size_t>(kFamilyRows[i].id) != i) return false;
  }
  return true;
}());

// The families whose rows PASS, a bit each: the stages ask them of every
// line, and a bit is cheaper to test than a row to load.
template <typename Pass>
constexpr unsigned families_where(Pass pass) {
  unsigned bits = 0;
  for (const family_row& row : kFamilyRows) {
    if (pass(row)) bits |= 1u << static_cast<unsigned>(row.id);
  }
  return bits;
}
static_assert(kFamilies <= 32);

constexpr bool in(unsigned families, family f) {
  return ((families >> static_cast<unsigned>(f)) & 1u) != 0;
}

// A name with its text at a column, strong or weak.
inline constexpr unsigned kTextAtColumn =
    families_where([](const family_row& row) {
      return row.counts_as == evidence::text ||
             row.counts_as == evidence::weak_text;
    });
// A name whose fields are on the line below.
inline constexpr unsigned kFieldsBelow =
    families_where([](const family_row& row) {
      return row.counts_as == evidence::fields_below;
    });

constexpr bool text_at_column(family f) { return in(kTextAtColumn, f); }
constexpr bool fields_below(family f) { return in(kFieldsBelow, f); }

}  // namespace listprep::inferred
