// How well --layout=auto reads the real listings in tests/layouts/work:
// the table of fields read right, entries found and false entries, per
// listing and per class, printed for whoever reports on it.  Only floors
// that every rule change must keep are asserted.  The listings set aside
// in tests/layouts/holdout are read only when LISTPREP_LAYOUTS_HOLDOUT=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/layout_accuracy.h"

namespace listprep {
namespace {

namespace fs = std::filesystem;

void check_directory(const fs::path& dir) {
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no listings in " << dir;
  const auto scores = testing::score_directory(dir);
  if (scores.empty()) GTEST_SKIP() << "no listings in " << dir;
  std::cout << "\n" << dir.filename().string() << ":\n";
  testing::print_table(std::cout, scores);
  for (const auto& s : scores) {
    SCOPED_TRACE(s.id);
    // No header row, total, modem line or prompt is ever an entry.
    EXPECT_EQ(s.false_entries, 0u);
    // Listings in the default layout are left to the default layout's rules,
    // unless another reading gets them right where those rules cannot (a
    // DOS directory's "NAME     EXT   SIZE  DATE" lines).
    if (s.listing_class == "design" &&
        s.verdicts.find('o') != std::string::npos) {
      EXPECT_GE(s.fields_right * 4, s.fields_total * 3) << s.verdicts;
    }
  }
}

TEST(Layouts, WorkListings) {
  check_directory(fs::path(LISTPREP_LAYOUTS_DIR) / "work");
}

TEST(Layouts, HoldoutListings) {
  const char* holdout = std::getenv("LISTPREP_LAYOUTS_HOLDOUT");
  if (holdout == nullptr || std::string(holdout) != "1") {
    GTEST_SKIP() << "set LISTPREP_LAYOUTS_HOLDOUT=1 to read the holdout";
  }
  check_directory(fs::path(LISTPREP_LAYOUTS_DIR) / "holdout");
}

TEST(Layouts, ScoresCountFieldsByName) {
  const std::string capture =
      "ADDICTIO.ZIP  4,298  19-May-92 [02] BBS Addiction\n"
      "CARDS.ZIP    12,345  20-May-92 [13] Cards\n"
      "Total of 2 files\n"
      "DOOM.ZIP    99,999  21-Jun-93 [14] Doom\n";
  const auto expected = testing::parse_expected(
      "# class=design-variant entries=3\n"
      "ADDICTIO.ZIP\t4298\t1992-05-19\tBBS Addiction\n"
      "CARDS.ZIP\t12345\t1992-05-21\tCards\n"
      "MISSING.ZIP\t1\t\tnot read\n");
  EXPECT_EQ(expected.listing_class, "design-variant");
  EXPECT_EQ(expected.entries, 3u);
  ASSERT_EQ(expected.rows.size(), 3u);
  const auto s = testing::score_listing("x", capture, expected);
  EXPECT_EQ(s.fields_total, 12u);
  EXPECT_EQ(s.fields_right, 7u);  // one date wrong, one entry not there
  EXPECT_EQ(s.found, 3u);
  EXPECT_EQ(s.false_entries, 0u);
  EXPECT_EQ(s.verdicts, "o");
}

}  // namespace
}  // namespace listprep
