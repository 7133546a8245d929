// The vote of an area's lines on its layout: the sketches of its lines
// counted by family and by the columns where names and texts start, and
// the verdict on how the area is read, its thresholds named in one place.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "layouts/inferred/auto_layout.h"
#include "layouts/inferred/entry_fields.h"
#include "layouts/inferred/token_shapes.h"

namespace listprep::inferred {

// The counts of an area's sketches.
struct vote {
  // Candidate lines by what their family's row says they tell.
  std::array<std::size_t, kEvidenceKinds> told{};
  std::size_t default_layout = 0;   // lines of the default layout
  std::size_t sizes = 0;            // lines with a size of one word
  std::size_t six_digit_sizes = 0;  // of them, six digits that are a date
  std::size_t lines = 0;            // non-blank lines
  std::array<std::uint16_t, kVoteColumns> name_columns{};
  std::array<std::uint16_t, kVoteColumns> text_columns{};
  // The texts' columns counted from their names' columns: one place where
  // the names of groups are indented by different depths.
  std::array<std::uint16_t, kVoteColumns> text_offsets{};
  // The columns of the names that have their text at a column.
  std::array<std::uint16_t, kVoteColumns> text_names{};
  // The columns of names alone on their lines.
  std::array<std::uint16_t, kVoteColumns> alone_columns{};
  // Lines whose fields make them a listing's lines on their own.
  std::size_t strong() const { return counted(evidence::fields); }
  // Lines of the families that count as E.
  std::size_t counted(evidence e) const {
    return told[static_cast<std::size_t>(e)];
  }
};

// The column most of COLUMNS' votes went to, and in VOTES how many did.
std::size_t mode_of(const std::array<std::uint16_t, kVoteColumns>& columns,
                    std::size_t* votes);

// Counts the line sketched S in V.
void count_line(vote& v, const sketch& s);

// True when V's area is a list of names alone, one a line, at the column
// *COLUMN receives.
bool names_alone(const vote& v, std::size_t* column);

// The verdict of V: the default layout, another layout, or undecided.
// NAME_ALONE_PAIRED counts lines of a name alone with their fields below.
layout_verdict decide(const vote& v, std::size_t name_alone_paired);

}  // namespace listprep::inferred
