// What the conversion reports about each capture line and each entry to
// whoever watches it: one report a capture line, however it was read, the
// entries as their records show them, and not a byte of the output changed
// by watching.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/auto_conversion.h"
#include "engine/conversion.h"
#include "layouts/line_roles.h"
#include "output/formats.h"
#include "support/scripted_source.h"

namespace listprep {
namespace {

struct line_report {
  std::size_t line;
  line_role role;
  drop_reason reason;
  std::size_t entry;
};

class recorder final : public line_observer, public entry_observer {
 public:
  void line(std::size_t line, line_role role, drop_reason reason,
            std::size_t entry) override {
    lines.push_back({line, role, reason, entry});
  }
  void text(std::size_t line, std::string_view piece) override {
    texts[line].append(piece);
  }
  void fields(std::size_t line, std::span<const field_place> places) override {
    const std::string& text = texts[line];
    for (const field_place& place : places) {
      ASSERT_LE(place.begin, place.end);
      ASSERT_LE(place.end, text.size());
      taken[line].emplace_back(
          place.kind, text.substr(place.begin, place.end - place.begin));
    }
  }
  void entry(std::size_t entry, const record_fields& fields) override {
    EXPECT_EQ(entry, entries.size());
    entries.push_back({std::string(fields.name), std::string(fields.size),
                       std::string(fields.date),
                       std::string(fields.description)});
    json.append(json_records->record(fields));
  }
  std::vector<line_report> lines;
  std::map<std::size_t, std::string> texts;  // each line's pieces joined
  // Each line's fields: their kind and the bytes of the line they stand on.
  std::map<std::size_t, std::vector<std::pair<field_kind, std::string>>> taken;
  std::vector<std::array<std::string, 4>> entries;
  std::string json;  // the records watched, as json

