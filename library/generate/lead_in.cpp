#include "library/generate/lead_in.h"

namespace niwelak::generate {

double blendWeight(double s) {
  if (s <= 0.0) return 0.0;
  if (s >= 1.0) return 1.0;
  return s * s * s * (10.0 + s * (-15.0 + 6.0 * s));
}

double blendWeightSlope(double s) {
  if (s <= 0.0 || s >= 1.0) return 0.0;
  const double u = s * (1.0 - s);
  return 30.0 * u * u;
}

void sampleLeadIn(std::span<const double> before, std::size_t blendPoints, std::span<double> out) {
  const std::size_t points = out.size();
  for (std::size_t i = 0; i < points; ++i) {
    // Point i lies `points - i` steps before the road; the blend spans
    // `blendPoints` steps, so s runs from 0 at its start to 1 at x = 0.
    const std::size_t stepsBefore = points - i;
    if (stepsBefore >= blendPoints) {
      out[i] = 0.0;
      continue;
    }
    const double s = 1.0 - static_cast<double>(stepsBefore) / static_cast<double>(blendPoints);
    out[i] = blendWeight(s) * before[i];
  }
}

}  // namespace niwelak::generate
