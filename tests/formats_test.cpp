// The records of the output formats: the code page 437 table against the
// C library's converter, and tricky entries in every format.
#include "output/formats.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "text/code_page_437.h"

namespace listprep {
namespace {

using namespace std::string_literals;

// Converts TEXT with the C library's converter from code page 437 to
// UTF-8; false when it has no such converter.
bool iconv_utf8(const std::string& text, std::string& utf8) {
  // The target encoding comes first and the source second.
  const iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // A copy, because iconv takes its input through a pointer to characters that are not const.
  std::string in = text;
  // Room for the worst case: one code page byte is one character, and UTF-8 spends at most four
  // bytes on a character. The conversion therefore cannot stop for lack of space.
  utf8.assign(4 * text.size(), '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = utf8.data();
  std::size_t out_left = utf8.size();
  const std::size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
  iconv_close(cd);
  // A failed conversion marks the test as failed, but the function still returns true; false is
  // kept for a missing converter, which callers may treat as a reason to skip.
  EXPECT_NE(done, static_cast<std::size_t>(-1));
  // iconv has counted OUT_LEFT down by what it wrote. For the byte 0xC9 there is room for 4, 3 are
  // written and 1 is left, so the string shrinks to 3.
  utf8.resize(utf8.size() - out_left);
  return true;
}

TEST(CodePage437, EveryByteAsIconvConvertsIt) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const std::string byte(1, static_cast<char>(c));
    std::string expected;
    // A missing converter shows at the first byte, so the test is skipped before anything has been
    // compared.
    if (!iconv_utf8(byte, expected)) {
      GTEST_SKIP() << "the C library's iconv has no CP437 converter";
    }
    // Starts non-empty to show that the function appends: text already in the string must survive
    // in front of the new bytes.
    std::string utf8 = "x";
    append_cp437_as_utf8(utf8, byte);
    EXPECT_EQ(utf8, "x" + expected);
  }
  // All 256 at once: the output fills the room given for it exactly where
  // every byte takes three.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string expected;
  ASSERT_TRUE(iconv_utf8(all, expected));
  std::string utf8;
  append_cp437_as_utf8(utf8, all);
  EXPECT_EQ(utf8, expected);
  // 0xC9 is a box-drawing character that takes three bytes in UTF-8, so 100 of them must give 300.
  const std::string boxes(100, '\xc9');
  utf8.clear();
  append_cp437_as_utf8(utf8, boxes);
  EXPECT_EQ(utf8.size(), 300U);
}

// Fixed values that need no converter, so they are checked even where the test above is skipped.
// Codes such as 0x1b and 0x7f must map to themselves and not to the arrow and the house that a PC
// screen shows for them.
TEST(CodePage437, CodePoints) {
  EXPECT_EQ(cp437_code_point(0x00), U'\0');
  EXPECT_EQ(cp437_code_point(0x1b), U'\x1b');  // controls stay controls
  EXPECT_EQ(cp437_code_point(0x7f), U'\x7f');
  EXPECT_EQ(cp437_code_point(0x82), U'\u00e9');  // é
  EXPECT_EQ(cp437_code_point(0xc9), U'\u2554');  // ╔
  EXPECT_EQ(cp437_code_point(0xff), U'\u00a0');  // no-break space
}

TEST(Formats, TableNamesFormatsAndFilesOnce) {
  const std::span<const format_row> table = format_table();
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.front().format, output_format::listing);
  EXPECT_EQ(table.front().record, nullptr);  // the listing is laid out
  std::set<std::string_view> names;
  std::set<std::string_view> files;
  std::set<output_format> formats;
  for (const format_row& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_TRUE(files.insert(row.default_file).second);
    EXPECT_TRUE(formats.insert(row.format).second);
    EXPECT_FALSE(row.help.empty());
    EXPECT_EQ(&format_of(row.format), &row);
    output_format found = output_format::listing;
    ASSERT_TRUE(find_format(row.name, found));
    EXPECT_EQ(found, row.format);
    EXPECT_EQ(default_output_name(row.format), row.default_file);
    // The listing is laid out, the catalogue's rows are written by it.
    if (row.format != output_format::listing &&
        row.format != output_format::sqlite) {
      EXPECT_NE(row.record, nullptr);
    }
  }
  // The names and files the documentation and the scripts have promised.
  EXPECT_EQ(std::string(default_output_name(output_format::listing)),
            "newlist.dat");
  EXPECT_EQ(std::string(default_output_name(output_format::csv)),
            "newlist.csv");
  for (const char* wrong : {"", "CSV", "jsonl", "files_bbs", "listing "}) {
    output_format format = output_format::json;
    EXPECT_FALSE(find_format(wrong, format)) << wrong;
    EXPECT_EQ(format, output_format::json);
  }
}

