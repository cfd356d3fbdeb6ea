#pragma once
// A lead-in in front of a road, so that a simulation starting on it starts
// at rest: flat at height 0, then, over its last `blend` metres, the road
// itself faded in by a weight w rising from 0 to 1,
//   z(x) = w((x + blend) / blend) r(x),   -blend <= x < 0,
// where r is the road continued before its start.  The weight is the
// quintic w(s) = s^3 (10 - 15 s + 6 s^2): its first and second
// derivatives vanish at both ends, so height, slope and curvature are
// continuous where the flat part ends and where the road begins.  The road
// from x = 0 on is left exactly as it was.
#include <cstddef>
#include <span>
#include <vector>

namespace niwelak::generate {

// w(s), 0 for s <= 0, 1 for s >= 1.
double blendWeight(double s);
// dw/ds.
double blendWeightSlope(double s);

// The blend, when none is asked for: half the lead-in, the other half flat.
inline constexpr double DEFAULT_BLEND_FRACTION = 0.5;

// A lead-in sampled at the road's step: `out` receives the heights at
// x = -n step, n = out.size() .. 1 (in that order), of which the last
// `blendPoints` fade in `before`, the road's own heights at the same
// points (before.size() == out.size()).  `blendPoints` is at most
// out.size().
void sampleLeadIn(std::span<const double> before, std::size_t blendPoints, std::span<double> out);

}  // namespace niwelak::generate
