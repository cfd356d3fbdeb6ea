// The International Roughness Index against figures that the quarter car
// itself fixes: the closed-form response of its equations to a sinusoid,
// zero on any constant slope, and the bookkeeping of segments.
#include "library/analysis/iri.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/tool/quarter_car_response.h"

namespace niwelak::internal {
namespace {

constexpr double PI = std::numbers::pi;

using testing::sinusoidIri;

std::vector<double> sinusoid(double lambda, double A, double step, std::size_t points, double phase = 0.3) {
  std::vector<double> y(points);
  for (std::size_t i = 0; i < points; ++i) y[i] = A * std::sin(2 * PI * static_cast<double>(i) * step / lambda + phase);
  return y;
}

// A few figures of the closed form (quarter_car_response.h), worked out
// separately in numpy from the same equations: the two resonances of the
// car, near 2 m and 15 m, stand out.
TEST(Iri, ClosedFormOfTheSinusoid) {
  EXPECT_NEAR(sinusoidIri(2.0, 1e-3), 2.988854, 1e-5);
  EXPECT_NEAR(sinusoidIri(15.0, 1e-3), 0.407097, 1e-5);
  EXPECT_NEAR(sinusoidIri(0.5, 1e-3), 0.298603, 1e-5);
}

// The car runs over one stretch of whole wavelengths, at least 100 m, to
// let the start die away (its slowest mode falls by e every 7.4 m), and is
// measured over the next stretch of the same length.
TEST(Iri, SinusoidsFollowTheFrequencyResponse) {
  const double wavelengths[] = {0.5, 0.6, 0.8, 1.0, 1.5, 2.0, 2.4, 3.0, 5.0, 8.0, 11.0, 15.0, 20.0, 30.0, 50.0};
  struct Grid {
    double step, tolerance, shortest;
  };
  // 0.25 m is 50 and 25 steps at the first two grids; at 0.02 m and
  // 0.1 m it falls between points.  What remains is the profile's own
  // sampling: a sinusoid drawn straight between points and held per step,
  // with its rectified slope read once a step, keeps sin(pi / m) / (pi / m)
  // of its slope at m points a wavelength, give or take the phase of the
  // readings: at the default step of 0.1 m a wave of 0.5 m loses 16 %.
  const Grid grids[] = {{0.005, 1e-3, 0.5}, {0.01, 1e-3, 0.5}, {0.02, 1e-2, 0.5}, {0.1, 1.2e-2, 2.0}};
  for (const Grid& g : grids) {
    for (double lambda : wavelengths) {
      if (lambda < g.shortest) continue;
      const double stretch = lambda * std::ceil(100.0 / lambda - 1e-9);
      const auto points = static_cast<std::size_t>(std::llround((2 * stretch + 1.0) / g.step)) + 1;
      std::string why;
      const auto r = roughnessIndex(sinusoid(lambda, 2e-3, g.step, points), g.step, 0.0, stretch, why);
      ASSERT_TRUE(r) << why;
      ASSERT_GE(r->segments.size(), 2u);
      const IriSection& settled = r->segments[1];
      EXPECT_NEAR(settled.to - settled.from, stretch, 1e-9);
      const double expected = sinusoidIri(lambda, 2e-3);
      EXPECT_NEAR(settled.iri / expected, 1.0, g.tolerance) << "wavelength " << lambda << " m, step " << g.step;
    }
  }
}

TEST(Iri, ConstantSlopeGivesZero) {
  struct Case {
    double slope, offset, step;
  };
  // Smoothed with whole and fractional bases, and unsmoothed at 0.3 m.
  const Case cases[] = {{0.02, 3.0, 0.1}, {-0.05, -100.0, 0.01}, {0.0, 0.5, 0.07}, {0.1, 0.0, 0.3}};
  for (const Case& c : cases) {
    std::vector<double> y(static_cast<std::size_t>(200 / c.step) + 1);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = c.offset + c.slope * static_cast<double>(i) * c.step;
    std::string why;
    const auto r = roughnessIndex(y, c.step, 0.0, 50.0, why);
    ASSERT_TRUE(r) << why;
    EXPECT_LT(r->whole.iri, 1e-9) << c.slope << " " << c.step;
    for (const IriSection& s : r->segments) EXPECT_LT(s.iri, 1e-9);
    EXPECT_EQ(r->smoothed, c.step < 0.25);
  }
}

// The segments tile the profile, the last keeping what remains, and the
// whole is their mean weighted by their steps.
TEST(Iri, SegmentsTileTheProfileAndAverageToTheWhole) {
  const double step = 0.1, x0 = 12.5;
  std::vector<double> y(2501);  // 250 m
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double x = static_cast<double>(i) * step;
    y[i] = 1e-3 * std::sin(x / 1.7) + 4e-4 * std::sin(x * 2.9) + 2e-4 * std::cos(x * 0.31);
  }
  std::string why;
  const auto r = roughnessIndex(y, step, x0, 100.0, why);
  ASSERT_TRUE(r) << why;
  ASSERT_EQ(r->segments.size(), 3u);
  EXPECT_DOUBLE_EQ(r->whole.from, x0);
  EXPECT_NEAR(r->whole.to, x0 + 250.0, 1e-9);
  EXPECT_DOUBLE_EQ(r->segments[0].from, x0);
  EXPECT_NEAR(r->segments[2].to, x0 + 250.0, 1e-9);
  EXPECT_NEAR(r->segments[2].to - r->segments[2].from, 50.0, 1e-9);  // the shorter last one
  double weighted = 0;
  std::size_t steps = 0;
  for (std::size_t j = 0; j < r->segments.size(); ++j) {
    if (j > 0) {
      EXPECT_DOUBLE_EQ(r->segments[j].from, r->segments[j - 1].to);
    }
    weighted += r->segments[j].iri * static_cast<double>(r->segments[j].steps);
    steps += r->segments[j].steps;
  }
  EXPECT_EQ(steps, r->whole.steps);
  // 250 mm at 0.1 m lies between points: 2499 slopes reach 0.25 m ahead.
  EXPECT_EQ(r->whole.steps, 2498u);
  EXPECT_NEAR(weighted / static_cast<double>(steps), r->whole.iri, 1e-12 * r->whole.iri);
  // The index does not depend on where the profile starts.
  const auto shifted = roughnessIndex(y, step, -7.0, 100.0, why);
  ASSERT_TRUE(shifted);
  EXPECT_DOUBLE_EQ(shifted->whole.iri, r->whole.iri);