// The output of CAPTURE in FORMAT, without csv's header line.
std::string records(const std::string& capture, output_format format) {
  settings config;
  config.format = format;
  // The member is called listing, but it holds the output in whatever format CONFIG asks for.
  std::string out = convert(capture, config).listing;
  const std::string header = format_header(config);
  EXPECT_EQ(out.substr(0, header.size()), header);
  // With an empty header this is the whole output. If the output were shorter than the header,
  // substr would throw and the test would fail here.
  return out.substr(header.size());
}

// The csv or json RECORD (FORMAT's) of an entry that starts the first line
// of a capture read from standard input, as it ends: with where the entry
// came from.
std::string from_first_line(std::string record, output_format format) {
  if (format == output_format::csv) {
    return record.insert(record.size() - 2, ",-,1");
  }
  return record.insert(record.size() - 2, R"(,"source":"-","line":1)");
}

const std::string kFields = "  100  01-01-93  ";
// Long enough that more text after it moves to a continuation line of the listing. The J.ZIP and
// K.ZIP rows below depend on that, so a shorter word would no longer test what they say.
const std::string kWord45(45, 'w');

// A capture and the exact record expected in each format. The capture and files_bbs hold code page
// 437 bytes, while csv and json hold UTF-8. The rows are filled by position, so the order of the
// members matters.
struct record_case {
  const char* why;
  std::string capture;
  std::string files_bbs;
  std::string csv;
  std::string json;
};

// One record in each format for the fields NAME (padded in files-bbs to
// NAME_PADDED), size 100, date 01-01-93, and a description given as it is
// in the capture's bytes, in csv and in json.
record_case row(const char* why, const std::string& capture,
                const std::string& name, const std::string& description,
                const std::string& csv_description,
                const std::string& json_description) {
  // "A.ZIP" has 5 characters and gets 8 spaces, so the description starts after 13. Names of 13 or
  // more get one space; without the test, 13 would get none, and a longer name would wrap the
  // unsigned subtraction round to a huge count.
  const std::size_t pad = name.size() < 13 ? 13 - name.size() : 1;
  // The description for csv arrives with any outer quotes already on it, because only some values
  // need them, while the one for json arrives without, because there the quotes are always added
  // here. A json record ends in a bare line feed, the other two in CR LF.
  return {why, capture,
          name + (description.empty() ? "" : std::string(pad, ' ')) +
              description + "\r\n",
          name + ",100,01-01-93," + csv_description + ",100,1993-01-01\r\n",
          R"({"name":")" + name + R"(","size":"100","date":"01-01-93",)" +
              R"("description":")" + json_description +
              R"(","size_bytes":100,"date_iso":"1993-01-01"})" + "\n"};
}

