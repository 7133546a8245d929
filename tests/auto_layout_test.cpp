/*
 * Compares what the area reader returns for short literal listings with expectations written
 * beside them. A text is split into lines, read_area fills an area_reading, and the tests look at
 * its three sides: a verdict per area, a role and a reason per line, and the entries with their
 * fields. Areas the default layout's rules can handle must leave the entry list empty, while
 * another layout must give the expected entries and no invented ones. Tables of texts cover the
 * kinds of listing; the last test runs over whole captures cut into windows.
 */
#include "layouts/inferred/auto_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture_generator.h"
#include "support/layout_accuracy.h"
#include "support/scratch_files.h"

namespace listprep {
namespace {

using testing::capture_lines;

// Reads TEXT's lines with read_area.
area_reading read_text(const std::string& text) {
  // The split lines belong to this helper and are gone once it returns, yet callers go on to
  // compare names, sizes, dates and texts from the reading. What the reading reports must
  // therefore not depend on this vector staying alive.
  const auto lines = capture_lines(text);
  // A new reading for every call keeps one case's entries out of the next. Passing the same
  // area_reading to several calls is a separate promise of read_area, and ReuseGivesTheSameReading
  // tests it by calling read_area directly instead of going through here.
  area_reading reading;
  read_area(lines, reading);
  return reading;
}

// Gives one letter per area, in the order of the areas, so a single string comparison checks the
// number of areas as well as their verdicts. "do" means two areas, the first in the default layout
// and the second in another one; a reading with no areas gives the empty string, which is not the
// same as "u" for one undecided area.
std::string verdicts_of(const area_reading& reading) {
  std::string v;
  for (const auto& a : reading.areas) {
    // The letter u is what remains after the two named verdicts are ruled out. A further value
    // added to layout_verdict would show up here as u too, and would need its own letter before
    // the tests could tell it from an undecided area.
    v.push_back(a.verdict == layout_verdict::default_layout ? 'd'
                : a.verdict == layout_verdict::other        ? 'o'
                                                            : 'u');
  }
  return v;
}

// Looks up a field by walking the key and value pairs in order, so if a key occurs twice the first
// one counts. The value is returned as a string of its own and stays valid after the entry is
// gone.
std::string value_of(const auto_entry& e, std::string_view key) {
  for (const auto& f : e.fields) {
    if (f.first == key) return f.second;
  }
  // A missing key and a key with an empty value both come back as the empty string. The
  // expectations in the tables below name non-empty values, so there a missing field does fail the
  // comparison; an expected value of "" would prove nothing.
  return "";
}

// Pairs lines that can be thrown out by their own wording with entries that resemble them. ATZ
// alone is a modem line, but ATZ.COM with a size and a date is not; "Size date description" makes
// a header as column titles but not as the text after FILE.ZIP. The classifier sees one line at a
// time, so these answers cannot lean on the lines around it.
TEST(NeverAnEntry, HeadersTotalsAndModemLines) {
  const struct {
    std::string line;
    // The expected reason also fixes the expected return value: any reason except none means the
    // call must return true. The empty line belongs to the none cases, so blank lines are not this
    // function's to reject; RolesAndReasonsOfEachLine shows read_area dropping them with a reason
    // of their own.
    drop_reason reason;  // none: may be an entry
  } cases[] = {
      {"NAME  SIZE  DATE  DESCRIPTION", drop_reason::header},
      {"Filename      Size    Date      Description", drop_reason::header},
      {" #  File Name     Size  DLs  Description", drop_reason::header},
      {"Total of 8 NEW files", drop_reason::total},
      {"  12 files, 1,234 bytes", drop_reason::total},
      {"8 File(s)    123,456 bytes free", drop_reason::total},
      {"ATZ", drop_reason::modem},
      {"ATDT5551234", drop_reason::modem},
      {"CONNECT 14400", drop_reason::modem},
      {"CONNECT 2400/ARQ", drop_reason::modem},
      {"OK", drop_reason::modem},
      {"NO CARRIER", drop_reason::modem},
      // Entries that look a little like them.
      {"TOTAL.ZIP  1234  01-01-93  Totals for the year", drop_reason::none},
      {"NAMES.ZIP  1234  01-01-93  Name and date of birth", drop_reason::none},
      {"ATZ.COM    1234  01-01-93  Modem reset", drop_reason::none},
      {"OKAY.ZIP   1234  01-01-93  text", drop_reason::none},
      {"FILE.ZIP   1234  01-01-93  Size date description", drop_reason::none},
      // A name that starts with a digit is no count of files.
      {"4DOS55.ZIP  123456  01-01-93  File manager shell", drop_reason::none},
      {"", drop_reason::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Starts from a reason that no case expects, so a call that returned without writing through
    // the pointer would be caught by the second check. Starting from none would let the ordinary
    // entries pass even if the function left the variable untouched.
    drop_reason why = drop_reason::other;
    // Return value and reason are checked apart because they could disagree. For "8 File(s)
    // 123,456 bytes free" the call must return true and also say total; for "4DOS55.ZIP  123456
    // ..." it must return false and set the reason to none.
    EXPECT_EQ(never_an_entry(c.line, &why), c.reason != drop_reason::none);
    EXPECT_EQ(why, c.reason);
  }
}

// Pins down where the vote between the layouts tips. Three matching lines suffice for the default
// layout, and so do four out of six when the other two have day-month-name dates and bracketed
// counters. The case with counters after the date uses the same names, sizes, dates and texts as
// the three-line case, so the counters alone turn d into o. Two entries are too few and stay u.
TEST(ReadArea, Verdicts) {
  const struct {
    const char* why;
    std::string text;
    // One letter per expected area, as verdicts_of writes them. Prose still forms an area and is
    // expected as "u", while the empty text has no lines to form one and is expected as "".
    std::string verdicts;
  } cases[] = {
      {"the layout the default layout's rules read",
       "UTILS12.EXE  202574  02-01-93  Utility pack 2.04\n"
       "                               | more text\n"
       "ARJ241.EXE   240000  03-15-93  ARJ archiver\n"
       "LHA213.EXE    56789  04-01-93  LHA 2.13 archiver\n"
       "GAME.ZIP      12345  03-04-93  A fine game\n",
       "d"},
      // Where the vote for the default layout is won by the least.
      {"three lines, the fewest that tell",
       "UTILS12.EXE  202574  02-01-93  Utility pack 2.04\n"
       "ARJ241.EXE   240000  03-15-93  ARJ archiver\n"
       "LHA213.EXE    56789  04-01-93  LHA 2.13 archiver\n",
       "d"},
      {"two thirds of the lines in the layout",
       "UTILS12.EXE  202574  02-01-93  Utility pack 2.04\n"
       "ARJ241.EXE   240000  03-15-93  ARJ archiver\n"
       "LHA213.EXE    56789  04-01-93  LHA 2.13 archiver\n"
       "GAME.ZIP      12345  03-04-93  A fine game\n"
       "CARDS.ZIP    12,345  20-May-92  [13] Card games\n"
       "DOOM.ZIP    999,999  21-Jun-93  [14] The famous one\n",
       "d"},
      {"counters after the date: another layout",
       "UTILS12.EXE  202574  02-01-93 [12] Utility pack 2.04\n"
       "ARJ241.EXE   240000  03-15-93 [ 3] ARJ archiver\n"
       "LHA213.EXE    56789  04-01-93 [99] LHA 2.13 archiver\n",
       "o"},
      {"day-month-name dates",
       "ADDICTIO.ZIP  4,298  19-May-92\xFB [02] BBS Addiction\n"
       "CARDS.ZIP    12,345  20-May-92  [13] Card games\n"
       "DOOM.ZIP    999,999  21-Jun-93\xFE [14] The famous one\n",
       "o"},
      {"two entries are too few to tell",
       "FOO.ZIP  12k  A thing\nBAR.ZIP  13k  Another\n", "u"},
      {"prose", "Welcome to the board.\nPlease call again!\nBye.\n", "u"},
      {"empty", "", ""},
  };
  // The verdict alone is compared here; what is read from an area in another layout is the
  // business of the next test. Changing a threshold of the vote should show up in this table
  // first, since its cases sit close to the limits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(verdicts_of(read_text(c.text)), c.verdicts);
  }
}

// One listing of each kind the reading knows, and what it must take from
// its first entries.
TEST(ReadArea, EntriesOfOtherLayouts) {
  // Holds what one entry must look like, in the order in which the table rows are written as brace
  // lists. The members are filled by position, so inserting or moving one shifts the values of the
  // rows below. Printed text and parsed value are kept side by side for size and date, because the
  // text can be present when no exact value can be drawn from it.
  struct expected {
    // The size is expected as printed, without its wrapping: "4,298" keeps its comma, {12345}
    // loses its braces and "(12345 bytes)" gives "12345". A unit stays with the number, as in
    // "12k", "132 K" or "25r". It is empty when the listing has no sizes.
    std::string name, size;
    // Set when the listing prints a plain number, with or without commas: "4,298" gives 4298. A
    // figure with a unit such as 12k, 4K or 25r leaves it empty, since the number of bytes cannot
    // be recovered from a rounded or counted unit. An expected nullopt is a real demand here: a
    // value of 12000 or 12288 for "12k" would fail.
    std::optional<std::uint64_t> size_bytes;
    // The date is expected as printed, but with runs of blanks reduced to one: "May 18  1991" from
    // a directory listing becomes "May 18 1991". Brackets around it are dropped, and a time beside
    // it goes to the time field. Dashes that stand for no date, as in "-- --- --", give an empty
    // string.
    std::string date;
    // The order of day and month is settled by the listing, not by one row. "03/04/91" must be 3
    // April 1991 where the rows below hold 25/12/92 and 14/07/91, which can have the day first and
    // nothing else; "(03/04/93)" among rows without such proof is 4 March. A date without a year,
    // "Jun 1" with a time, has text but no value. Two-digit years reach both centuries: 910322 is
    // in 1991 and 011102 in 2001.
    std::optional<calendar_date> date_value;
    // Zero downloads and no download count are different results: "Dwnlds: 0" must give 0, while a
    // listing without counters gives nullopt. The limit in a column is six digits, so 123456 is a
    // count, but 1234567 in the same place is not and stays at the front of the description as
    // "1234567 A foo program".
    std::optional<std::uint64_t> downloads;
    // The flags hold "new" for entries with a mark byte after the date, such as \xFB or \xFE in
    // the first case, and are empty otherwise. The description is expected in one piece:
    // continuation lines are joined with a single blank, so "Card games for two" and the indented
    // "collection of four" become one text.
    std::string flags, description;
    // Further values under their keys, for example number, cost, ratio or crc. The default lets a
    // row leave the list out, which means that fields are not checked for that entry, not that it
    // has none: the row for AGENT#1.ZIP names no fields although its line starts with 050.02.
    std::vector<std::pair<std::string, std::string>> fields = {};
  };
  const struct {
    const char* kind;
    std::string text;
    // The number of entries in the whole text, so lines that must not become entries are covered
    // without being named. The ls -l case has four detail lines but expects 3, since the subdir
    // line is a directory. The site listing has six lines and expects 5, for its Dir line. Totals,
    // rulers and column titles are held out in the same way.
    std::size_t entries;
    // Expected values for the leading entries, compared by position; later entries may be left to
    // the count alone. Position can itself prove a skip: in the listing of sizes before names
    // without extensions the third expected entry is 100Hertz, so the line whose name is just 1
    // must have been passed over, which also explains 11 entries from twelve lines.
    std::vector<expected> first;
  } cases[] = {
      {"marks and counters",
       "ADDICTIO.ZIP  4,298  19-May-92\xFB [02] BBS Addiction\n"
       "CARDS.ZIP    12,345  20-May-92  [ 113] Card games for two\n"
       "                                collection of four\n"
       "DOOM.ZIP    999,999  21-Jun-93 \xFE (14) The famous one\n",
       3,
       {{"ADDICTIO.ZIP", "4,298", 4298, "19-May-92", calendar_date{1992, 5, 19},
         2, "new", "BBS Addiction"},
        {"CARDS.ZIP", "12,345", 12345, "20-May-92", calendar_date{1992, 5, 20},
         113, "", "Card games for two collection of four"},
        {"DOOM.ZIP", "999,999", 999999, "21-Jun-93", calendar_date{1993, 6, 21},
         14, "new", "The famous one"}}},
      {"numbered, cost and downloads last",
       "1.  12TRICKS.HAC  Free  12k  12 tricks virus text  0\n"
       "2.  VIRUS.TXT     Free  3k   More about viruses  14\n"
       "3.  HACKING.DOC   Free  120k A long read  7\n",
       3,
       {{"12TRICKS.HAC",
         "12k",
         std::nullopt,
         "",
         std::nullopt,
         0,
         "",
         "12 tricks virus text",
         {{"number", "1."}, {"cost", "Free"}}}}},
      {"volume catalogue with padded names",
       "050.01  CARDIAC .MWB  4K  Cardiac arrest\n"
       "050.02  AGENT#1 .ZIP  12K  Secret agent\n"
       "050.03  OTHERSYS.     3K  Other systems\n",
       3,
       {{"CARDIAC.MWB",
         "4K",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "Cardiac arrest",
         {{"number", "050.01"}}},
        {"AGENT#1.ZIP", "12K", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Secret agent"},
        {"OTHERSYS", "3K", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Other systems"}}},
      {"multi-column directory in records",
       "ENSOFT  .COM  25r : DISKPLOT.LBR 146r : ZMD150  .LBR1488r\n"
       "FOO     .COM  12r : BAR     .LBR  14r : BAZ     .LBR    1r\n"
       "Q       .COM   2r : W       .LBR   3r\n",
       8,
       {{"ENSOFT.COM", "25r", std::nullopt, "", std::nullopt, std::nullopt, "",
         ""},
        {"DISKPLOT.LBR", "146r", std::nullopt, "", std::nullopt, std::nullopt,
         "", ""},
        {"ZMD150.LBR", "1488r", std::nullopt, "", std::nullopt, std::nullopt,
         "", ""}}},
      {"unix ls -l",
       "./pub/amiga:\n"
       "total 4\n"
       "-rw-r--r--  1 ftp  ftp  12345 May 18  1991 AmigaGuide_Demo.lha\n"
       "drwxr-xr-x  2 ftp  ftp    512 Jun  1 12:30 subdir\n"
       "-rw-r--r--  1 ftp  ftp   2345 Jun  1 12:30 Other File.txt\n"
       "-rw-r--r--  1 ftp  ftp    999 1993-02-01 last.zip\n",
       3,
       {{"AmigaGuide_Demo.lha", "12345", 12345, "May 18 1991",
         calendar_date{1991, 5, 18}, std::nullopt, "", ""},
        {"Other File.txt",
         "2345",
         2345,
         "Jun 1",
         std::nullopt,
         std::nullopt,
         "",
         "",
         {{"time", "12:30"}}}}},
      {"FILES.BBS",
       "FOO.ZIP       A fine program for all\n"
       "BAR.ARJ       Another one\n"
       "BAZ.LZH       Third file here\n"
       "QUX.ZIP       Yet another\n"
       "              continued here\n"
       "ZAP.EXE       The last one\n",
       5,
       {{"FOO.ZIP", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "A fine program for all"}}},
      {"DESCRIPT.ION: the text one blank after the name",
       "FOO.ZIP A fine program for all\n"
       "BARBAZ.ARJ Another one\n"
       "B.LZH Third file here\n"
       "QUX12345.ZIP Yet another\n"
       "  continued here\n"
       "ZAP.EXE The last one\n",
       5,
       {{"FOO.ZIP", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "A fine program for all"},
        {"BARBAZ.ARJ", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Another one"}}},
      {"statistics under the name",
       "TOOL.ZIP\n Size: 5073  Date: 05/18/91  D/L: 76\n"
       "GAME.ZIP\n Size: 1234  Date: 05/19/91  D/L: 6\n"
       "THIRD.ZIP\n Size: 999  Date: 05/20/91  D/L: 1\n",
       3,
       {{"TOOL.ZIP", "5073", 5073, "05/18/91", calendar_date{1991, 5, 18}, 76,
         "", ""}}},
      {"size only, long names, uploader credit",
       "AmigaGuide_Demo.lha   310K  Demo of the hypertext\n"
       "   system. Uploaded by: JOE\n"
       "Another_Long_Name.lzh  81.6K  More\n"
       "Third.lha  12k  Three\n",
       3,
       {{"AmigaGuide_Demo.lha",
         "310K",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "Demo of the hypertext system.",
         {{"uploader", "JOE"}}}}},
      {"a paragraph under name (N bytes)",
       "GAME.ZIP (12345 bytes)\n"
       "A game of skill for\n"
       "two players.\n"
       "\n"
       "TOOL.ZIP (999 bytes)\n"
       "A tool.\n"
       "\n"
       "MORE.ZIP (1,234 bytes)\n"
       "More.\n",
       3,
       {{"GAME.ZIP", "12345", 12345, "", std::nullopt, std::nullopt, "",
         "A game of skill for two players."}}},
      {"size before the name",
       "  12345  FOO.ZIP   A foo program\n"
       "    345  BAR.ARJ   The bar\n"
       " 999999  BAZ.LZH   Bazzz\n",
       3,
       {{"FOO.ZIP", "12345", 12345, "", std::nullopt, std::nullopt, "",
         "A foo program"}}},
      {"sizes in braces, month-name dates with a four-digit year",
       "FOO.ZIP    {12345}  May 18, 1991  A foo program\n"
       "BAR.ARJ    {345}    Jun 1, 1992   The bar\n"
       "BAZ.LZH    {99}     Dec 31, 1993  Bazzz\n",
       3,
       {{"FOO.ZIP", "12345", 12345, "May 18, 1991", calendar_date{1991, 5, 18},
         std::nullopt, "", "A foo program"}}},
      {"month names in full",
       "FOO.ZIP    {12345}  September 1, 1993  A foo program\n"
       "BAR.ARJ    {345}    June 1, 1992       The bar\n"
       "BAZ.LZH    {99}     December 31, 1993  Bazzz\n",
       3,
       {{"FOO.ZIP", "12345", 12345, "September 1, 1993",
         calendar_date{1993, 9, 1}, std::nullopt, "", "A foo program"}}},
      {"downloads of six digits in a column",
       "FOO.ZIP     12345  123456  A foo program\n"
       "BAR.ARJ       345      12  The bar\n"
       "BAZ.LZH        99    4567  Bazzz\n",
       3,
       {{"FOO.ZIP", "12345", 12345, "", std::nullopt, 123456, "",
         "A foo program"},
        {"BAR.ARJ", "345", 345, "", std::nullopt, 12, "", "The bar"}}},
      {"seven digits in that column are no download count",
       "FOO.ZIP     12345  1234567  A foo program\n"
       "BAR.ARJ       345       12  The bar\n"
       "BAZ.LZH        99     4567  Bazzz\n",
       3,
       {{"FOO.ZIP", "12345", 12345, "", std::nullopt, std::nullopt, "",
         "1234567 A foo program"},
        {"BAR.ARJ", "345", 345, "", std::nullopt, 12, "", "The bar"}}},
      {"downloads of six digits in brackets",
       "QUX.ZIP    12,345  19-May-92  [123456] Quux\n"
       "ZAP.ARJ       345  20-May-92  [    12] Zap\n"
       "ZIP.LZH        99  21-Jun-93  [  4567] Zip\n",
       3,
       {{"QUX.ZIP", "12,345", 12345, "19-May-92", calendar_date{1992, 5, 19},
         123456, "", "Quux"}}},
      {"entries indented by twelve blanks, the most an entry may be",
       "            FOO.ZIP   12,345  19-May-92  [12] A foo program\n"
       "            BAR.ARJ      345  01-Jun-92  [ 3] The bar\n"
       "            BAZ.LZH       99  31-Dec-93  [99] Bazzz\n",
       3,
       {{"FOO.ZIP", "12,345", 12345, "19-May-92", calendar_date{1992, 5, 19},
         12, "", "A foo program"}}},
      {"day-first dates with dots",
       "FOO.ZIP     12345  18.05.91  Ein Programm\n"
       "BAR.ARJ       345  01.06.92  Noch eins\n"
       "BAZ.LZH        99  31.12.93  Drei\n",
       3,
       {{"FOO.ZIP", "12345", 12345, "18.05.91", calendar_date{1991, 5, 18},
         std::nullopt, "", "Ein Programm"},
        {"BAR.ARJ", "345", 345, "01.06.92", calendar_date{1992, 6, 1},
         std::nullopt, "", "Noch eins"}}},
      {"six-digit dates",
       "FOO.ZIP   12345  910518  A foo program\n"
       "BAR.ARJ     345  060192  The bar\n"
       "BAZ.LZH      99  931231  Bazzz\n",
       3,
       {{"FOO.ZIP", "12345", 12345, "910518", calendar_date{1991, 5, 18},
         std::nullopt, "", "A foo program"},
        {"BAR.ARJ", "345", 345, "060192", calendar_date{1992, 6, 1},
         std::nullopt, "", "The bar"}}},
      {"a statistics line between name and text",
       "FOO.ZIP\n"
       "  12345 bytes : 12 Dls : ULed on 05/18/91 : ULed by JOE\n"
       "  A foo program\n"
       "BAR.ARJ\n"
       "  345 bytes : 1 Dls : ULed on 06/01/92 : ULed by SAM\n"
       "  The bar\n"
       "BAZ.LZH\n"
       "  99 bytes : 0 Dls : ULed on 12/31/93 : ULed by AL\n",
       3,
       {{"FOO.ZIP",
         "12345",
         12345,
         "05/18/91",
         calendar_date{1991, 5, 18},
         12,
         "",
         "A foo program",
         {{"uploader", "JOE"}}}}},
      {"comma-separated catalogue",
       "\"FOO.ZIP\",12345,\"05-18-91\",\"A foo, program\"\n"
       "\"BAR.ARJ\",345,\"06-01-92\",\"The bar\"\n"
       "\"BAZ.LZH\",99,\"12-31-93\",\"Bazzz\"\n",
       3,
       {{"FOO.ZIP", "12345", 12345, "05-18-91", calendar_date{1991, 5, 18},
         std::nullopt, "", "A foo, program"}}},
      {"DOS directory",
       "GAMES1   ZIP     12345  05-18-91  10:22a\n"
       "GAMES2   ZIP       345  06-01-92   1:22p\n"
       "README            99  12-31-93  12:00p\n"
       "        3 file(s)      12789 bytes\n",
       3,
       {{"GAMES1.ZIP",
         "12345",
         12345,
         "05-18-91",
         calendar_date{1991, 5, 18},
         std::nullopt,
         "",
         "",
         {{"time", "10:22a"}}},
        {"GAMES2.ZIP", "345", 345, "06-01-92", calendar_date{1992, 6, 1},
         std::nullopt, "", ""},
        {"README", "99", 99, "12-31-93", calendar_date{1993, 12, 31},
         std::nullopt, "", ""}}},
      {"an archive's members: sizes, ratio, date and time first, the name last",
       "Original  Packed Ratio    Date     Time    Name\n"
       "-------- ------- ----- --------- --------  -------------\n"
       "   10664   10417  2.3% 03-Jun-98 19:02:36 +Desert.dmt\n"
       "    5406    2151 60.2% 03-Jun-98 19:02:36 +Desert.h1\n"
       "    4938    2569 47.9% 25-Jun-98 00:10:22 Desert.h10\n"
       "-------- ------- ----- --------- --------\n"
       "   21008   15137 27.9% 25-Jun-98 00:10:22   3 files\n",
       3,
       {{"Desert.dmt",
         "10664",
         10664,
         "03-Jun-98",
         calendar_date{1998, 6, 3},
         std::nullopt,
         "",
         "",
         {{"size2", "10417"}, {"ratio", "2.3%"}, {"time", "19:02:36"}}},
        {"Desert.h1", "5406", 5406, "03-Jun-98", calendar_date{1998, 6, 3},
         std::nullopt, "", ""}}},
      {"a site's files: a size and a path alone, folders between them",
       "       460  /pub/fish/abstract\n"
       "       Dir  /pub/fish/aquarium\n"
       "    855399  /pub/fish/fishes0.540\n"
       "     63628  /pub/fish/fishxref.lzh\n"
       "     14274  /pub/fish/aquarium/aquariu1.lzh\n"
       "       606  /pub/fish/readme\n",
       5,
       {{"/pub/fish/abstract", "460", 460, "", std::nullopt, std::nullopt, "",
         ""},
        {"/pub/fish/fishes0.540", "855399", 855399, "", std::nullopt,
         std::nullopt, "", ""}}},
      {"a checker's list: each file's CRC, then its name or path",
       "# Whole file CRCs generated by a checker.\n"
       "# CRC-32        filename\n"
       "# ------        --------\n"
       "2109513624b     README\n"
       " 217475474b     FileList\n"
       "2505911165b     Disk001/amigademo/Product-Info\n"
       "1127890384t     Disk001/colorful/read.me\n",
       4,
       {{"README",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "",
         {{"crc", "2109513624b"}}},
        {"FileList",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "",
         {{"crc", "217475474b"}}}}},
      {"8.3 names padded to their extensions, then only a description",
       "PCLOGO   PIC  A logo for the PC screen\n"
       "SETCOLOR BA   Sets the screen colours\n"
       "MENU     BAS  A menu program in BASIC\n"
       "TERM     DO   A terminal program\n"
       "CHESS    BAS  Chess for two players\n",
       5,
       {{"PCLOGO.PIC", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "A logo for the PC screen"},
        {"SETCOLOR.BA", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Sets the screen colours"}}},
      {"groups of names and texts at two depths, tags, names alone",
       "   Source files:\n"
       "      Display.c      Screens and status lines\n"
       "      Select.c       The pixel selection\n"
       "      Menu.c         The menu package\n"
       "      Errmsg.h\n"
       "   Pictures:\n"
       "         Scene01.pcx    Original lighting.\n"
       "         Scene02.pcx    New image under original lighting.\n"
       "         Scene03.pcx    Rotation of the image plane.\n",
       7,
       {{"Display.c", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Screens and status lines"},
        {"Select.c", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "The pixel selection"},
        {"Menu.c", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "The menu package"},
        {"Errmsg.h", "", std::nullopt, "", std::nullopt, std::nullopt, "", ""},
        {"Scene01.pcx", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Original lighting."},
        {"Scene02.pcx", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "New image under original lighting."},
        {"Scene03.pcx", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Rotation of the image plane."}}},
      {"sizes before names of no extension, columns after them",
       "ORIGINAL NAME                    AUTHOR            STYLE\n"
       " 161556  007Remix                Giz               Techno/Remix\n"
       " 100368  007Themes               JS                TVTheme/Mix\n"
       " 160575  1                       Frank             DanceMegamix\n"
       " 186340  100Hertz                UnderTaker        Techno/Synth\n"
       " 135724  100th                   Breeze            Ambient/Synth\n"
       " 104666  100YardDash             Dr.Awesome        Blues/Pop/Cool\n"
       "  44128  10FeetAway              Dr.Awesome        Pop/Synth\n"
       "  23324  10MinutesTrash          Mekkannik         Funk/Voice\n"
       " 312126  Amplifier               Unknown           Pop\n"
       " 129788  11NotesOnSand           HeatBeat          Funk/Pop\n"
       "  99444  11One                   Dr.Awesome        Instrum/Cool\n"
       " 290858  12thToll                David J.Putzier   Metal\n",
       11,
       {{"007Remix",
         "161556",
         161556,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "",
         {{"column", "Giz Techno/Remix"}}},
        {"007Themes", "100368", 100368, "", std::nullopt, std::nullopt, "", ""},
        {"100Hertz", "186340", 186340, "", std::nullopt, std::nullopt, "",
         ""}}},
      {"a column of six digits, every one a date: dates, YYMMDD",
       "ARC602.EXE   910322  The archiver, self-extracting\n"
       "PKZ110.EXE   921225  Zip and unzip\n"
       "LHA213.EXE   910714  Another archiver, from Japan\n"
       "ZOO210.ZIP   011102  Archives for Unix and DOS\n",
       4,
       {{"ARC602.EXE", "", std::nullopt, "910322", calendar_date{1991, 3, 22},
         std::nullopt, "", "The archiver, self-extracting"},
        {"PKZ110.EXE", "", std::nullopt, "921225", calendar_date{1992, 12, 25},
         std::nullopt, "", "Zip and unzip"},
        {"LHA213.EXE", "", std::nullopt, "910714", calendar_date{1991, 7, 14},
         std::nullopt, "", "Another archiver, from Japan"},
        {"ZOO210.ZIP", "", std::nullopt, "011102", calendar_date{2001, 11, 2},
         std::nullopt, "", "Archives for Unix and DOS"}}},
      {"a column of sizes, some of which could be dates: sizes",
       "ARC602.EXE   910322  The archiver, self-extracting\n"
       "PKZ110.EXE   136533  Zip and unzip\n"
       "LHA213.EXE   478210  Another archiver, from Japan\n"
       "ZOO210.ZIP   611440  Archives for Unix and DOS\n",
       4,
       {{"ARC602.EXE", "910322", 910322, "", std::nullopt, std::nullopt, "",
         "The archiver, self-extracting"}}},
      {"numbered groups side by side, a CRC of digits only between them",
       "    2 CMDFILES.HLP    24K   192  4475    19 ERRORX  .MAC     2K     9  "
       "7F9C\n"
       "    3 CLEANDIR.COM     2K    12  ADAF    14 SYSRCP2 .LIB    11K    81  "
       "790C\n"
       "    4 DEBUGRCP.ASM    28K   218  454D    21 GOTO    .MAC     4K    27  "
       "4536\n",
       6,
       {{"CMDFILES.HLP",
         "24K",
         std::nullopt,
         "",
         std::nullopt,
         192,
         "",
         "",
         {{"crc", "4475"}}},
        {"ERRORX.MAC",
         "2K",
         std::nullopt,
         "",
         std::nullopt,
         9,
         "",
         "",
         {{"crc", "7F9C"}}},
        {"CLEANDIR.COM",
         "2K",
         std::nullopt,
         "",
         std::nullopt,
         12,
         "",
         "",
         {{"crc", "ADAF"}}},
        {"SYSRCP2.LIB", "11K", std::nullopt, "", std::nullopt, 81, "", ""},
        {"DEBUGRCP.ASM",
         "28K",
         std::nullopt,
         "",
         std::nullopt,
         218,
         "",
         "",
         {{"crc", "454D"}}},
        {"GOTO.MAC",
         "4K",
         std::nullopt,
         "",
         std::nullopt,
         27,
         "",
         "",
         {{"crc", "4536"}}}}},
      {"a sources group's index: paths and words for names, postings",
       "cbw/part05\tv10i005: Crypt Breaker's Workbench, Part05/11\n"
       "cbw/patch01\tv10i041: Patch for CBW (use int instead of char)\n"
       "cfc\t\tv10i033: \"Compile\" sendmail.cf files into EASE\n"
       "4.3mathlib/part01 v16i043:  NOT AVAILABLE\n"
       "agef\t\tv10i023: Show disk usage by file age\n"
       "copytape\tv10i037: NEW version of magtape copy program\n",
       6,
       {{"cbw/part05",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "Crypt Breaker's Workbench, Part05/11",
         {{"number", "v10i005:"}}},
        {"cbw/patch01", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Patch for CBW (use int instead of char)"},
        {"cfc", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "\"Compile\" sendmail.cf files into EASE"},
        {"4.3mathlib/part01", "", std::nullopt, "", std::nullopt, std::nullopt,
         "", "NOT AVAILABLE"},
        {"agef", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Show disk usage by file age"},
        {"copytape", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "NEW version of magtape copy program"}}},
      {"ditto marks under the words of the text above, not at its column",
       "B71OAF.LIB\t\tBASIC run-time library (real-mode)\n"
       "B71OAJ.LIB\t\t  \"\t \"\t   \"\n"
       "B71OAN.LIB\t\t  \"\t \"\t   \"\n"
       "B71OBF.LIB\t\t  \"\t \"\t   \"\n"
       "B71OBJ.LIB\t\t  \"\t \"\t   \"\n"
       "LINK.EXE\t\tMicrosoft Segmented-Executable Linker\n"
       "ISAMDEMO.BAS\t\tISAM demonstration program\n"
       "AMAZRAYS.DAT\t\tSample data for ISAM demo\n"
       "UNPACK.EXE\t\tUtility for uncompressing files\n",
       9,
       {{"B71OAF.LIB", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "BASIC run-time library (real-mode)"},
        {"B71OAJ.LIB", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "BASIC run-time library (real-mode)"},
        {"B71OAN.LIB", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "BASIC run-time library (real-mode)"}}},
      {"a DESCRIPT.ION: names with blanks between quotes",
       "\"My Letter.doc\" The letter to the club\n"
       "\"%HOMEDRIVE%%HOMEPATH%\" directory\n"
       "build.xml exported SGML document\n"
       "\"misc.c#\" ASCII text, LF\n"
       "readme.txt Read this first\n",
       5,
       {{"My Letter.doc", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "The letter to the club"},
        {"%HOMEDRIVE%%HOMEPATH%", "", std::nullopt, "", std::nullopt,
         std::nullopt, "", "directory"},
        {"build.xml", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "exported SGML document"},
        {"misc.c#", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "ASCII text, LF"}}},
      {"names alone, some with a colon, their date and text indented below",
       "WD1002-0.U.cpm3\n"
       "\tKaypro 10X image with CP/M 3 installed.\n"
       "\tIncludes CP/NET 3.\n"
       "\n"
       "k10u-rld-h.logdisk:\n"
       "\t01/17/2020 08:29:55\n"
       "\tKaypro 10X\n"
       "\tAutoload Diskette #1, reload only\n"
       "k10hald1.logdisk:\n"
       "\t09/24/2003 10:51:23\n"
       "\tKaypro 10\n",
       3,
       {{"WD1002-0.U.cpm3", "", std::nullopt, "", std::nullopt, std::nullopt,
         "", "Kaypro 10X image with CP/M 3 installed. Includes CP/NET 3."},
        {"k10u-rld-h.logdisk", "", std::nullopt, "01/17/2020",
         calendar_date{2020, 1, 17}, std::nullopt, "",
         "Kaypro 10X Autoload Diskette #1, reload only"},
        {"k10hald1.logdisk", "", std::nullopt, "09/24/2003",
         calendar_date{2003, 9, 24}, std::nullopt, "", "Kaypro 10"}}},
      {"a tape's contents: paths between tildes, their notes indented",
       "~applications~\n"
       "    ~applications/calctool~\n"
       "\tPosted to comp.windows.news\n"
       "    ~applications/ched~\n"
       "\tAvailable from news-archive@sun.com\n"
       "\tMade at Sun\n"
       "~documents~\n"
       "    ~documents/psiber~\n"
       "\tCovered by a contribution form\n",
       3,
       {{"applications/calctool", "", std::nullopt, "", std::nullopt,
         std::nullopt, "", "Posted to comp.windows.news"},
        {"applications/ched", "", std::nullopt, "", std::nullopt, std::nullopt,
         "", "Available from news-archive@sun.com Made at Sun"},
        {"documents/psiber", "", std::nullopt, "", std::nullopt, std::nullopt,
         "", "Covered by a contribution form"}}},
      {"a list of names alone, boxes checked before them",
       "### The completion status of the files\n"
       "[x] README.md\n"
       "[x] configure\n"
       "[ ] Makefile.in\n"
       "[x] src/main.c\n"
       "[x] document/changelog\n"
       "[x] manual/numconv.1\n"
       "[x] message/lhelp.pot\n"
       "[x] install.sh\n"
       "[x] CODE_OF_CONDUCT.md\n"
       "[x] library/README.md\n"
       "[x] library/Makefile\n",
       10,
       {{"README.md",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "",
         {{"tag", "[x]"}}},
        {"Makefile.in", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         ""},
        {"src/main.c", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         ""},
        {"document/changelog", "", std::nullopt, "", std::nullopt, std::nullopt,
         "", ""}}},
      {"date, time and size first, the names after sizes of any width",
       "      03/10/97 11:36a 0 BF0.LOG\n"
       "      07/15/96 12:30a 7,574 BIND.TPL\n"
       "      03/10/97 11:39a 21,953 CALLS.OUT\n"
       "      07/15/96 12:30a 4,500 COMMON.TPL\n"
       "      07/15/96 12:30a 141,043 ACSE.TPL\n",
       5,
       {{"BF0.LOG",
         "0",
         0,
         "03/10/97",
         calendar_date{1997, 3, 10},
         std::nullopt,
         "",
         "",
         {{"time", "11:36a"}}},
        {"BIND.TPL", "7,574", 7574, "07/15/96", calendar_date{1996, 7, 15},
         std::nullopt, "", ""},
        {"CALLS.OUT", "21,953", 21953, "03/10/97", calendar_date{1997, 3, 10},
         std::nullopt, "", ""},
        {"COMMON.TPL", "4,500", 4500, "07/15/96", calendar_date{1996, 7, 15},
         std::nullopt, "", ""},
        {"ACSE.TPL", "141,043", 141043, "07/15/96", calendar_date{1996, 7, 15},
         std::nullopt, "", ""}}},
      {"an archiver's members of no extension, a path or a mark before them",
       "  138428   71602 48.2% 16-Apr-97 09:00:16 +iX-Guide\n"
       "     110     109  0.9% 05-Jul-97 13:48:46 +Start!\n"
       "    1465     898 38.7% 05-Jul-97 13:51:58 +Start!.info\n"
       "      23      23  0.0% 09-Jun-96 18:45:08  S/Startup-sequence\n"
       "    1778     812 54.3% 09-Jun-96 18:45:08  README\n",
       5,
       {{"iX-Guide",
         "138428",
         138428,
         "16-Apr-97",
         calendar_date{1997, 4, 16},
         std::nullopt,
         "",
         "",
         {{"ratio", "48.2%"}}},
        {"Start!", "110", 110, "05-Jul-97", calendar_date{1997, 7, 5},
         std::nullopt, "", ""},
        {"Start!.info", "1465", 1465, "05-Jul-97", calendar_date{1997, 7, 5},
         std::nullopt, "", ""},
        {"S/Startup-sequence", "23", 23, "09-Jun-96", calendar_date{1996, 6, 9},
         std::nullopt, "", ""},
        {"README", "1778", 1778, "09-Jun-96", calendar_date{1996, 6, 9},
         std::nullopt, "", ""}}},
      {"two lines an entry, the text after a bar on both",
       "AIRPORT.ARC     8,128   09/28/92 | C128 Game - You are the airtraffic\n"
       "Dwnlds: 0     DL Time   00:00:42 | controller\n"
       "\n"
       "ASTRA2A.SDA    18,432 | 07/16/92 | C=128 Avenging Astra Game\n"
       "Dwnlds: 3     DL Time   00:01:36 |\n"
       "\n"
       "MAHJONGG.SFX   15,360   07/22/92 | Mah-Jongg Game\n"
       "Dwnlds: 5     DL Time   00:01:16 | Be Careful!\n",
       3,
       {{"AIRPORT.ARC", "8,128", 8128, "09/28/92", calendar_date{1992, 9, 28},
         0, "", "C128 Game - You are the airtraffic controller"},
        {"ASTRA2A.SDA", "18,432", 18432, "07/16/92", calendar_date{1992, 7, 16},
         3, "", "C=128 Avenging Astra Game"}}},
      {"an online service's library: type after the name, labelled fields",
       "[72330,770]\n"
       "GIFLNK.ARC/Binary    Bytes:  23456, Count:  17, 04-Mar-90\n"
       "\n"
       "  Title   : GIF link utility\n"
       "  Keywords: GIF LINK\n"
       "\n"
       "[71510,1042]\n"
       "SHOW.ZIP/Binary    Bytes:   2310, Count:  42, 05-Mar-90\n"
       "\n"
       "  Title   : Viewer for pictures\n"
       "  Keywords: VIEW GIF\n"
       "\n"
       "[71510,1044]\n"
       "STUFF.TXT/Text    Bytes:   1310, Count:  7, 07-Mar-90\n"
       "\n"
       "  Title   : Notes on stuff\n",
       3,
       {{"GIFLNK.ARC",
         "23456",
         23456,
         "04-Mar-90",
         calendar_date{1990, 3, 4},
         17,
         "",
         "GIF link utility",
         {{"type", "Binary"}, {"keywords", "GIF LINK"}}},
        {"SHOW.ZIP", "2310", 2310, "05-Mar-90", calendar_date{1990, 3, 5}, 42,
         "", "Viewer for pictures"},
        {"STUFF.TXT",
         "1310",
         1310,
         "07-Mar-90",
         calendar_date{1990, 3, 7},
         7,
         "",
         "Notes on stuff",
         {{"type", "Text"}}}}},
      {"records of labelled lines, a package's name first",
       "PACKAGE NAME:  ConsoleKit-0.4.5-arm-1.tgz\n"
       "PACKAGE LOCATION:  ./slackware/l\n"
       "PACKAGE SIZE (compressed):  132 K\n"
       "PACKAGE DESCRIPTION:\n"
       "ConsoleKit: ConsoleKit (user, login, and seat tracking framework)\n"
       "ConsoleKit:\n"
       "ConsoleKit: ConsoleKit is a framework for tracking users.\n"
       "\n"
       "PACKAGE NAME:  GConf-3.2.6-arm-1.tgz\n"
       "PACKAGE SIZE (compressed):  1964 K\n"
       "PACKAGE DESCRIPTION:\n"
       "GConf: GConf (GNOME configuration library)\n"
       "\n"
       "Product Name:            AGTOC\n"
       "Author:                  Gunnar Klauberg\n"
       "Contact:                 Sorenremen 15, W2000 Hamburg 67, FRG\n"
       "                         gk@mcshh.hanse.de\n"
       "Notes:                   Builds a table of contents.\n"
       "@ENDNODE\n",
       3,
       {{"ConsoleKit-0.4.5-arm-1.tgz", "132 K", std::nullopt, "", std::nullopt,
         std::nullopt, "",
         "ConsoleKit (user, login, and seat tracking framework) ConsoleKit is "
         "a framework for tracking users."},
        {"GConf-3.2.6-arm-1.tgz", "1964 K", std::nullopt, "", std::nullopt,
         std::nullopt, "", "GConf (GNOME configuration library)"},
        {"AGTOC", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Builds a table of contents."}}},
      {"a name and a colon, its text, who made it in brackets far after",
       "Fish: Umsetzung der Bob-Demo von Cathy J. Wagner.\t\t    [fbs]\n"
       "\n"
       "CtrlIntuition: Schaltet Intuition aus.\t\t\t    [fbs]\n"
       "Sprites: Hardware-Sprite-Demo \t\t\t\t    [pit & fst]\n"
       "H.A.M: Demo zum HAM-Modus\t\t\t\t\t    [pit]\n",
       4,
       {{"Fish",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "Umsetzung der Bob-Demo von Cathy J. Wagner.",
         {{"tag", "[fbs]"}}},
        {"CtrlIntuition", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Schaltet Intuition aus."},
        {"Sprites",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "Hardware-Sprite-Demo",
         {{"tag", "[pit & fst]"}}},
        {"H.A.M", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Demo zum HAM-Modus"}}},
      {"a disk's contents after its number, dashes before the names",
       "#01: - PCQ-Entwicklungsumgebung   Pascal-Umgebung\n"
       "     - ShowVectors :              Anzeigen von SystemVektoren\n"
       "     - Fade :                     blendet Ascii-Tx zeilenweise ein.\n"
       "#02  - ShowDevs:                  ansprechbare Devs werden angezeigt\n"
       "     - Neptun:                    Textanzeiger\n"
       "     - Diesel.lib                 fuer Req.lib noetig\n",
       6,
       {{"PCQ-Entwicklungsumgebung",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "Pascal-Umgebung",
         {{"number", "#01:"}}},
        {"ShowVectors", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Anzeigen von SystemVektoren"},
        {"Fade", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "blendet Ascii-Tx zeilenweise ein."},
        {"ShowDevs",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "ansprechbare Devs werden angezeigt",
         {{"number", "#02"}}},
        {"Neptun", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "Textanzeiger"},
        {"Diesel.lib", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "fuer Req.lib noetig"}}},
      {"numbers in columns after the fields, the text on the line below",
       " 2842 PCPICOLR.LBR             X JIMLILL      861215    7560     13  "
       "35\n"
       "      Desc: color for Apple PCPI card\n"
       " 2849 MXH-AP53.AZM             X JIMLILL      861216   12600      5  "
       "35\n"
       "      Desc: MEX overlay for Apple PCPI SSC\n"
       " 3097 PCPISCR2.LBR             X W8SDZ        870109   18900      7  "
       "36\n"
       "      Desc: PCPI BackGrounder ii screen driver\n",
       3,
       {{"PCPICOLR.LBR",
         "7560",
         7560,
         "861215",
         calendar_date{1986, 12, 15},
         13,
         "",
         "color for Apple PCPI card",
         {{"numbers", "35"}}}}},
      {"the size and a day-first date after the text",
       "ARC602.EXE   The archiver, self-extracting       93184  03/04/91\n"
       "PKZ110.EXE   Zip and unzip                      136533  25/12/92\n"
       "LHA213.EXE   Another archiver, from Japan        47821  14/07/91\n"
       "ZOO210.ZIP   Archives for Unix and DOS           61440  02/11/90\n",
       4,
       {{"ARC602.EXE", "93184", 93184, "03/04/91", calendar_date{1991, 4, 3},
         std::nullopt, "", "The archiver, self-extracting"},
        {"PKZ110.EXE", "136533", 136533, "25/12/92",
         calendar_date{1992, 12, 25}, std::nullopt, "", "Zip and unzip"}}},
      {"names and texts at a TAB's column, some tagged between them",
       "README\t\t[s]\tgeneral overview\n"
       "ascii.txt\t\tASCII chart\n"
       "copying.doc\t[s]\tcopying information\n"
       "fbuf.c\t\t\tthe buffer code\n"
       "filelist\t[s]\tlist of all files\n"
       "fsf.doc\t\t[s]\tabout the foundation\n",
       6,
       {{"README",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "general overview",
         {{"tag", "[s]"}}},
        {"ascii.txt", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "ASCII chart"},
        {"copying.doc",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "copying information",
         {{"tag", "[s]"}}},
        {"fbuf.c", "", std::nullopt, "", std::nullopt, std::nullopt, "",
         "the buffer code"},
        {"filelist",
         "",
         std::nullopt,
         "",
         std::nullopt,
         std::nullopt,
         "",
         "list of all files",
         {{"tag", "[s]"}}}}},
      {"a library's members: dates with blanks, dashes for none",
       "A       .HZP     4r   0.50k Crunched  13 Feb 91  13 Feb 91  A-help "
       "2/13/91\n"
       "ABORT   .HZP     5r   0.62k Crunched  -- --- --  -- --- --  a-help "
       "6/12/88\n"
       "BA      .HZP    43r   5.37k Crunched  10 May 89  10 May 89  B-help\n"
       "CD      .HZP    30r   3.75k Crunched  07 Oct 89  07 Oct 89  C-help\n",
       4,
       {{"A.HZP", "4r", std::nullopt, "13 Feb 91", calendar_date{1991, 2, 13},
         std::nullopt, "", "A-help 2/13/91"},
        {"ABORT.HZP", "5r", std::nullopt, "", std::nullopt, std::nullopt, "",
         "a-help 6/12/88"}}},
      {"a gopher menu: each item's type before its name, its selector after "
       "a TAB",
       "iName             Size  Date      Description\t\n"
       "i------------     ----  ----      -----------\t\n"
       "0ATRPAT.MEX       3055  12-29-84  No description "
       "available\tATRPAT.MEX\n"
       "0AUTOMEX.INF     11392  07-13-94\tAUTOMEX.INF\n"
       "9AUTOMEX.IQF      7936  02-09-85  A packed help "
       "file\tCPM/MEX/AUTOMEX.IQF"
       "\thost\t70\n"
       "0FIX165.MEX       1264  04-28-86  Fix for version 1.65\tFIX165.MEX\n",
       4,
       {{"ATRPAT.MEX",
         "3055",
         3055,
         "12-29-84",
         calendar_date{1984, 12, 29},
         std::nullopt,
         "",
         "No description available",
         {{"selector", "ATRPAT.MEX"}}},
        {"AUTOMEX.INF",
         "11392",
         11392,
         "07-13-94",
         calendar_date{1994, 7, 13},
         std::nullopt,
         "",
         "",
         {{"selector", "AUTOMEX.INF"}}},
        {"AUTOMEX.IQF",
         "7936",
         7936,
         "02-09-85",
         calendar_date{1985, 2, 9},
         std::nullopt,
         "",
         "A packed help file",
         {{"selector", "CPM/MEX/AUTOMEX.IQF"}}}}},
      {"ditto marks alone for the text of the entry above",
       "B71OAF.LIB    12k  01-02-90  BASIC run-time library (real-mode)\n"
       "B71OAJ.LIB    13k  01-02-90    \"   \"    \"      \"\n"
       "B71OAN.LIB    14k  01-02-90    \"   \"    \"      \"\n"
       "LINK.EXE      55k  01-03-90  The linker\n",
       4,
       {{"B71OAF.LIB", "12k", std::nullopt, "01-02-90",
         calendar_date{1990, 1, 2}, std::nullopt, "",
         "BASIC run-time library (real-mode)"},
        {"B71OAJ.LIB", "13k", std::nullopt, "01-02-90",
         calendar_date{1990, 1, 2}, std::nullopt, "",
         "BASIC run-time library (real-mode)"}}},
      {"a Windows directory: the date and time first, the name with the "
       "machine and version after it",
       "05/07/2018  03:38 PM             1,141 spAPQ_Create_Setup.sql\n"
       "05/07/2018  03:24 PM               956 spAPQ_Create_Stops.sql\n"
       "  10/21/99  12:56p    203,616  Bindcli9.dll     I386       "
       "2.00.1380.1060\n"
       "  10/21/99  12:56p    259,936  Bindclin.dll     I386       "
       "2.00.1380.1060\n"
       "  04/22/99  19:19                  4,687 Iiadmhd.asp\t (X86)\n"
       "  05/04/99  19:19                  2,459 Template.asp\t(Alpha)\n",
       6,
       {{"spAPQ_Create_Setup.sql",
         "1,141",
         1141,
         "05/07/2018",
         calendar_date{2018, 5, 7},
         std::nullopt,
         "",
         "",
         {{"time", "03:38 PM"}}},
        {"spAPQ_Create_Stops.sql", "956", 956, "05/07/2018",
         calendar_date{2018, 5, 7}, std::nullopt, "", ""},
        {"Bindcli9.dll",
         "203,616",
         203616,
         "10/21/99",
         calendar_date{1999, 10, 21},
         std::nullopt,
         "",
         "",
         {{"time", "12:56p"}, {"column", "I386 2.00.1380.1060"}}},
        {"Bindclin.dll", "259,936", 259936, "10/21/99",
         calendar_date{1999, 10, 21}, std::nullopt, "", ""},
        {"Iiadmhd.asp",
         "4,687",
         4687,
         "04/22/99",
         calendar_date{1999, 4, 22},
         std::nullopt,
         "",
         "",
         {{"time", "19:19"}, {"column", "(X86)"}}}}},
      {"a continuation line of a bar alone",
       "GAME.ZIP      12k  19-May-92  A fine game\n"
       "TOOL.ARJ      33k  20-May-92  A tool for all\n"
       "                              |\n"
       "                              | and the rest of it\n"
       "DISK.LZH      44k  21-May-92  Disk tools\n",
       3,
       {{"GAME.ZIP", "12k", std::nullopt, "19-May-92",
         calendar_date{1992, 5, 19}, std::nullopt, "", "A fine game"},
        {"TOOL.ARJ", "33k", std::nullopt, "20-May-92",
         calendar_date{1992, 5, 20}, std::nullopt, "",
         "A tool for all and the rest of it"}}},
      {"dates last in brackets, control bytes before names",
       "\x04GRAPH.ZIP  23k  Graph plotter  (03/04/93)\n"
       "\x17PLOT.ZIP   2k   Plot tool  (3/5/93)\n"
       "\x19"
       "DRAW.ZIP   1k   Drawing  (03/06/1993)\n",
       3,
       {{"GRAPH.ZIP", "23k", std::nullopt, "03/04/93",
         calendar_date{1993, 3, 4}, std::nullopt, "", "Graph plotter"},
        {"PLOT.ZIP", "2k", std::nullopt, "3/5/93", calendar_date{1993, 3, 5},
         std::nullopt, "", "Plot tool"}}},
  };
  // A new kind of listing is added as another row above and needs no code here. Its sample should
  // be long enough to win the vote: the rows hold at least three entries, and those with weaker
  // signs, such as names alone or names without extensions, bring more lines.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const area_reading r = read_text(c.text);
    // The single letter demands one area as well as its verdict. Headings inside a sample, such as
    // "   Pictures:" or "~documents~", must therefore not split it; if they did, the string would
    // be longer than "o" and this check would fail.
    EXPECT_EQ(verdicts_of(r), "o");
    // This has to stop the test when it fails, because the loop below indexes r.entries by the
    // length of the expected list. With fewer entries than expected, going on would read past the
    // end of the vector. It also relies on a row not listing more expected entries than its own
    // count.
    ASSERT_EQ(r.entries.size(), c.entries);
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      // Adds the entry's position to the trace of the case's kind, so a failed comparison names
      // both. Without it, two rows with the same empty size or date could not be told apart in the
      // output.
      SCOPED_TRACE(i);
      const auto_entry& e = r.entries[i];
      const expected& x = c.first[i];
      // Names are expected in their usable form, not as printed. "CARDIAC .MWB" loses its padding
      // and becomes CARDIAC.MWB, "GAMES1   ZIP" gains the dot of its extension, "+Desert.dmt"
      // loses its mark, and the trailing dot of "OTHERSYS." is gone. Paths are kept whole, as in
      // /pub/fish/abstract.
      EXPECT_EQ(e.name, x.name);
      // Text and number are compared apart so that a failure tells whether the wrong column was
      // picked or the right one was converted badly. For "910322" the neighbours decide what it
      // is: it is a date where the whole column can be read as dates, but a size of 910322 when a
      // row such as 478210 below it cannot be one.
      EXPECT_EQ(e.size, x.size);
      EXPECT_EQ(e.size_bytes, x.size_bytes);
      EXPECT_EQ(e.date, x.date);
      // The comparison covers the optional as a whole, so a date where none is expected fails just
      // as a wrong one does. Six digits are accepted in two orders, chosen by what is possible:
      // 910518 is 18 May 1991, and 060192 in the same column is 1 June 1992.
      EXPECT_EQ(e.date_value, x.date_value);
      // The count may stand in brackets, in a column, behind a label or at the end of the line,
      // and all of these must arrive here as a plain number. "[ 113]" gives 113 and "[02]" gives
      // 2, so padding inside the brackets and leading zeros carry no meaning.
      EXPECT_EQ(e.downloads, x.downloads);
      EXPECT_EQ(e.flags, x.flags);
      // Covers what is taken out of the text as well as what is joined to it. An uploader credit
      // at the end moves to its field, leaving "Demo of the hypertext system."; a lone bar on a
      // continuation line adds nothing. Ditto marks are replaced by the text they repeat, and this
      // carries through several rows: B71OAN.LIB gets the text of B71OAF.LIB although the entry
      // directly above it held marks too.
      EXPECT_EQ(e.description, x.description);
      // Checks that the listed pairs are present with their values; other fields the reader may
      // have found are not looked at. A test for the absence of a field needs its own assertion,
      // as the reuse test has for fields.
      for (const auto& f : x.fields) EXPECT_EQ(value_of(e, f.first), f.second);
    }
  }
}

// Names and texts as far apart as a line is looked at: the columns the
// votes count stop short of the texts, and what is read is read from the
// names given.
TEST(ReadArea, TextsFarFromTheirNamesAreCountedSafely) {
  // The lines are built so that neither names nor texts line up. Every name has seven characters,
  // is indented by twice its index and is followed by 100 plus 40 times its index blanks, so the
  // text starts at column 107 + 42 * i: 107 for the first line and 317 for the last. Code that
  // counts votes per column must cope with positions this far out.
  std::string text;
  const std::vector<std::string> names = {"FOO.ZIP", "BAR.ARC", "BAZ.LZH",
                                          "QUX.ZOO", "ZAP.EXE", "ZIP.COM"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += std::string(i * 2, ' ') + names[i] +
            std::string(100 + i * 40, ' ') + "A text far out\n";
  }
  const area_reading r = read_text(text);
  // Whether entries are found is left open: an empty list passes, and neither the verdict nor the
  // number is checked. What is required is that reading ends normally and that a name, if one is
  // reported, is one of the six written above, not a piece of text or padding.
  for (const auto_entry& e : r.entries) {
    EXPECT_NE(std::find(names.begin(), names.end(), e.name), names.end());
  }
}

// The names an area of another layout gives, in order: words that name no
// file never become names, and the entries around them are not lost.
TEST(ReadArea, NoNameIsInvented) {
  // The texts here are built to tempt the reader. Some are listings with one misleading line or
  // phrase among real entries; others are forms, change logs or stories whose lines merely have
  // the shape of a name followed by a text. Both kinds matter, since a rule made strict enough to
  // refuse the second kind could begin to lose entries from the first.
  const struct {
    const char* kind;
    std::string text;
    // This is the complete list in order, not a leading part as in the test above, and an empty
    // list demands that nothing is read. Context decides what may stand in it: "More" and "Next"
    // are names when a size and a date follow, but the prompt "More (Y/n/=)?" before DISK.LZH is
    // skipped, and "Page", "Size" and "MISSING" are no names where only text follows them.
    std::vector<std::string> names;
  } cases[] = {
      {"a tree of folders drawn in UTF-8: its drawing is no name",
       "\xe2\x94\x82         \xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 $FADE0.asm   "
       "                          - A variation of screen fade routines\n"
       "\xe2\x94\x82         \xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 "
       "cheat_chubby_g.asm                     - Game init and poke routines\n"
       "\xe2\x94\x82         \xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 "
       "count_screen.asm                       - A variation of screen output\n"
       "\xe2\x94\x82         \xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 "
       "cracktro_mini.asm                      - Mini cracktro\n"
       "\xe2\x94\x82         \xe2\x94\x82         "
       "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 crk4.asm                          "
       "     - Mini cracktro for releases\n"
       "\xe2\x94\x82         \xe2\x94\x82         "
       "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 KR4_GFX1.C.bin                    "
       "     - Cracktro graphics\n"
       "\xe2\x94\x82         \xe2\x94\x82         "
       "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 kr4_tbl2.C.bin                    "
       "     - A trajectory table\n"
       "\xe2\x94\x82         \xe2\x94\x82         "
       "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80 loader.asm                        "
       "     - A loader\n",
       {"$FADE0.asm", "cheat_chubby_g.asm", "count_screen.asm",
        "cracktro_mini.asm", "crk4.asm", "KR4_GFX1.C.bin", "kr4_tbl2.C.bin",
        "loader.asm"}},
      {"a description starting with numbers and a word of capitals: no group",
       "F5429.GIF     794,286  25-Apr-96* [46] 386 VGA 286 utility EGA\n"
       "F5430.ZIP      12,345  26-Apr-96  [12] an archiver\n"
       "F5431.TXT     862,327  27-Nov-90  [80] 386 DOS 386 terminal source\n"
       "F5432.EXE       7,984  16-Jun-99  [10] 286 XMS 1993 fast shareware\n",
       {"F5429.GIF", "F5430.ZIP", "F5431.TXT", "F5432.EXE"}},
      {"a new user's form: names of persons after their labels",
       "Name: John Smith\n"
       "City: Chicago, IL\n"
       "Your Name: Mary Jones\n"
       "Phone: 555-1234\n"
       "Name: Alan Turner\n"
       "Real Name: Susan Clark\n"
       "Name: Peter\n",
       {}},
      {"remarks of prose with references in brackets far after them",
       "Note: the board is down on Sundays.          [1]\n"
       "Warning: uploads are checked for viruses.    [2]\n"
       "See: the bulletins for the rules.            [3]\n"
       "Important: keep your password safe.          [4]\n"
       "Tip: use the quick scan.                     [5]\n",
       {}},
      {"a list of changes, a dash before each",
       "- Fixed the pause prompt on slow lines\n"
       "- Sorting  by date and by size\n"
       "- Faster  reading of long captures\n"
       "- Colours  are kept\n"
       "- Added the catalogue\n"
       "- Removed  the old menus\n",
       {}},
      {"a change log: versions alone, their notes indented",
       "v1.3\n"
       "    Sorting by date\n"
       "v1.2\n"
       "    Fixed the pause prompt\n"
       "v1.1.2\n"
       "    Long names\n"
       "V1.0\n"
       "    The first release\n",
       {}},
      {"quoted speech starting the lines of a story",
       "\"Hello,\" he said, \"the board is up again.\"\n"
       "\"Is it?\" she asked.\n"
       "\"Yes!\" he typed back at once.\n"
       "\"Good,\" she wrote, and logged off.\n"
       "\"Bye.\" was all he sent.\n"
       "\"Really, now\" he thought.\n",
       {}},
      {"a board's table of uploaders: sizes and persons' names",
       "  1048576  Robert     Smith     Chicago\n"
       "   524288  Mary       Jones     Denver\n"
       "   262144  Alan       Turner    Boston\n"
       "   131072  Susan      Clark     Austin\n"
       "    65536  Peter      Walsh     Dallas\n"
       "    32768  Linda      Moore     Tucson\n"
       "    16384  James      Brown     Albany\n"
       "     8192  Karen      White     Reno\n"
       "     4096  David      Lewis     Salem\n"
       "     2048  Nancy      Young     Omaha\n"
       "     1024  Brian      Adams     Tulsa\n",
       {}},
      {"a word of bytes above 127 alone where FILES.BBS names stand",
       "FOO.ZIP       A fine program\n"
       "BAR.ZIP       Another program\n"
       "\xe2\x80\xa2\xe2\x80\xa2    A line of bullets\n"
       "BAZ.ZIP       The third one\n"
       "\xfe\xfe\xfe\xfe        A line of squares\n"
       "QUX.ZIP       The fourth one\n",
       {"FOO.ZIP", "BAR.ZIP", "BAZ.ZIP", "QUX.ZIP"}},
      {"a second size and date in the text after one letter",
       "ACE.ZIP      54k  11-Feb-94  B  54k 11-Feb-94  An ace program\n"
       "BEE.ZIP      14k  12-Feb-94  A  14k 12-Feb-94  Bees and more\n"
       "CAT.ZIP       4k  13-Feb-94  B   4k 13-Feb-94  Cats\n"
       "DOG.ZIP       3k  14-Feb-94  A   3k 14-Feb-94  Dogs\n",
       {"ACE.ZIP", "BEE.ZIP", "CAT.ZIP", "DOG.ZIP"}},
      {"DOS attributes first, the name last",
       "-a---      1184 14.03.1995 10:02:11 docs\\intro.txt\n"
       "-a---      2184 14.03.1995 10:02:11 docs\\readme.txt\n"
       "-a---      3184 15.03.1995 10:02:11 src\\main.c\n"
       "-a---      4184 16.03.1995 10:02:11 src\\util.c\n",
       {"docs\\intro.txt", "docs\\readme.txt", "src\\main.c", "src\\util.c"}},
      {"a pause prompt the next entry was written over",
       "GAME.ZIP      12k  19-May-92  A fine game\n"
       "TOOL.ARJ      33k  20-May-92  A tool for all\n"
       "More (Y/n/=)?                DISK.LZH      44k  21-May-92  Disk tools\n"
       "NEXT.ZIP      55k  22-May-92  Next one\n"
       "LAST.ZIP      66k  23-May-92  The last\n",
       {"GAME.ZIP", "TOOL.ARJ", "DISK.LZH", "NEXT.ZIP", "LAST.ZIP"}},
      {"programs named as prompts start, and one-letter names padded",
       "More           12k  19-May-92  Shows texts a page at a time\n"
       "Next           13k  19-May-92  Goes to the next window\n"
       "A       .COM    1k  20-May-92  The A tool\n"
       "B       .COM    2k  20-May-92  The B tool\n",
       {"More", "Next", "A.COM", "B.COM"}},
      {"status words, a page heading and a column's where FILES.BBS names "
       "stand",
       "FOO.ZIP       A fine program\n"
       "BAR.ZIP       Another program\n"
       "MISSING       This file is gone\n"
       "BAZ.ZIP       The third one\n"
       "QUX.ZIP       The fourth one\n"
       "Page          2 of the list\n"
       "ZAP.ZIP       The fifth one\n"
       "Size          The size column\n"
       "ZIP.ZIP       The sixth one\n",
       {"FOO.ZIP", "BAR.ZIP", "BAZ.ZIP", "QUX.ZIP", "ZAP.ZIP", "ZIP.ZIP"}},
  };
  // The verdict is not checked, so a text without names may be judged undecided or be given
  // another layout; either is fine as long as no entry comes out of it. This leaves room to change
  // the vote without touching the table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const area_reading r = read_text(c.text);
    std::vector<std::string> names;
    for (const auto_entry& e : r.entries) names.push_back(e.name);
    // Comparing the whole vectors catches an invented name, a lost entry and a changed order at
    // once. For "386 VGA 286 utility EGA" in a description, which has the number, name, number
    // shape of a second group on the line, a wrong split would add VGA to the list and fail here.
    EXPECT_EQ(names, c.names);
  }
}

// Follows one text line by line, with headings, a blank line, a total, a pause prompt and a modem
// message around three entries. The numbers at the ends of the literals are the zero-based line
// indexes used in the assertions, so inserting a line means renumbering the expectations below it.
TEST(ReadArea, RolesAndReasonsOfEachLine) {
  const std::string text =
      "Files in area 3: Utilities\n"                         // 0 heading
      "NAME          SIZE   DATE      DESCRIPTION\n"         // 1 header row
      "ADDICTIO.ZIP  4,298  19-May-92 [02] BBS Addiction\n"  // 2
      "                     more of it\n"                    // 3 continuation
      "CARDS.ZIP    12,345  20-May-92 [13] Cards\n"          // 4
      "\n"                                                   // 5
      "DOOM.ZIP    99,999  21-Jun-93 [14] Doom\n"            // 6
      "Total of 3 NEW files\n"                               // 7
      "More (Y/n)? \n"                                       // 8
      "NO CARRIER\n";                                        // 9
  const area_reading r = read_text(text);
  // Roles and reasons run parallel to the lines, with one element for each of the ten, including
  // lines that are dropped. Both sizes are asserted before use because the checks below index the
  // reasons directly, and a shorter vector would be read past its end.
  ASSERT_EQ(r.roles.size(), 10u);
  ASSERT_EQ(r.reasons.size(), 10u);
  // One-letter aliases let the expected vector be read as a column beside the text: d, d for the
  // heading and titles, then e, c for an entry with its second line. The blank line at index 5 is
  // dropped without ending the listing, as DOOM.ZIP at index 6 is an entry again.
  const line_role e = line_role::entry, c = line_role::continuation,
                  d = line_role::dropped;
  const std::vector<line_role> roles = {d, d, e, c, e, d, e, d, d, d};
  EXPECT_EQ(r.roles, roles);
  // Reasons are checked for the titles, the blank line, the total and the modem message. For the
  // area heading at index 0 and the pause prompt at index 8 the role alone is fixed, so the reason
  // given for those two can change without failing this test.
  EXPECT_EQ(r.reasons[1], drop_reason::header);
  EXPECT_EQ(r.reasons[5], drop_reason::blank);
  EXPECT_EQ(r.reasons[7], drop_reason::total);
  EXPECT_EQ(r.reasons[9], drop_reason::modem);
  ASSERT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries[0].first_line, 2u);
  EXPECT_EQ(r.entries[0].last_line, 3u);
}

// Two areas in one text use different layouts, and neither may sway the other. Counted together,
// four of the seven file lines are in the default layout and three are not; the expected result is
// instead a clear verdict for each part, split at the "File area" headings.
TEST(ReadArea, EachAreaVotesOnItsOwn) {
  const std::string text =
      "File area 1: Design\n"
      "UTILS12.EXE  202574  02-01-93  Utility pack 2.04\n"
      "ARJ241.EXE   240000  03-15-93  ARJ archiver\n"
      "LHA213.EXE    56789  04-01-93  LHA 2.13 archiver\n"
      "GAME.ZIP      12345  03-04-93  A fine game\n"
      "File area 2: Counters\n"
      "ADDICTIO.ZIP  4,298  19-May-92 [02] BBS Addiction\n"
      "CARDS.ZIP    12,345  20-May-92 [13] Cards\n"
      "DOOM.ZIP    99,999  21-Jun-93 [14] Doom\n";
  const area_reading r = read_text(text);
  EXPECT_EQ(verdicts_of(r), "do");
  ASSERT_EQ(r.areas.size(), 2u);
  EXPECT_EQ(r.areas[1].first_line, 5u);
  // The reading has entries from the second area and none for the four files of the first, whose
  // verdict leaves them to the default layout's rules. The entry list is shared by the areas, so
  // its index 0 is the first file of the second area, ADDICTIO.ZIP, and not UTILS12.EXE.
  ASSERT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries[0].name, "ADDICTIO.ZIP");
}

// A listing the rules cannot read gives no entries, never invented ones.
TEST(ReadArea, ProseMenusAndRequestTablesGiveNoEntries) {
  // These texts contain real file names and still must give nothing, because a name alone is weak
  // evidence. NOTE.TXT opens a line of prose, the request table has names and nothing beside them,
  // and the numbered list is short and has no sizes. Compare the accepted cases above: numbered
  // names are read there when sizes stand in a column, and names alone when boxes precede them
  // over ten lines or more.
  const std::string cases[] = {
      "Welcome to THE RUSTY MODEM, running since 1989.\n"
      "NOTE.TXT has the rules. Read it before you call 10 times a day.\n"
      "We have 12 nodes and 3,000 files online.\n"
      "\n"
      " [F]iles  [M]essages  [D]oors  [G]oodbye\n"
      "Command: F\n"
      "More (Y/n)?\n",
      // A request table of names: no sizes, no text, no column.
      "Requested:\nFOO.ZIP\nBAR.ZIP\nBAZ.ZIP\n",
      // Numbered names with text and nothing else: too little to go on.
      "1  FOO.ZIP  A fine program\n2  BAR.ZIP  Another one\n"
      "3  BAZ.ZIP  Third\n",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    const area_reading r = read_text(text);
    // The entry list is what counts; the verdict is left unchecked. An undecided area and one
    // recognised as holding no listing would both be correct answers for these texts.
    EXPECT_TRUE(r.entries.empty());
  }
}

// Runs one area_reading through a rich text, a poor one and the rich one again. Both have three
// lines and three entries, so a reader that appended instead of starting afresh would show 6
// entries, while one that kept old entries and overwrote only what it found would leave values
// from the first text in the second. The checks aim at both.
TEST(ReadArea, ReuseGivesTheSameReading) {
  const std::string big =
      "ADDICTIO.ZIP  4,298  19-May-92 [02] BBS Addiction with a long text\n"
      "CARDS.ZIP    12,345  20-May-92 [13] Cards\n"
      "DOOM.ZIP    99,999  21-Jun-93 [14] Doom\n";
  // Each line has a name, a size and a single letter of text, but no date, counter or mark.
  // Whatever the first text put into the downloads or the end of a description has nothing here to
  // overwrite it, so it disappears only if the reader clears it.
  const std::string small = "A.ZIP 1k x\nB.ZIP 2k y\nC.ZIP 3k z\n";
  const auto big_lines = capture_lines(big);
  const auto small_lines = capture_lines(small);
  area_reading r;
  read_area(big_lines, r);
  read_area(small_lines, r);
  EXPECT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.roles.size(), 3u);
  // A.ZIP takes the place ADDICTIO.ZIP had before. Its description must be "x" alone and not a
  // remainder of the longer text, the fields must be empty, and the downloads must be unset
  // instead of still holding the 2 read from [02].
  EXPECT_EQ(r.entries[0].name, "A.ZIP");
  EXPECT_EQ(r.entries[0].description, "x");
  EXPECT_TRUE(r.entries[0].fields.empty());
  EXPECT_FALSE(r.entries[0].downloads.has_value());
  // Going back to the first text shows that clearing did not damage the reading for later use: the
  // long description and the count, read from "[02]" as the number 2, must come back in full.
  read_area(big_lines, r);
  EXPECT_EQ(r.entries[0].description, "BBS Addiction with a long text");
  EXPECT_EQ(r.entries[0].downloads, 2u);
}

// The captures of the layout the default layout's rules read must stay theirs:
// design or undecided, never another layout.
TEST(ReadArea, CapturesOfTheExistingLayoutAreNeverOther) {
  // Collects whole captures from two sources: those stored under the golden directory and
  // generated ones. LISTPREP_GOLDEN_DIR has to be defined as a path when this is compiled, and a
  // path that does not exist makes the directory iterator throw, which fails the test. The order
  // in which a directory is walked is not fixed, so the index in a failure's trace may mean
  // another stored capture on another machine.
  std::vector<std::string> captures;
  for (const auto& dir :
       std::filesystem::directory_iterator(LISTPREP_GOLDEN_DIR)) {
    const auto capture = dir.path() / "capture";
    // record_values holds sizes and dates in other boards' forms on
    // purpose: it is not a listing of the default layout.
    if (std::filesystem::exists(capture) &&
        dir.path().filename() != "record_values") {
      captures.push_back(testing::read_file(capture));
    }
  }
  // Must stay before the generated captures are added. After them the vector could not be empty,
  // and a golden directory without usable captures would go unnoticed.
  ASSERT_FALSE(captures.empty());
  // The seeds are fixed numbers, 1 to 4 here and 5 and 6 for the two kinds below, and they differ
  // so that no two captures start from the same one. With n stored captures, a trace index from n
  // to n + 3 belongs to seeds 1 to 4, n + 4 to the colour capture and n + 5 to the one with long
  // descriptions.
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    captures.push_back(bench::generate_capture(bench::capture_kind::realistic,
                                               2u << 20, seed));
  }
  captures.push_back(
      bench::generate_capture(bench::capture_kind::colour, 1u << 20, 5));
  captures.push_back(bench::generate_capture(
      bench::capture_kind::long_descriptions, 1u << 20, 6));
  // Counts the areas recognised as the default layout over all captures. The checks inside the
  // loop forbid only one of the three verdicts, so a reader that never made up its mind would pass
  // them; this count is what rules that out at the end.
  std::size_t design = 0;
  for (std::size_t i = 0; i < captures.size(); ++i) {
    SCOPED_TRACE(i);
    std::string text;
    // Takes out carriage returns wherever they stand, not just before a line feed, so that lines
    // do not end in one when they are split. A carriage return in the middle of a line is removed
    // as well, and the text on its two sides then joins up.
    for (const char c : captures[i]) {
      if (c != '\r') text.push_back(c);
    }
    const auto lines = capture_lines(text);
    // Declared outside the window loop, so a capture of several windows also exercises reuse:
    // entries or areas left from one window would show up in the checks for the next.
    area_reading r;
    // In windows of a few thousand lines, as the program reads it.
    for (std::size_t at = 0; at < lines.size(); at += 3000) {
      const std::size_t n = std::min<std::size_t>(3000, lines.size() - at);
      // The window is a view of the lines and copies nothing, so lines must outlive the call. Cuts
      // fall at fixed distances whatever stands there: a window can begin in the middle of an area
      // or between an entry and its continuation lines, and even such a beginning must not be
      // taken for another layout.
      read_area(std::span(lines).subspan(at, n), r);
      for (const auto& a : r.areas) {
        // Undecided is accepted along with the default layout, since a window may hold areas with
        // too little to judge. The reader sees only its window, so first_line counts from the
        // window's start: in the message, the line in the capture is the sum of the two numbers.
        EXPECT_NE(a.verdict, layout_verdict::other)
            << "window at " << at << ", area at " << a.first_line;
        // The comparison adds 1 for an area in the default layout and 0 for an undecided one.
        design += a.verdict == layout_verdict::default_layout;
      }
      // Stated separately from the verdicts because it is what a user of the reading would notice:
      // an entry here would be one the default layout's rules also read from the same lines, or
      // one made from an area nobody could judge.
      EXPECT_TRUE(r.entries.empty());
    }
  }
  // A single recognised area among all the captures is enough. The check guards against a vote
  // that has stopped working altogether, not against a drop in how many areas are recognised.
  EXPECT_GT(design, 0u);
}

}  // namespace
}  // namespace listprep
