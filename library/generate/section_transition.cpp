#include "library/generate/section_transition.h"

#include <cmath>
#include <numbers>

#include "library/generate/lead_in.h"

namespace niwelak::generate {

TransitionWeights transitionWeights(double s) {
  if (!(s > 0.0)) return {1.0, 0.0};
  if (s >= 1.0) return {0.0, 1.0};
  const double theta = std::numbers::pi / 2.0 * blendWeight(s);
  return {std::cos(theta), std::sin(theta)};
}

std::vector<TransitionWeights> transitionWeightsOnGrid(long long first, std::size_t count, double step, double start,
                                                       double length) {
  std::vector<TransitionWeights> weights(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double x = static_cast<double>(first + static_cast<long long>(k)) * step;
    weights[k] = transitionWeights((x - start) / length);
  }
  return weights;
}

}  // namespace niwelak::generate