TEST(Formats, TrickyEntriesInEveryFormat) {
  const record_case cases[] = {
      row("a comma: quoted in csv", "A.ZIP" + kFields + "Tools, games\n",
          "A.ZIP", "Tools, games", R"("Tools, games")", "Tools, games"),
      row("double quotes: doubled in csv, escaped in json",
          "B.ZIP" + kFields + "The \"best\" one\n", "B.ZIP", "The \"best\" one",
          R"("The ""best"" one")", R"(The \"best\" one)"),
      row("a backslash: as it is in csv, escaped in json",
          "C.ZIP" + kFields + "Put in C:\\DOS\\UTIL\n", "C.ZIP",
          "Put in C:\\DOS\\UTIL", "Put in C:\\DOS\\UTIL",
          R"(Put in C:\\DOS\\UTIL)"),
      row("control characters: escaped in json, DEL too may stay raw",
          "D.ZIP" + kFields + "Bell\x07 tab\there \x1b[1mbold\x7f!\n", "D.ZIP",
          "Bell\x07 tab\there \x1b[1mbold\x7f!",
          "Bell\x07 tab\there \x1b[1mbold\x7f!",
          "Bell\\u0007 tab\\there \\u001b[1mbold\x7f!"),
      row("NUL, the first control character", "E.ZIP" + kFields + "a\0b\n"s,
          "E.ZIP", "a\0b"s, "a\0b"s, "a\\u0000b"),
      row("codes 128 to 255: bytes as they are in files-bbs, UTF-8 elsewhere",
          "F.ZIP" + kFields + "Caf\x82 \xc9\xcd\xbb \xe1ig \xff!\n", "F.ZIP",
          "Caf\x82 \xc9\xcd\xbb \xe1ig \xff!",
          "Caf\u00e9 \u2554\u2550\u2557 \u00dfig \u00a0!",
          "Caf\u00e9 \u2554\u2550\u2557 \u00dfig \u00a0!"),
      row("a code of 128 to 255 at the end of a line is trimmed there",
          "G.ZIP" + kFields + "Menu du caf\x82\n", "G.ZIP", "Menu du caf",
          "Menu du caf", "Menu du caf"),
      row("continuation lines joined, the credit cut",
          "H.ZIP" + kFields + "Nice game\n   for two\n   Upl: BOB\n", "H.ZIP",
          "Nice game for two", "Nice game for two", "Nice game for two"),
      row("a word broken hard joins with nothing",
          "I.ZIP" + kFields + std::string(120, 'x') + " end\n", "I.ZIP",
          std::string(120, 'x') + " end", std::string(120, 'x') + " end",
          std::string(120, 'x') + " end"),
      row("lines broken at spaces join with one space",
          "J.ZIP" + kFields + kWord45 + "   " + kWord45 + " z\n", "J.ZIP",
          kWord45 + " " + kWord45 + " z", kWord45 + " " + kWord45 + " z",
          kWord45 + " " + kWord45 + " z"),
      row("a separator where a continuation line starts ends the entry",
          "K.ZIP" + kFields + kWord45 + " ==== Next area ====\n", "K.ZIP",
          kWord45, kWord45, kWord45),
      row("a separator inside a line stays",
          "L.ZIP" + kFields + "one === two\n", "L.ZIP", "one === two",
          "one === two", "one === two"),
      row("no description: files-bbs has the name alone",
          "M.ZIP" + kFields + "\n", "M.ZIP", "", "", ""),
      row("a 12-character name: one space to the width",
          "ABCDEFGH.ZIP" + kFields + "x\n", "ABCDEFGH.ZIP", "x", "x", "x"),
      row("a 13-character name: still one space",
          "ABCDEFGHI.ZIP" + kFields + "x\n", "ABCDEFGHI.ZIP", "x", "x", "x"),
      row("a name longer than 13 moves the listing's columns",
          "A-RATHER-LONG-NAME.ZIP" + kFields + "Shifted description\n",
          "A-RATHER-LONG-NAME.ZIP", "Shifted description",
          "Shifted description", "Shifted description"),
      {"a quote in the size and in the date: neither is a value",
       "N.ZIP  1\"0  01-\"01-93  x\n", "N.ZIP        x\r\n",
       "N.ZIP,\"1\"\"0\",\"01-\"\"01-9\",x,,\r\n",
       R"({"name":"N.ZIP","size":"1\"0","date":"01-\"01-9","description":"x",)"
       R"("size_bytes":null,"date_iso":null})"
       "\n"},
      {"the date cut to 8 characters, read whole; a long size unpadded",
       "O.ZIP  123456789  01-01-1993  x\n", "O.ZIP        x\r\n",
       "O.ZIP,123456789,01-01-19,x,123456789,1993-01-01\r\n",
       R"({"name":"O.ZIP","size":"123456789","date":"01-01-19","description":"x",)"
       R"("size_bytes":123456789,"date_iso":"1993-01-01"})"
       "\n"},
  };
  for (const record_case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(records(c.capture, output_format::files_bbs), c.files_bbs);
    EXPECT_EQ(records(c.capture, output_format::csv),
              from_first_line(c.csv, output_format::csv));
    EXPECT_EQ(records(c.capture, output_format::json),
              from_first_line(c.json, output_format::json));
  }
}

