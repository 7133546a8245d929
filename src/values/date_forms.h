// The forms of dates that read_date reads, as the README and the manual
// list them: each with words of the form and the dates they give, which a
// test holds read_date to, and the rule that orders its numbers.
#pragma once

#include <span>
#include <string_view>

namespace listprep {

struct date_example {
  std::string_view word;  // as a listing writes it
  std::string_view iso;   // the date it gives, YYYY-MM-DD
};

struct date_form {
  std::string_view form;
  std::span<const date_example> examples;
  std::string_view rule;  // how its numbers are ordered
};

inline constexpr date_example kNumericDates[] = {{"03-04-93", "1993-03-04"},
                                                 {"3/4/1993", "1993-03-04"},
                                                 {"25-12-93", "1993-12-25"},
                                                 {"12-25-93", "1993-12-25"},
                                                 {"04.03.93", "1993-03-04"}};
inline constexpr date_example kYearFirstDates[] = {
    {"93-03-04", "1993-03-04"}, {"1993-03-04", "1993-03-04"}};
inline constexpr date_example kSixDigitDates[] = {{"030493", "1993-03-04"}};
inline constexpr date_example kMonthNameDates[] = {
    {"04-Mar-93", "1993-03-04"},
    {"4 Mar 1993", "1993-03-04"},
    {"Mar 4, 1993", "1993-03-04"},
    {"12-September-93", "1993-09-12"},
    {"13-Juin-97", "1997-06-13"}};

inline constexpr date_form kDateForms[] = {
    {"three numbers between `-`, `/` or `.`", kNumericDates,
     "month first where the form leaves it open; a first number over 12 is "
     "a day, a second over 12 a day; with dots, day first; in the inferred "
     "layout, day first also where the area's other dates have a first "
     "number over 12 and none a second"},
    {"a year first", kYearFirstDates,
     "a first number over 31 or of four digits is a year, then month and "
     "day"},
    {"six digits", kSixDigitDates,
     "as MMDDYY in the default layout; in the inferred layout, in a column "
     "of such dates, MMDDYY where that is a date, else YYMMDD; a first pair "
     "over 31 is a year"},
    {"a month's name", kMonthNameDates,
     "English names in full, in three letters and `Sept`, and the names of "
     "French, German, Dutch, Italian and Spanish listings (`Juin`, `Okt`, "
     "`Mrz`, `M\xC3\xA4r` also in Latin-1 or the PC's code page), in any "
     "case"},
};

}  // namespace listprep
