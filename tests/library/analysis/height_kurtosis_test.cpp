// The excess kurtosis of heights and its interval: exact figures of small
// series, refusals, and the interval's coverage over seeds on Gaussian
// roads (for which it is made) and its power on Laplace ones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/library/analysis/binomial_bounds.h"
#include "tests/library/each_stream.h"
#include "library/analysis/height_kurtosis.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"
#include "niwelak/error.h"

namespace niwelak::internal {
namespace {

using testing::binomialBounds;

// A square wave +-1 has m4 / m2^2 = 1, excess -2; its autocorrelation is
// -1 at lag 1, so the sum of rho^4 stops at lag 0 and the standard error is
// that of independent heights, sqrt(24 / n).  Two levels held over 8
// points each, a square wave of period 16, have the sample autocorrelation
// sum_t y_t y_t+h / sum_t y_t^2 = 1 - h / 4 + h / n for h <= 4 (checked
// against numpy's direct sum): positive up to lag 4, where a
// transform that wrapped the series round would give the periodic 0.
TEST(HeightKurtosis, ExactFiguresOfSmallSeries) {
  std::vector<double> alternating(400);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? 1.0 : -1.0;
  const KurtosisEstimate a = analysis::heightKurtosis(alternating);
  EXPECT_NEAR(a.excess, -2.0, 1e-12);
  EXPECT_NEAR(a.standardError, std::sqrt(24.0 / 400.0), 1e-12);
  EXPECT_NEAR(a.high - a.excess, 1.959964 * a.standardError, 1e-6 * a.standardError);
  EXPECT_NEAR(a.excess - a.low, 1.959964 * a.standardError, 1e-6 * a.standardError);

  const std::size_t n = 1600;
  std::vector<double> held(n);
  for (std::size_t i = 0; i < n; ++i) held[i] = (i / 8) % 2 ? 2.5 : 0.5;  // the mean 1.5 is taken out
  const KurtosisEstimate b = analysis::heightKurtosis(held);
  EXPECT_NEAR(b.excess, -2.0, 1e-12);
  double sum = 1.0;
  for (int h = 1; h <= 4; ++h) {
    const double rho = 1.0 - h / 4.0 + static_cast<double>(h) / n;
    sum += 2.0 * std::pow(rho, 4);
  }
  EXPECT_NEAR(b.standardError, std::sqrt(24.0 * sum / n), 1e-9);
}

TEST(HeightKurtosis, RefusesWhatHasNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> cases = {{1.0, 2.0, 3.0}, {0.5, 0.5, 0.5, 0.5, 0.5}, {1.0, nan, 2.0, 3.0}};
  for (const auto& c : cases) {
    EXPECT_THROW(analysis::heightKurtosis(c), niwelak::Error) << c.size();
  }
}

// Over 400 seeds of 1.6 km Gaussian roads the interval holds 0 at least as
// often as a 95 % interval may (at a risk of 1e-4), and is not so wide as
// to hold it always; a Laplace road of kurtosis 6 lies outside the
// interval nearly always.
EACH_STREAM_SUITE(HeightKurtosisOfEachStream);

TEST_P(HeightKurtosisOfEachStream, CoversGaussianRoadsAndTellsLaplaceOnes) {
  constexpr int SEEDS = 400;
  for (const double kurtosis : {3.0, 6.0}) {
    niwelak::GenerateOptions o;
    o.stream = GetParam();
    o.roadClass = *generate::iso8608Class('C');
    o.points = 16384;
    o.tracks = 1;
    o.seed = 2027;
    o.kurtosis = kurtosis;
    if (kurtosis > 3.0) o.kurtosisHold = 20.0;
    const auto planned = generate::planGeneration(o);
    ASSERT_TRUE(planned.plan) << planned.error;
    const generate::RoadSynthesizer synthesizer(*planned.plan);
    generate::Realization road = synthesizer.makeRealization();
    int holds = 0;
    for (int s = 0; s < SEEDS; ++s) {
      synthesizer.synthesize(static_cast<std::uint64_t>(s), road);
      const KurtosisEstimate k = analysis::heightKurtosis(road.track(0));
      holds += k.low <= 0.0 && 0.0 <= k.high;
    }
    if (kurtosis == 3.0) {
      EXPECT_GE(holds, binomialBounds(SEEDS, 0.95, 1e-4).low);
      EXPECT_LE(holds, SEEDS * 99 / 100);
    } else {
      EXPECT_LE(holds, SEEDS / 20) << "a Laplace road of kurtosis 6 taken for a Gaussian one";
    }
  }
}

}  // namespace
}  // namespace niwelak::internal
