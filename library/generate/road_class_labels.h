#pragma once
// What each code of the program's two catalogues stands for: the road type
// and condition as the program's tables print them (in Polish, where a
// row's "..." repeats the road type of the row above), and in English.
#include <optional>
#include <string>

namespace niwelak::generate {

struct RoadClassLabel {
  std::string polish;     // "Cementobeton bardzo dobry", "B bardzo dobra"
  std::string roadType;   // "cement concrete"; "ISO class B" for codes 31 to 36
  std::string condition;  // "very good"
};

// Codes 1 to 19 and 31 to 36.
std::optional<RoadClassLabel> catalogueLabel(int code);

}  // namespace niwelak::generate
