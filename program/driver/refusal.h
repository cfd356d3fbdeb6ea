#pragma once
// Typed values that the later formulas cannot use (a zero step divides by
// zero, a negative length gives NaN heights) are refused right after their
// read; the stage then shows its prompt again and repeats the same read.
#include <cmath>

#include "program/textio/numbers.h"

namespace niwelak {

inline bool isPositiveFinite(Real value) { return std::isfinite(value) && value > 0.0f; }
inline bool isNonNegativeFinite(Real value) { return std::isfinite(value) && value >= 0.0f; }

// Tells the user that the value just typed is refused.
void reportRefusedValue(Integer statement);

}  // namespace niwelak