// The default layout's records read the size word as bytes and the whole date
// word, month first, as a date; the listing's columns are not touched.
TEST(Formats, SizeInBytesAndIsoDateOfTheDesignLayout) {
  struct {
    std::string size, date;  // the words of the capture
    std::string bytes, iso;  // the csv fields; empty for json's null
  } cases[] = {
      {"1234", "03-04-93", "1234", "1993-03-04"},
      {"1,234,567", "12/31/99", "1234567", "1999-12-31"},
      {"1.234", "7/4/76", "1234", "1976-07-04"},
      {"{1234}", "1993-03-04", "1234", "1993-03-04"},
      {"0", "930304", "0", "1993-03-04"},
      // The date is read whole, though the listing cuts it to 8.
      {"12k", "19-May-92*", "", "1992-05-19"},
      {"120K", "03-04-1998", "", "1998-03-04"},
      {"25r", "02-29-1996", "", "1996-02-29"},
      // Not values: the fields stay empty.
      {"1,23,4", "00-00-80", "", ""},
      {"99999999999999999999999", "02-30-93", "", ""},
      {"-", "13-13-93", "", ""},
      {"(12)", "Yesterday", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size + " " + c.date);
    const std::string capture = "A.ZIP  " + c.size + "  " + c.date + "  x\n";
    const std::string shown = c.date.substr(0, 8);
    const std::string size_field =
        c.size.find(',') == std::string::npos ? c.size : "\"" + c.size + "\"";
    EXPECT_EQ(records(capture, output_format::csv),
              "A.ZIP," + size_field + "," + shown + ",x," + c.bytes + "," +
                  c.iso + ",-,1\r\n");
    const std::string json = records(capture, output_format::json);
    const std::string tail =
        R"("size_bytes":)" + (c.bytes.empty() ? "null" : c.bytes) +
        R"(,"date_iso":)" + (c.iso.empty() ? "null" : "\"" + c.iso + "\"") +
        R"(,"source":"-","line":1})" + "\n";
    EXPECT_TRUE(json.ends_with(tail)) << json;
    EXPECT_NE(json.find(R"("date":")" + shown + "\""), std::string::npos);
  }
  // A name alone: no size, no date.
  EXPECT_EQ(records("A.ZIP\n", output_format::csv), "A.ZIP,,,,,,-,1\r\n");
}

// The columns only the inferred layout's records hold, written from the
// fields it finds: csv joins the pairs into one field, json makes them an
// object; both take the pairs' text from the PC character set.
TEST(Formats, ColumnsOfTheInferredLayout) {
  settings config;
  config.layout = layout_kind::automatic;
  config.format = output_format::csv;
  const std::string default_header = "name,size,date,description";
  EXPECT_EQ(format_header(config),
            default_header +
                ",size_bytes,date_iso,downloads,flags,fields,source,line\r\n");
  const record_pair pairs[] = {{"cost", "Free"},
                               {"uploader", "J\x82R\"OME; X"}};
  record_fields found;
  found.name = "ADDICTIO.ZIP";
  found.size = "4,298";
  found.date = "19-May-9";
  found.description = "BBS Addiction";
  found.size_bytes = 4298;
  found.date_value = calendar_date{1992, 5, 19};
  found.downloads = 2;
  found.flags = "new";
  found.fields = pairs;
  found.source = "area 4.txt";
  found.line = 21;
  record_fields bare;
  bare.name = "A.ZIP";
  {
    record_writer writer(config);
    EXPECT_EQ(
        writer.record(found),
        "ADDICTIO.ZIP,\"4,298\",19-May-9,BBS Addiction,4298,1992-05-19,"
        "2,new,\"cost=Free; uploader=J\u00e9R\"\"OME; X\",area 4.txt,21\r\n");
    EXPECT_EQ(writer.record(bare), "A.ZIP,,,,,,,,,,0\r\n");
  }
  config.format = output_format::json;
  record_writer writer(config);
  EXPECT_EQ(writer.record(found),
            R"({"name":"ADDICTIO.ZIP","size":"4,298","date":"19-May-9",)"
            R"("description":"BBS Addiction","size_bytes":4298,)"
            R"("date_iso":"1992-05-19","downloads":2,"flags":"new",)"
            R"("fields":{"cost":"Free","uploader":"J)"
            "\u00e9"
            R"(R\"OME; X"},"source":"area 4.txt","line":21})"
            "\n");
  EXPECT_EQ(writer.record(bare),
            R"({"name":"A.ZIP","size":"","date":"","description":"",)"
            R"("size_bytes":null,"date_iso":null,"downloads":null,)"
            R"("flags":"","fields":{},"source":"","line":0})"
            "\n");
  // The default layout's records hold none of them; the first columns never
  // move.
  config.layout = layout_kind::default_layout;
  config.format = output_format::csv;
  EXPECT_EQ(format_header(config),
            default_header + ",size_bytes,date_iso,source,line\r\n");
  for (const layout_kind layout :
       {layout_kind::default_layout, layout_kind::automatic}) {
    const std::vector<record_column> columns = record_columns(layout);
    ASSERT_GE(columns.size(), 4U);
    EXPECT_EQ(columns[0].key, "name");
    EXPECT_EQ(columns[3].key, "description");
  }
}

