/*
 * Holds the table of layouts and looks one up by its exact, case-sensitive name; a row added to
 * the table is listed and found with no other change here.
 */
#include "layouts/layouts.h"

namespace listprep {
namespace {

constexpr layout_row kLayouts[] = {
    {layout_kind::default_layout, "design",
     "NAME  SIZE  MM-DD-YY  DESCRIPTION lines (the default)"},
    {layout_kind::automatic, "auto",
     "inferred from the listing itself, for other boards"},
};

}  // namespace

std::span<const layout_row> layout_table() { return kLayouts; }

bool find_layout(std::string_view name, layout_kind& layout) {
  for (const layout_row& row : kLayouts) {
    if (row.name == name) {
      layout = row.layout;
      return true;
    }
  }
  return false;
}

}  // namespace listprep