 private:
  static settings json_settings() {
    settings config;
    config.format = output_format::json;
    return config;
  }
  std::shared_ptr<record_writer> json_records =
      std::make_shared<record_writer>(json_settings());
};

struct watched_run {
  convert_result output;
  recorder seen;
};

// Converts CAPTURE as convert() does, read in the pieces the reader asks
// for (or in random small pieces with SEED), watching every line and entry.
watched_run watched(const std::string& capture, const settings& config = {},
                    unsigned seed = 0) {
  watched_run run;
  testing::scripted_source source(capture);
  if (seed != 0) source.in_random_pieces(seed);
  string_sink listing;
  string_sink console;
  listing.write(format_header(config));
  conversion converting(source, listing, console, config);
  converting.observe(&run.seen, &run.seen);
  converting.run();
  run.output = {std::move(listing.text), std::move(console.text)};
  return run;
}

// The capture of the README's example, with CR LF line ends.
std::string example_capture() {
  const char* const lines[] = {
      "The Rusty Modem BBS - Node 2",
      "",
      "MAIN MENU",
      " [F]iles  [M]essages  [D]oors  [G]oodbye",
      "Command: F",
      "",
      "File area 4: Archivers and compression",
      "==========================================",
      "Filename      Size    Date      Description",
      "--------  --------  --------  ----------------",
      "UTILS12.EXE  202574  02-01-93  Utility pack 2.04 - the latest",
      "                               | popular compression toolkit",
      "                               | Uploaded by: JOHN SMITH",
      "ARJ241.EXE   240000  03-15-93  ARJ archiver version 2.41",
      "     archives, self-extracting archives and more.  Upl: SYSOP",
      "GAME.ZIP      12345  03-04-93  A fine game",
      "",
      "More (Y/n)? Y",
      "DELETED.ZIP   11111  01-01-93  MISSING",
      "NO CARRIER",
  };
  std::string capture;
  for (const char* line : lines) capture += std::string(line) + "\r\n";
  return capture;
}

TEST(LineObserver, EachLineOfTheExampleHasItsRoleAndReason) {
  using enum line_role;
  using r = drop_reason;
  const struct {
    line_role role;
    drop_reason reason;
    std::size_t entry;  // for entries and continuations
  } expected[] = {
      {dropped, r::prose, 0},     {dropped, r::blank, 0},
      {dropped, r::prompt, 0},    {dropped, r::prompt, 0},
      {dropped, r::prompt, 0},    {dropped, r::blank, 0},
      {dropped, r::header, 0},    {dropped, r::separator, 0},
      {dropped, r::header, 0},    {dropped, r::separator, 0},
      {entry, r::none, 0},        {continuation, r::none, 0},
      {continuation, r::none, 0}, {entry, r::none, 1},
      {continuation, r::none, 1}, {entry, r::none, 2},
      {dropped, r::blank, 0},     {dropped, r::prompt, 0},
      {dropped, r::status, 0},    {dropped, r::modem, 0},
  };
  const watched_run run = watched(example_capture());
  ASSERT_EQ(run.seen.lines.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const line_report& got = run.seen.lines[i];
    EXPECT_EQ(got.line, i);
    EXPECT_EQ(static_cast<int>(got.role), static_cast<int>(expected[i].role));
    EXPECT_EQ(static_cast<int>(got.reason),
              static_cast<int>(expected[i].reason));
    if (got.role != dropped) {
      EXPECT_EQ(got.entry, expected[i].entry);
    }
  }
  ASSERT_EQ(run.seen.entries.size(), 3u);
  EXPECT_EQ(run.seen.entries[0][0], "UTILS12.EXE");
  EXPECT_EQ(run.seen.entries[0][1], "202574");
  EXPECT_EQ(run.seen.entries[0][2], "02-01-93");
  EXPECT_EQ(run.seen.entries[0][3],
            "Utility pack 2.04 - the latest popular compression toolkit");
  EXPECT_EQ(run.seen.entries[1][3],
            "ARJ archiver version 2.41 archives, self-extracting archives "
            "and more.");
}

// Lines are read in pieces (of 999 characters, of 199 for continuations),
// but each capture line is reported once, in order, whatever it was cut
// into; a later piece of a long line that starts an entry of its own
// reports the line again, so that every entry has a line.
TEST(LineObserver, OneReportPerCaptureLineHoweverItIsRead) {
  const std::string entry = "FOO.ZIP  1234  01-01-93  text\n";
  struct {
    const char* why;
    std::string capture;
    bool screen;
    std::size_t lines;    // lines in the capture
    std::size_t entries;  // entries the listing has
  } cases[] = {
      {"a dropped line of 2500 characters", "x" + std::string(2499, ' ') + "\n",
       false, 1, 0},
      {"an entry line longer than a piece, then a blank at 999",
       "A.ZIP  1  2  " + std::string(986, 'd') + "   more words\n" + entry,
       false, 2, 2},
      {"a name of 2000 characters: every piece starts an entry",
       std::string(2000, 'N') + "\n" + entry, false, 2, 4},
      {"a continuation of 500 characters, its rest read as lines",
       entry + "   " + std::string(200, 'W') + "REST.ZIP  99  01-01-93  x" +
           std::string(300, ' ') + "y\n" + entry,
       false, 3, 3},
      {"no newline at the end", entry + "   cont", false, 2, 1},
      {"CR alone ends lines", "FOO.ZIP  1  2  x\r   more\r\rBAR.ZIP  3  4  y\r",
       false, 4, 2},
      {"a Ctrl-Z ends the capture", entry + entry + "\x1a" + entry, false, 2,
       2},
      {"lines replayed as the screen showed them",
       "\x1b[1;36mGAME.ZIP\x1b[6C12345  03-04-93\x1b[0m  A fine game\r\n"
       "More (Y/n)? \r            \rQM.ZIP  1234  01-01-93  Quick menu\r\n"
       "  \x1b[K continued\r\n",
       true, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    settings config;
    config.screen = c.screen;
    for (const unsigned seed : {0u, 7u}) {
      const watched_run run = watched(c.capture, config, seed);
      std::size_t next_line = 0;
      std::size_t entries = 0;
      for (const line_report& report : run.seen.lines) {
        if (report.line == next_line) {
          ++next_line;
        } else {
          // Reported again: only for a further entry of the same line.
          ASSERT_EQ(report.line + 1, next_line);
          ASSERT_EQ(report.role, line_role::entry);
        }
        if (report.role == line_role::entry) {
          EXPECT_EQ(report.entry, entries++);
        }
        if (report.role == line_role::continuation) {
          EXPECT_EQ(report.entry + 1, entries);
        }
      }
      EXPECT_EQ(next_line, c.lines);
      EXPECT_EQ(entries, c.entries);
      EXPECT_EQ(run.seen.entries.size(), c.entries);
    }
  }
}

// Watching changes no byte of any format, and the entries watched are the
// records the other formats write.
TEST(LineObserver, WatchingChangesNothingAndEntriesAreTheRecords) {
  std::string capture = example_capture();
  // A stretch of everything the rules tell apart, in random order.
  const std::string pieces[] = {
      "A.ZIP  1  01-01-93  a, \"quoted\" text\n",
      "   continued  with   blanks\n",
      "                               | Upl: someone\n",
      "\xc4\xc4\xc4\xc4\xc4\n",
      "B\xe9.ARC  22  02-02-93  caf\x82 \xb3 box\n",
      " | ====\n",
      "  |\xcd\xcd\xcd\n",
      "\n",
      "LONG.ZIP  1  2  " + std::string(300, 'w') + "\n",
  };
  unsigned state = 1;
  for (int i = 0; i < 400; ++i) {
    state = state * 1103515245u + 12345u;
    capture += pieces[(state >> 16) % std::size(pieces)];
  }
  for (const format_row& format : format_table()) {
    SCOPED_TRACE(format.name);
    settings config;
    config.format = format.format;
    const convert_result plain = convert(capture, config);
    const watched_run run = watched(capture, config);
    EXPECT_EQ(run.output.listing, plain.listing);
    EXPECT_EQ(run.output.console, plain.console);

    // The entries watched make, record by record, the json output.
    settings json;
    json.format = output_format::json;
    EXPECT_EQ(run.seen.json, convert(capture, json).listing);
  }
}

}  // namespace
}  // namespace listprep

namespace listprep {
namespace {

TEST(LineObserver, InferredLayoutReportsEveryLineOnceInOrder) {
  // An area of the default layout, then one of another board's layout.
  std::string capture = "Area 1\r\n";
  for (int i = 0; i < 30; ++i) {
    capture += "FIXED" + std::to_string(i) + ".ZIP  1234  01-02-93  Fixed " +
               std::to_string(i) + "\r\n";
  }
  capture += "==========================================\r\n";
  for (int i = 0; i < 30; ++i) {
    capture += "OTHER" + std::to_string(i) + ".ZIP  4,298  19-May-92 [0" +
               std::to_string(i % 10) + "] Other " + std::to_string(i) + "\r\n";
  }
  settings config;
  config.layout = layout_kind::automatic;
  testing::scripted_source source(capture);
  string_sink listing;
  string_sink console;
  recorder seen;
  auto_conversion run(source, listing, console, config);
  run.observe(&seen, &seen);
  run.run();
  ASSERT_EQ(seen.lines.size(), 62u);
  std::size_t entries = 0;
  for (std::size_t i = 0; i < seen.lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen.lines[i].line, i);
    if (seen.lines[i].role == line_role::entry) {
      EXPECT_EQ(seen.lines[i].entry, entries);
      ++entries;
    }
  }
  EXPECT_EQ(entries, run.entries());
  EXPECT_EQ(run.entries(), 60u);
  EXPECT_EQ(seen.entries.size(), 60u);
}

}  // namespace
}  // namespace listprep

