// The standard deviation of a generated road's heights as the line model
// gives it, against the power law's antiderivative and, through the tyre
// filter, Simpson's rule in ln OMEGA (power_law_integrals.h), apart from
// the model's own quadrature.
#include "library/generate/road_deviation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/tool/power_law_integrals.h"

namespace niwelak::generate {
namespace {

constexpr double PI = std::numbers::pi;

using internal::testing::filteredPowerLawIntegral;
using internal::testing::powerLawIntegral;

struct Case {
  const char* name;
  double we, gwm0;
  DeviationBand band;
  double low, high;  // the integration range the band and step make [rad/m]
};

// The band runs from 2 pi / WU to 2 pi / WL or to the Nyquist frequency
// pi / step, whichever is lower.
const Case CASES[] = {
    {"code 6 on the defaults", 2.18, 6.0e-6, {0.1, 0.1, 100.0, 0.0}, 2 * PI / 100.0, PI / 0.1},
    {"code 4, WE 1.72", 1.72, 5.63e-5, {0.1, 0.1, 100.0, 0.0}, 2 * PI / 100.0, PI / 0.1},
    {"code 33 at step 0.05: the band ends at WL", 2.0, 1.6e-5, {0.05, 0.1, 100.0, 0.0}, 2 * PI / 100.0, 2 * PI / 0.1},
    {"code 19 at step 0.25", 2.14, 1.63e-2, {0.25, 0.1, 100.0, 0.0}, 2 * PI / 100.0, PI / 0.25},
    {"WE 1, band 0.5 to 20 m", 1.0, 1e-5, {0.1, 0.5, 20.0, 0.0}, 2 * PI / 20.0, 2 * PI / 0.5},
};

TEST(RoadDeviation, IsTheRootOfThePowerLawsIntegralOverTheBand) {
  for (const Case& c : CASES) {
    const double expected = std::sqrt(powerLawIntegral(c.we, c.gwm0, c.low, c.high));
    EXPECT_NEAR(lineModelDeviation(explicitClass(c.we, c.gwm0), c.band) / expected, 1.0, 1e-12) << c.name;
  }
}

TEST(RoadDeviation, ThroughTheTyreFilterIsTheFilteredIntegral) {
  for (const Case& c : CASES) {
    for (const double sla : {0.1, 0.3}) {
      DeviationBand band = c.band;
      band.tyreHalfLength = sla;
      const double expected = std::sqrt(filteredPowerLawIntegral(c.we, c.gwm0, sla, c.low, c.high));
      EXPECT_NEAR(lineModelDeviation(explicitClass(c.we, c.gwm0), band) / expected, 1.0, 1e-9) << c.name << ", SLA " << sla;
    }
  }
}

// A figure to hold the formula itself against: code 33, WE = 2, on the
// defaults, sigma^2 = GWM0 (1 / OMODD - 1 / OMEGA_N) = 1.6e-5 (100 / 2 pi -
// 0.1 / pi) m^2, sigma = 0.0159417 m.
TEST(RoadDeviation, OfCode33OnTheDefaults) {
  EXPECT_NEAR(lineModelDeviation(explicitClass(2.0, 1.6e-5), DeviationBand{}), 0.0159417, 5e-8);
}

}  // namespace
}  // namespace niwelak::generate
