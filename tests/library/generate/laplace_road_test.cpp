// Laplace roads against their model over many realizations: the kurtosis
// of the heights, their variance and PSD, each within five standard errors
// estimated from the realizations themselves (independent draws), so a
// correct generator passes for practically any seed while a wrong gamma
// shape, a variance that does not average 1 or a spectrum bent by the
// modulation fails.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/library/each_stream.h"
#include "tests/library/generate/collected_roads.h"
#include "tests/library/generate/spectral_estimates.h"
#include "library/generate/local_variance.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak::generate {
namespace {

using testing::covariance;
using testing::mean;

using testing::generateAll;
using testing::planOrDie;

constexpr double twoPi = 2.0 * std::numbers::pi;

GenerateOptions laplaceOptions(double kurtosis, std::uint64_t points, std::uint64_t realizations, double hold,
                               RandomStream stream = DEFAULT_RANDOM_STREAM) {
  GenerateOptions o;
  o.stream = stream;
  o.roadClass = *iso8608Class('C');
  o.step = 0.5;
  o.waveLow = 1.0;
  o.points = points;
  o.tracks = 1;
  o.realizations = realizations;
  o.kurtosis = kurtosis;
  o.kurtosisHold = hold;
  o.jobs = 4;
  o.seed = 0x1a91ace;
  return o;
}

// The variance of the heights of the road spectrum: the integral of the
// class PSD over the band of the lines the road has (each line carries its
// cell; the last cell ends at the Nyquist line).
double modelVariance(const GenerateOptions& o, std::size_t points) {
  const double dOmega = twoPi / (static_cast<double>(points) * o.step);
  const auto [lo, unused] = testing::cellOf(1, points / 2, dOmega);
  const auto [unused2, hi] = testing::cellOf(points / 2, points / 2, dOmega);
  return testing::powerLawIntegral(lo, hi, o.roadClass.we, o.roadClass.gwm0, o.waveLow, o.waveHigh);
}

EACH_STREAM_SUITE(LaplaceRoadOfEachStream);

// Every point of a Laplace road has the kurtosis K (the stretches of the
// local variance begin at a drawn point), so over R realizations the ratio
// of means mean(m4) / mean(m2)^2 of their mean powers m2, m4 estimates it,
// with the delta method's standard error from their sample covariances.
// The road is 4 km of 0.5 m steps and the variance is held over 20 m, so a
// road holds some 200 stretches.
TEST_P(LaplaceRoadOfEachStream, KurtosisOfTheHeightsIsTheTarget) {
  constexpr std::uint64_t N = 8192;
  constexpr std::uint64_t R = 160;
  for (const double target : {4.5, 6.0, 9.0}) {
    const GenerateOptions o = laplaceOptions(target, N, R, 20.0, GetParam());
    const auto roads = generateAll(o);
    std::vector<double> m2, m4;
    for (const auto& r : roads.tracks) {
      double s2 = 0.0, s4 = 0.0;
      for (double y : r[0]) {
        s2 += y * y;
        s4 += y * y * y * y;
      }
      m2.push_back(s2 / N);
      m4.push_back(s4 / N);
    }
    const double mu2 = mean(m2), mu4 = mean(m4);
    const double k = mu4 / (mu2 * mu2);
    const double variance = (covariance(m4, m4) / (mu2 * mu2 * mu2 * mu2) -
                             4.0 * mu4 * covariance(m2, m4) / std::pow(mu2, 5) +
                             4.0 * mu4 * mu4 * covariance(m2, m2) / std::pow(mu2, 6)) /
                            static_cast<double>(R);
    const double se = std::sqrt(variance);
    EXPECT_NEAR(k, target, 5.0 * se) << "K = " << target << ", standard error " << se;
    // The test has the power to tell the target from its neighbours.
    EXPECT_LT(5.0 * se, 0.5 * (target - 3.0)) << "K = " << target;
    // The level: the variance is the spectrum's, as the Gaussian road's.
    const double model = modelVariance(o, N);
    EXPECT_NEAR(mu2, model, 5.0 * std::sqrt(covariance(m2, m2) / R)) << "K = " << target;
  }
}

// The periodogram over bands of 32 lines, averaged over realizations, is
// the model's cell density: the modulation by a variance of mean 1 that is
// independent of the noise leaves the spectrum as it was.  The realizations'
// band ratios are independent, and their spread gives the standard error
// (the lines of a modulated road are not independent exponentials).
TEST_P(LaplaceRoadOfEachStream, PsdIsTheRoadSpectrum) {
  constexpr std::uint64_t N = 1024;
  constexpr std::uint64_t R = 96;
  constexpr std::size_t m = 32;
  const GenerateOptions o = laplaceOptions(6.0, N, R, 10.0, GetParam());
  const auto roads = generateAll(o);
  const double dOmega = twoPi / (static_cast<double>(N) * o.step);
  const testing::DirectDft dft(N);
  std::vector<std::size_t> lines;
  std::vector<double> model;
  for (std::size_t k = 1; k < N / 2; ++k) {
    const auto [lo, hi] = testing::cellOf(k, N / 2, dOmega);
    const double g =
        testing::powerLawIntegral(lo, hi, o.roadClass.we, o.roadClass.gwm0, o.waveLow, o.waveHigh) / dOmega;
    if (g > 0.0) {
      lines.push_back(k);
      model.push_back(g);
    }
  }
  ASSERT_GE(lines.size(), 4 * m);
  std::vector<std::vector<double>> bands(lines.size() / m);
  for (const auto& r : roads.tracks) {
    std::vector<double> ratio(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ratio[i] = 2.0 * std::norm(dft.at(r[0], lines[i])) / (static_cast<double>(N * N) * dOmega) / model[i];
    }
    for (std::size_t b = 0; b < bands.size(); ++b) {
      double s = 0.0;
      for (std::size_t i = b * m; i < (b + 1) * m; ++i) s += ratio[i];
      bands[b].push_back(s / m);
    }
  }
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const double se = std::sqrt(covariance(bands[b], bands[b]) / R);
    EXPECT_NEAR(mean(bands[b]), 1.0, 5.0 * se) << "lines " << lines[b * m] << ".." << lines[b * m + m - 1];
    EXPECT_LT(se, 0.15) << "band " << b;
  }
}

