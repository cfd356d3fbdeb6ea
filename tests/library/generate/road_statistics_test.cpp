// The generated roads of every random stream against the model they are
// drawn from: spectrum,
// coherence between tracks and variance, each within the sampling error of
// the number of draws the test makes.  Seeds are fixed, so each test is
// deterministic; the tolerances are 5 standard deviations of the estimate,
// so a correct generator passes for practically any seed while a wrong
// factor, exponent or mixing rule fails.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/library/generate/collected_roads.h"
#include "tests/library/each_stream.h"
#include "tests/library/generate/spectral_estimates.h"
#include "library/generate/road_class_selection.h"

namespace niwelak::generate {
namespace {

using testing::classDensity;
using testing::DirectDft;
using testing::generateAll;

constexpr double twoPi = 2.0 * std::numbers::pi;

GenerateOptions baseOptions(const RoadClass& roadClass, std::uint64_t points, std::uint64_t realizations) {
  GenerateOptions o;
  o.roadClass = roadClass;
  o.points = points;
  o.realizations = realizations;
  o.jobs = 4;
  o.seed = 0x5eed0fba5e;
  return o;
}

struct SpectrumCase {
  const char* name;
  RoadClass roadClass;
  double sla;
};

void PrintTo(const SpectrumCase& c, std::ostream* out) { *out << c.name; }

class PeriodogramTest : public ::testing::TestWithParam<std::tuple<SpectrumCase, RandomStream>> {};

// The periodogram 2 |X_k|^2 / (N^2 dOMEGA) of one line is its cell's mean
// density (the PSD's integral over the cell, over dOMEGA) times |w|^2,
// exponential with mean 1 and standard deviation 1, and the lines are
// independent.  Averaged over m lines and R realizations, the
// ratio periodogram / model therefore has a standard deviation of
// 1 / sqrt(m R): 1/32 for bands of m = 16 lines and R = 64.
TEST_P(PeriodogramTest, MatchesTheClassSpectrumWithinSamplingError) {
  const SpectrumCase& c = std::get<0>(GetParam());
  constexpr std::uint64_t N = 1024;
  constexpr std::uint64_t R = 64;
  constexpr std::size_t m = 16;
  GenerateOptions options = baseOptions(c.roadClass, N, R);
  options.stream = std::get<1>(GetParam());
  options.tyreHalfLength = c.sla;
  const auto roads = generateAll(options);
  const double dOmega = twoPi / (static_cast<double>(N) * options.step);
  const DirectDft dft(N);

  // Lines where the model is above the transform's rounding (the tyre
  // filter has its first zero at the Nyquist line here), Nyquist excluded.
  std::vector<std::size_t> lines;
  std::vector<double> model;
  for (std::size_t k = 1; k < N / 2; ++k) {
    const double omega = static_cast<double>(k) * dOmega;
    const auto [lo, hi] = testing::cellOf(k, N / 2, dOmega);
    const RoadClass& rc = c.roadClass;
    const double g = (c.sla > 0.0 ? testing::filteredIntegral(lo, hi, rc.we, rc.gwm0, options.waveLow,
                                                              options.waveHigh, c.sla)
                                  : testing::powerLawIntegral(lo, hi, rc.we, rc.gwm0, options.waveLow,
                                                              options.waveHigh)) /
                     dOmega;
    const double filter = c.sla > 0.0 ? std::pow(std::sin(omega * c.sla) / (omega * c.sla), 2) : 1.0;
    if (g > 0.0 && filter > 1e-3) {
      lines.push_back(k);
      model.push_back(g);
    }
  }
  ASSERT_GE(lines.size(), 8 * m);

  for (int t = 0; t < options.tracks; ++t) {
    std::vector<double> ratioSum(lines.size(), 0.0);
    for (std::uint64_t r = 0; r < R; ++r) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const double periodogram = 2.0 * std::norm(dft.at(roads.tracks[r][t], lines[i])) /
                                   (static_cast<double>(N * N) * dOmega);
        ratioSum[i] += periodogram / model[i];
      }
    }
    double total = 0.0;
    for (std::size_t first = 0; first + m <= lines.size(); first += m) {
      double band = 0.0;
      for (std::size_t i = first; i < first + m; ++i) band += ratioSum[i];
      band /= static_cast<double>(m * R);
      EXPECT_NEAR(band, 1.0, 5.0 / std::sqrt(static_cast<double>(m * R)))
          << c.name << " track " << t << " lines " << lines[first] << ".." << lines[first + m - 1];
    }
    for (double s : ratioSum) total += s;
    total /= static_cast<double>(lines.size() * R);
    EXPECT_NEAR(total, 1.0, 5.0 / std::sqrt(static_cast<double>(lines.size() * R))) << c.name << " track " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Classes, PeriodogramTest,
    ::testing::Combine(::testing::Values(SpectrumCase{"code6", *catalogueClass(6), 0.0},
                                         SpectrumCase{"code4", *catalogueClass(4), 0.0},
                                         SpectrumCase{"code33", *catalogueClass(33), 0.0},
                                         SpectrumCase{"isoC_tyre", *iso8608Class('C'), 0.1},
                                         SpectrumCase{"steep", explicitClass(3.0, 1e-5), 0.0}),
                       ::testing::Values(RandomStream::Philox, RandomStream::Mt19937)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + randomStreamName(std::get<1>(info.param));
    });

EACH_STREAM_SUITE(TrackCoherence);
EACH_STREAM_SUITE(TrackVariance);

// Coherency estimate Re sum X_i conj(X_j) / sqrt(sum |X_i|^2 sum |X_j|^2)
// over a narrow band and all realizations.  For n independent complex
// Gaussian pairs with real correlation gamma its standard deviation is
// (1 - gamma^2) / sqrt(2 n) (delta method); the sums weight each line by
// its power, so n is the effective count R (sum G)^2 / sum G^2 and the
// expected value the power-weighted mean of gamma over the band.
TEST_P(TrackCoherence, MatchesTheExponentialModelForEveryPairOfTracks) {
  constexpr std::uint64_t N = 4096;
  constexpr std::uint64_t R = 32;
  constexpr std::size_t halfWidth = 16;
  GenerateOptions options = baseOptions(*catalogueClass(7), N, R);
  options.stream = GetParam();
  options.tracks = 3;
  options.trackSpacing = 0.7;
  options.coherence = 0.2;
  const auto roads = generateAll(options);
  const double dOmega = twoPi / (static_cast<double>(N) * options.step);
  const DirectDft dft(N);
  const auto& rc = options.roadClass;

  for (const double centre : {0.5, 2.0, 5.0, 10.0, 20.0}) {
    const auto middle = static_cast<std::size_t>(std::lround(centre / dOmega));
    std::vector<std::size_t> lines;
    for (std::size_t k = middle - halfWidth; k < middle + halfWidth; ++k) lines.push_back(k);
    // X[r][t][i]
    std::vector<std::vector<std::vector<std::complex<double>>>> X(R);
    for (std::uint64_t r = 0; r < R; ++r) {
      for (int t = 0; t < options.tracks; ++t) {
        auto& row = X[r].emplace_back();
        for (std::size_t k : lines) row.push_back(dft.at(roads.tracks[r][t], k));
      }
    }
    for (const auto& [i, j] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
      const double dy = options.trackSpacing * (j - i);
      std::complex<double> cross = 0.0;
      double powerI = 0.0, powerJ = 0.0;
      for (std::uint64_t r = 0; r < R; ++r) {
        for (std::size_t l = 0; l < lines.size(); ++l) {
          cross += X[r][i][l] * std::conj(X[r][j][l]);
          powerI += std::norm(X[r][i][l]);
          powerJ += std::norm(X[r][j][l]);
        }
      }
      const std::complex<double> estimate = cross / std::sqrt(powerI * powerJ);
      double sumG = 0.0, sumG2 = 0.0, sumGGamma = 0.0;
      for (std::size_t k : lines) {
        const double omega = static_cast<double>(k) * dOmega;
        const double g = classDensity(omega, rc.we, rc.gwm0, options.waveLow, options.waveHigh, 0.0);
        sumG += g;
        sumG2 += g * g;
        sumGGamma += g * std::exp(-options.coherence * dy * omega);
      }
      const double expected = sumGGamma / sumG;
      const double n = static_cast<double>(R) * sumG * sumG / sumG2;
      const double sigma = (1.0 - expected * expected) / std::sqrt(2.0 * n);
      // The ratio estimator's bias is of order 1/n, far inside 5 sigma.
      EXPECT_NEAR(estimate.real(), expected, 5.0 * sigma + 1.0 / n)
          << "tracks " << i << "," << j << " at " << centre << " rad/m";
      // The model's cross-spectrum is real: no phase shift between tracks.
      EXPECT_NEAR(estimate.imag(), 0.0, 5.0 * std::sqrt((1.0 - expected * expected) / (2.0 * n)))
          << "tracks " << i << "," << j << " at " << centre << " rad/m";
    }
  }
}

// The mean square of a track is sum_k 2 |c_k|^2 with independent
// exponential |w_k|^2, so over R realizations it estimates the sum of the
// lines' variances with standard deviation sqrt(sum_k V_k^2 / R), here
// taken as G_k dOMEGA each.  With the band edges midway between lines that
// sum is the midpoint rule of the integral of the spectrum over the band,
// GWM0 (1/OMODD - 1/OMODG) for WE = 2, which the lines' cells carry
// exactly.
TEST_P(TrackVariance, EqualsTheIntegralOfTheSpectrumOverTheBand) {
  constexpr std::uint64_t N = 1 << 16;
  constexpr std::uint64_t R = 16;
  GenerateOptions options = baseOptions(*catalogueClass(33), N, R);
  options.stream = GetParam();
  const double roadLength = static_cast<double>(N) * options.step;  // the longest wave, 1 line
  options.waveLow = roadLength / 13107.5;                               // about 0.5 m
  options.waveHigh = roadLength / 130.5;                                // about 50 m
  const auto roads = generateAll(options);
  const double gwm0 = options.roadClass.gwm0;
  const double omegaLow = twoPi / options.waveHigh;
  const double omegaHigh = twoPi / options.waveLow;
  const double integral = gwm0 * (1.0 / omegaLow - 1.0 / omegaHigh);

  const double dOmega = twoPi / (static_cast<double>(N) * options.step);
  double lineSum = 0.0, lineSquares = 0.0;
  for (std::size_t k = 1; k <= N / 2; ++k) {
    const double gd = classDensity(static_cast<double>(k) * dOmega, 2.0, gwm0, options.waveLow,
                                   options.waveHigh, 0.0) * dOmega;
    lineSum += gd;
    lineSquares += gd * gd;
  }
  const double sigma = std::sqrt(lineSquares / static_cast<double>(R));
  ASSERT_LT(std::abs(lineSum - integral), 0.2 * sigma) << "the road is too short for the band's integral";

  for (int t = 0; t < options.tracks; ++t) {
    double meanSquare = 0.0;
    double mean = 0.0;
    for (const auto& realization : roads.tracks) {
      for (const double z : realization[t]) {
        meanSquare += z * z;
        mean += z;
      }
    }
    meanSquare /= static_cast<double>(N * R);
    mean /= static_cast<double>(N * R);
    EXPECT_NEAR(meanSquare, integral, 5.0 * sigma) << "track " << t;
    EXPECT_NEAR(mean, 0.0, 1e-12 * std::sqrt(integral)) << "track " << t;
  }
}

}  // namespace
}  // namespace niwelak::generate