// The json writer copies the strings that need no escaping itself and has
// the library escape the others: every byte, alone and beside others,
// comes out as the library's own dump() of the text writes it.
TEST(Formats, JsonStringsAsTheLibraryWritesThem) {
  settings config;
  config.format = output_format::json;
  record_writer writer(config);
  const auto expected = [](const std::string& description) {
    std::string utf8;
    append_cp437_as_utf8(utf8, description);
    return R"({"name":"N","size":"","date":"","description":)" +
           nlohmann::json(utf8).dump() +
           R"(,"size_bytes":null,"date_iso":null,"source":"-","line":1})" +
           "\n";
  };
  std::string all;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char c = static_cast<char>(code);
    all += c;
    for (const std::string& description :
         {std::string(1, c), "a" + std::string(1, c) + "z",
          std::string(3, c)}) {
      record_fields fields;
      fields.name = "N";
      fields.source = "-";
      fields.line = 1;
      fields.description = description;
      EXPECT_EQ(writer.record(fields), expected(description));
    }
  }
  record_fields fields;
  fields.name = "N";
  fields.source = "-";
  fields.line = 1;
  fields.description = all;
  EXPECT_EQ(writer.record(fields), expected(all));
}

TEST(Formats, DescriptionCutAt4999AsInTheListing) {
  // Continuation lines of 100 characters: words of four letters.
  std::string line;
  // 20 times "word " is 100 characters, the last a blank.
  for (int i = 0; i < 20; ++i) line += "word ";
  std::string capture = "P.ZIP" + kFields + "start\n";
  std::string joined = "start";
  for (int i = 0; i < 60; ++i) {
    capture += "   " + line + "\n";
    // Each line adds one joining space and 99 characters, its trailing blank being dropped. After
    // 60 lines the text has 5 + 60 * 100 = 6005 characters, well past the cut.
    joined += " " + line.substr(0, line.size() - 1);
  }
  // The cut falls inside a word: "start" and 49 lines make 4905 characters, and the next 94 end in
  // "wor". A cut moved back to the nearest blank would therefore fail the test.
  joined.resize(4999);
  while (joined.back() == ' ') joined.pop_back();
  for (output_format format :
       {output_format::files_bbs, output_format::csv, output_format::json}) {
    const std::string out = records(capture, format);
    EXPECT_NE(out.find(joined), std::string::npos);
    EXPECT_EQ(out.find(joined + " "), std::string::npos);
  }
  // Only this comparison shows that nothing at all follows the cut; the searches above would
  // accept other characters after it.
  EXPECT_EQ(records(capture, output_format::files_bbs),
            "P.ZIP        " + joined + "\r\n");
}

TEST(Formats, EveryEntryOfSeveralInOrder) {
  const std::string capture =
      "Area 1\r\nA.ZIP  1  01-01-93  a\r\n   more\r\n\r\nB.ZIP  2  02-02-93  "
      "b\r\n\x1a ignored";
  EXPECT_EQ(records(capture, output_format::csv),
            "A.ZIP,1,01-01-93,a more,1,1993-01-01,-,2\r\n"
            "B.ZIP,2,02-02-93,b,2,1993-02-02,-,5\r\n");
  EXPECT_EQ(convert(capture, settings()).listing, convert(capture).listing);
  // The header comes before a first record only, as the command writes
  // nothing at all without an entry.
  settings config;
  config.format = output_format::csv;
  EXPECT_EQ(convert("no entries\n", config).listing, "");
  EXPECT_EQ(convert("A.ZIP  1  01-01-93  a\n", config).listing,
            "name,size,date,description,size_bytes,date_iso,source,line\r\n"
            "A.ZIP,1,01-01-93,a,1,1993-01-01,-,1\r\n");
}

}  // namespace
}  // namespace listprep