// A hold as long as the road makes one stretch: each realization is the
// Gaussian road times the square root of one gamma draw, whose kurtosis is
// 3 (1 + 1 / shape) in closed form.
TEST(LaplaceRoad, ShapeOfOneStretchIsTheClosedForm) {
  for (const double target : {4.0, 6.0, 12.0}) {
    const GenerationPlan plan = planOrDie(laplaceOptions(target, 1024, 1, 1e6));
    ASSERT_EQ(plan.holdPoints(), plan.synthesizedPoints);
    const RoadSynthesizer synthesizer(plan);
    EXPECT_NEAR(synthesizer.varianceShape(), 3.0 / (target - 3.0), 1e-9 * 3.0 / (target - 3.0)) << target;
  }
}

// The gamma draws: mean 1 and variance 1 / shape, for shapes either side
// of 1 (two branches of the draw), over 200000 draws.
TEST(LaplaceRoad, LocalVarianceIsGammaOfMeanOne) {
  for (const double shape : {0.3, 1.0, 2.5}) {
    const std::vector<double> v = localVariance(7, 1, 200000, 1, shape);
    const double mu = mean(v);
    const double var = covariance(v, v);
    EXPECT_NEAR(mu, 1.0, 5.0 * std::sqrt(1.0 / shape / v.size())) << shape;
    // The variance of the sample variance of a gamma: (mu4 - sigma^4) / n,
    // mu4 = 3 (shape + 2) / shape^3 for a mean-1 gamma.
    const double mu4 = 3.0 * (shape + 2.0) / (shape * shape * shape);
    EXPECT_NEAR(var, 1.0 / shape, 5.0 * std::sqrt((mu4 - 1.0 / (shape * shape)) / v.size())) << shape;
  }
}

// The stretches: every point of one stretch has its value, stretches are
// `hold` points long but one shorter, and they begin at a drawn point.
TEST(LaplaceRoad, StretchesHoldTheirVariance) {
  const std::size_t points = 1000, hold = 64;
  const std::vector<double> v = localVariance(11, 3, points, hold, 2.0);
  std::vector<std::size_t> runs;
  std::size_t start = 0;
  while (v[start] == v[(start + points - 1) % points]) ++start;
  std::size_t length = 1;
  for (std::size_t i = 1; i <= points; ++i) {
    if (v[(start + i) % points] == v[(start + i - 1) % points] && i < points) {
      ++length;
    } else {
      runs.push_back(length);
      length = 1;
    }
  }
  ASSERT_EQ(runs.size(), points / hold + 1);
  std::size_t shorter = 0;
  for (std::size_t r : runs) {
    if (r != hold) {
      EXPECT_EQ(r, points % hold);
      ++shorter;
    }
  }
  EXPECT_EQ(shorter, 1u);
}

// The heights do not depend on the threads nor on the realizations made
// beside them, and a Gaussian road is what it was: K = 3 given outright is
// the default road, bit for bit.
TEST_P(LaplaceRoadOfEachStream, DeterministicAndGaussianUnchanged) {
  GenerateOptions o = laplaceOptions(6.0, 4096, 3, 20.0, GetParam());
  o.tracks = 3;
  o.jobs = 1;
  const auto one = generateAll(o);
  o.jobs = 4;
  o.realizations = 2;
  const auto four = generateAll(o);
  EXPECT_EQ(one.tracks[0], four.tracks[0]);
  EXPECT_EQ(one.tracks[1], four.tracks[1]);

  GenerateOptions gaussian = laplaceOptions(3.0, 4096, 1, 0.0, GetParam());
  GenerateOptions plain = gaussian;
  plain.kurtosis = GenerateOptions{}.kurtosis;
  EXPECT_EQ(generateAll(gaussian).tracks, generateAll(plain).tracks);
  // The Laplace road keeps the Gaussian road's draws but is not that road.
  EXPECT_NE(generateAll(laplaceOptions(6.0, 4096, 1, 20.0, GetParam())).tracks, generateAll(gaussian).tracks);
}

}  // namespace
}  // namespace niwelak::generate