  // A stretch left with no step of its own (the last 0.05 m: its steps'
  // centres lie 0.125 m inside) joins the one before.
  const auto joined = roughnessIndex(y, step, 0.0, 124.975, why);
  ASSERT_TRUE(joined) << why;
  ASSERT_EQ(joined->segments.size(), 2u);
  EXPECT_NEAR(joined->segments[1].to, 250.0, 1e-9);
}

TEST(Iri, RefusesWhatItCannotMeasure) {
  struct Case {
    std::vector<double> y;
    double step, segment;
    const char* reason;
  };
  const std::vector<double> flat(200, 0.0);  // 19.9 m at 0.1 m
  std::vector<double> hole = flat;
  hole[17] = std::nan("");
  const Case cases[] = {
      {std::vector<double>(110, 0.0), 0.1, 0.0, "10.9 m long, shorter than the 11 m"},
      {{}, 0.1, 0.0, "0 m long"},
      {hole, 0.1, 0.0, "height 18 is not a finite number"},
      {flat, 0.0, 0.0, "step is not a positive number"},
      {flat, std::nan(""), 0.0, "step is not a positive number"},
      {flat, 0.1, 0.05, "at least one step"},
      {flat, 0.1, -1.0, "at least one step"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(roughnessIndex(c.y, c.step, 0.0, c.segment, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // Exactly 11 m is enough.
  std::string why;
  EXPECT_TRUE(roughnessIndex(std::vector<double>(111, 0.0), 0.1, 0.0, 0.0, why)) << why;
}

}  // namespace
}  // namespace niwelak::internal
