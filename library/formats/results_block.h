#pragma once
// The contents of one block of the results file NIWZBIOR.WYN, one block per
// pass of the program, with every number as it was printed.
#include <optional>
#include <vector>

#include "library/formats/field_value.h"

namespace niwelak::tool {

// One interval of the spline: S(t) = AK t^3 + BK t^2 + CK t + DK, 0 <= t <= H.
struct SplineInterval {
  FieldValue AK, BK, CK, DK;
  int line = 0;
};

// One node of the profile: the abscissa XOD [m] and the height X [m].
struct ProfileNode {
  FieldValue XOD, X;
  int line = 0;
};

// Present only for blocks generated from a statistical description (IST = 0).
struct StatisticalDescription {
  FieldValue NRKOD, WE, GWM0, WKO;
  FieldValue ND, DOMEGA, WL, WU, DF2, OMODD, OMODG;
};

struct ResultsBlock {
  int firstLine = 0;
  int lastLine = 0;

  // First line of the block.
  FieldValue X1, NSPL, H;
  std::vector<SplineInterval> WPRDX;

  // The data section's own copies of X1 and H, and the tyre half length.
  FieldValue X1again, SLA, Hagain;
  // Profile statistics; the root mean square is not in the file.
  FieldValue mean, standardDeviation, minimum, maximum;
  std::vector<ProfileNode> profile;

  // Summary of the pass.
  FieldValue IST;
  std::optional<FieldValue> IFILTR;  // only when IST = 0
  FieldValue SLAagain;
  FieldValue NX, NY, DEX, DEY, ALX, ALY;
  std::optional<StatisticalDescription> statistical;  // only when IST = 0
};

}  // namespace niwelak::tool