namespace listprep {
namespace {

using taken_fields = std::vector<std::pair<field_kind, std::string>>;

// Watches CAPTURE converted in the layout CONFIG names, as the engine
// would: the inferred layout's conversion for --layout=auto.  Read in the
// pieces the reader asks for, or in random small pieces with SEED.
recorder watched_in_layout(const std::string& capture, settings config,
                           unsigned seed = 0) {
  testing::scripted_source source(capture);
  if (seed != 0) source.in_random_pieces(seed);
  string_sink listing;
  string_sink console;
  recorder seen;
  if (config.layout == layout_kind::automatic) {
    auto_conversion run(source, listing, console, config);
    run.observe(&seen, &seen);
    run.run();
  } else {
    conversion run(source, listing, console, config);
    run.observe(&seen, &seen);
    run.run();
  }
  return seen;
}

// Each line's text is the line as the conversion read it: line ends and
// CRs gone, nothing after a Ctrl-Z, a long line whole from its pieces, and
// with --screen the row the screen showed.
TEST(LineObserver, EachLinesTextIsTheLineAsRead) {
  const std::string long_name(2000, 'N');
  struct {
    const char* why;
    std::string capture;
    bool screen;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF",
       "FOO.ZIP  1  2  x\r\n   more\r\n\r\n",
       false,
       {"FOO.ZIP  1  2  x", "   more", ""}},
      {"CR alone, and bytes after the Ctrl-Z",
       "A.ZIP  1  2  x\r   more\rB.ZIP  3  4  y\r\x1a"
       "junk\rC.ZIP  5  6  "
       "z\r",
       false,
       {"A.ZIP  1  2  x", "   more", "B.ZIP  3  4  y"}},
      {"a name of 2000 characters, read in pieces",
       long_name + "\nX\n",
       false,
       {long_name, "X"}},
      {"replayed as the screen showed it",
       "More (Y/n)? \r            \rQM.ZIP  1234  01-01-93  Quick\r\n",
       true,
       {"QM.ZIP  1234  01-01-93  Quick"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (const layout_kind layout :
         {layout_kind::default_layout, layout_kind::automatic}) {
      settings config;
      config.screen = c.screen;
      config.layout = layout;
      for (const unsigned seed : {0u, 7u}) {
        recorder seen = watched_in_layout(c.capture, config, seed);
        std::vector<std::string> texts;
        for (const auto& [line, text] : seen.texts) {
          EXPECT_EQ(line, texts.size());
          texts.push_back(text);
        }
        // The screen's replay keeps trailing blanks the page shows as
        // they are; compare without them.
        for (std::string& text : texts) {
          while (!text.empty() && text.back() == ' ') text.pop_back();
        }
        EXPECT_EQ(texts, c.lines);
      }
    }
  }
}

// The fields stand where the conversion took them from, also where the
// record shows them otherwise: a date rewritten, a name joined from two
// words, a size with commas.
TEST(LineObserver, FieldsStandWhereTheyWereTaken) {
  using enum field_kind;
  {
    SCOPED_TRACE("the default layout");
    const recorder seen = watched_in_layout(example_capture(), settings());
    EXPECT_EQ(seen.taken.at(10),
              (taken_fields{{name, "UTILS12.EXE"},
                            {size, "202574"},
                            {date, "02-01-93"},
                            {description, "Utility pack 2.04 - the latest"}}));
    EXPECT_EQ(seen.taken.at(15), (taken_fields{{name, "GAME.ZIP"},
                                               {size, "12345"},
                                               {date, "03-04-93"},
                                               {description, "A fine game"}}));
    EXPECT_FALSE(seen.taken.contains(11));  // a continuation line
    EXPECT_FALSE(seen.taken.contains(0));   // a dropped line
  }
  {
    SCOPED_TRACE("an entry starting in a later piece of its line");
    const std::string capture =
        std::string(999, 'N') + "GAME.ZIP  123  03-04-93  A game\n";
    const recorder seen = watched_in_layout(capture, settings());
    const taken_fields& fields = seen.taken.at(0);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.back(),
              std::make_pair(description, std::string("A game")));
  }
  {
    SCOPED_TRACE("another board's layout, read with --layout=auto");
    std::string capture = "Area 1\r\n";
    for (int i = 0; i < 30; ++i) {
      capture += "ALIAS" + std::to_string(i % 10) +
                 "   COM  4,298  14-Feb-94  Alias " + std::to_string(i) +
                 "\r\n";
    }
    settings config;
    config.layout = layout_kind::automatic;
    const recorder seen = watched_in_layout(capture, config);
    ASSERT_EQ(seen.entries.size(), 30u);
    EXPECT_EQ(seen.entries[0][0], "ALIAS0.COM");
    EXPECT_EQ(seen.entries[0][1], "4298");
    EXPECT_EQ(seen.entries[0][2], "02-14-94");
    EXPECT_EQ(seen.taken.at(1), (taken_fields{{name, "ALIAS0   COM"},
                                              {size, "4,298"},
                                              {date, "14-Feb-94"},
                                              {description, "Alias 0"}}));
  }
}

}  // namespace
}  // namespace listprep
