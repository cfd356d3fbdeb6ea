#pragma once
// The periodogram of periodogram.h by a fast transform in double
// precision, for profiles longer than the direct sums allow.  Its rounding
// (a few units of 1e-16 of the profile's size) is far below what the
// printed digits of a results file leave, so it serves every comparison
// whose bound is not set by the last bits of single precision.
#include <span>
#include <vector>

#include "library/analysis/periodogram.h"

namespace niwelak::internal {

// Heights z(1..N) at the step H, N even and at least 2.
Periodogram fastProfilePeriodogram(std::span<const double> heights, double H);
// The same, the heights' memory given back once they are copied for the
// transform.
Periodogram fastProfilePeriodogram(std::vector<double>&& heights, double H);

// The direct sums serve the program's own blocks (1024 points), whose
// line-by-line comparison is bounded by the last bits of single precision;
// longer blocks can only come from the generator, whose lines scatter by
// their own size, and the direct sums' N^2 / 2 terms would cost seconds.
inline constexpr std::size_t DIRECT_PERIODOGRAM_POINTS = 2048;

// The direct periodogram up to DIRECT_PERIODOGRAM_POINTS, the fast one beyond.
Periodogram anyLengthPeriodogram(std::span<const double> heights, double H);

}  // namespace niwelak::internal
