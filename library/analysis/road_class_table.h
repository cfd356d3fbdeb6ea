#pragma once
// `niwelak-tool classes`: every road class a road can be generated from,
// with the figures that tell them apart: WE and GWM0, the level Gd(n0) per
// spatial frequency and its ISO 8608 class, and the standard deviation of
// the heights a generated road of the class has, without and with the
// tyre filter.
#include <string>
#include <vector>

#include "library/generate/road_deviation.h"

namespace niwelak::tool {

struct RoadClassRow {
  enum class Source { FirstCatalogue, IsoCatalogue, Iso8608Letter };
  Source source = Source::FirstCatalogue;
  std::string code;       // "1" .. "19", "31" .. "36" (generate --class), "A" .. "H" (generate --iso8608)
  std::string polish;     // the program's label; empty for the ISO 8608 letters
  std::string roadType;   // in English
  std::string condition;  // in English; empty for the ISO 8608 letters
  double we = 0.0;
  double gwm0 = 0.0;      // [m^3/rad] at 1 rad/m
  double gdN0 = 0.0;      // [m^3] at n0 = 0.1 cycles/m
  char isoClass = '?';    // the ISO 8608 class gdN0 falls in
  double sigma = 0.0;          // [m], without the tyre filter
  double sigmaFiltered = 0.0;  // [m], with it
};

// The tyre half-length of the filtered column unless the user names
// another: the program's typical SLA [m].
inline constexpr double TYPICAL_TYRE_HALF_LENGTH = 0.1;

// Codes 1 to 19, 31 to 36, then A to H.  `band.tyreHalfLength` is the
// filter of the filtered column.
std::vector<RoadClassRow> roadClassTable(const generate::DeviationBand& band);

// A table to read, with a header that says what each column means.
std::string roadClassText(const std::vector<RoadClassRow>& rows, const generate::DeviationBand& band);

// One header line, then one row per class; numbers as the shortest
// decimal that reads back to the same double.
std::string roadClassCsv(const std::vector<RoadClassRow>& rows);

}  // namespace niwelak::tool
