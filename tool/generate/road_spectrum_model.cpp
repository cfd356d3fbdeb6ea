#include "tool/generate/road_spectrum_model.h"

#include <cmath>

namespace niwelak::generate {

double RoadSpectrumModel::tyreFactorSquared(double omega) const {
  const double x = omega * tyreHalfLength;
  if (x == 0.0) {
    return 1.0;
  }
  const double f = std::sin(x) / x;
  return f * f;
}

double RoadSpectrumModel::density(double omega) const {
  if (!(omega > omegaLow) || !(omega < omegaHigh)) {
    return 0.0;
  }
  return gwm0 * std::pow(omega / REFERENCE_OMEGA, -we) * tyreFactorSquared(omega);
}

}  // namespace niwelak::generate
