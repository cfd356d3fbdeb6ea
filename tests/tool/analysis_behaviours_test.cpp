// Behaviours of the analyses that follow from their definitions rather than
// from any one output: Welch's estimate ignores a constant in the heights
// and has the degrees of freedom of half-overlapping Hann segments; the
// free-fit waviness that `info` shows is unbiased over many roads; a block
// of a results file whose step H reads 0 is left out of what needs the step,
// and the file's other blocks are analysed as if it were not there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "run_tool.h"
#include "tool/analysis/block_psd.h"
#include "tool/analysis/fast_periodogram.h"
#include "tool/analysis/road_level.h"
#include "tool/analysis/welch_psd.h"
#include "tool/generate/generation_plan.h"
#include "tool/generate/road_class_selection.h"
#include "tool/generate/road_synthesizer.h"
#include "tool/results_reader/results_reader.h"
#include "tool_fixtures.h"

namespace niwelak::tool {
namespace {

using testing::readFile;
using testing::runTool;
using testing::writeFile;

std::vector<double> gaussianHeights(std::size_t n, unsigned seed, double sigma = 0.01) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal(0.0, sigma);
  std::vector<double> z(n);
  for (double& v : z) v = normal(engine);
  return z;
}

// --- Welch's estimate ------------------------------------------------------

// The degrees of freedom of an average of K periodograms of Hann-windowed
// segments that overlap by half.  For Gaussian heights the periodograms of
// two segments m hops apart correlate as rho_m = c_m^2, where c_m is the
// correlation of their windows,
//   c_m = sum_j w(j) w(j + m L/2) / sum_j w(j)^2.
// For the periodic Hann window w(j) = sin^2(pi j / L): sum_j w(j)^2 = 3 L / 8,
// and at m = 1, w(j) w(j + L/2) = sin^2 cos^2 (pi j / L) = sin^2(2 pi j / L) / 4,
// whose sum over the L/2 overlapping points is L / 16; so c_1 = 1/6, and
// segments two hops apart no longer overlap.  The variance of the mean of
// the K periodograms is then (K + 2 (K - 1) c_1^2) / K^2 times that of one,
// which for chi-square with 2 degrees of freedom each gives
//   nu = 2 K / (1 + 2 c_1^2 (1 - 1/K)).
double hannHalfOverlapDof(std::size_t K) {
  const double c = 1.0 / 6.0, k = static_cast<double>(K);
  return 2.0 * k / (1.0 + 2.0 * c * c * (1.0 - 1.0 / k));
}

TEST(WelchEstimate, DegreesOfFreedomFollowHalfOverlappingHannSegments) {
  // The figure the documentation gives for 15 segments.
  EXPECT_NEAR(hannHalfOverlapDof(15), 28.52, 0.005);
  EXPECT_DOUBLE_EQ(hannHalfOverlapDof(1), 2.0);  // one segment: one periodogram

  struct Case {
    std::size_t points, segmentPoints, segments;
  };
  const Case cases[] = {
      {1024, 0, 15},    // the default segment: the even number at most an eighth of the profile, 128
      {1024, 128, 15},  // the same, given
      {1000, 124, 15},  // a tail shorter than half a segment is left out
      {1024, 1024, 1},  // one segment
      {1024, 512, 3},
      {4096, 64, 127},
      {100, 4, 49},     // the shortest segment
      {102, 6, 33},     // a segment whose half is odd
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points in segments of " << c.segmentPoints);
    const std::vector<double> z = gaussianHeights(c.points, 5);
    std::string why;
    const auto e = welchPsd(z, 0.1, {c.segmentPoints, 0.95}, why);
    ASSERT_TRUE(e) << why;
    EXPECT_EQ(e->segments, c.segments);
    EXPECT_NEAR(e->dof, hannHalfOverlapDof(c.segments), 1e-12 * e->dof);
    ASSERT_FALSE(e->table.rows.empty());
    for (const PsdRow& r : e->table.rows) EXPECT_EQ(r.dof, e->dof);
  }
}

// Each segment's mean is taken out before its window: a constant under the
// heights, however large, changes no line, the lowest included (the Hann
// window's own spectrum reaches the first line, so a mean left in would
// show there).
TEST(WelchEstimate, ConstantAddedToTheHeightsChangesNoLine) {
  const std::vector<double> z = gaussianHeights(1024, 11);
  for (const double offset : {0.25, -3.0, 40.0}) {
    SCOPED_TRACE(::testing::Message() << "offset " << offset);
    std::vector<double> shifted = z;
    for (double& v : shifted) v += offset;
    std::string why;
    const auto plain = welchPsd(z, 0.1, {}, why);
    const auto moved = welchPsd(shifted, 0.1, {}, why);
    ASSERT_TRUE(plain && moved) << why;
    ASSERT_EQ(plain->table.rows.size(), moved->table.rows.size());
    // The shifted heights are rounded to the ulp of the offset, 1e-14 of
    // 40 m against heights of 1e-2 m: a relative 1e-10 on a line's power
    // leaves room for that and none for a mean left in.
    for (std::size_t i = 0; i < plain->table.rows.size(); ++i) {
      const PsdRow &a = plain->table.rows[i], &b = moved->table.rows[i];
      EXPECT_NEAR(b.G, a.G, 1e-10 * a.G + 1e-30) << "line " << i + 1;
      EXPECT_NEAR(b.Glow, a.Glow, 1e-10 * a.Glow + 1e-30) << "line " << i + 1;
      EXPECT_NEAR(b.Ghigh, a.Ghigh, 1e-10 * a.Ghigh + 1e-30) << "line " << i + 1;
    }
  }
  // A constant alone has no power on any line.
  const std::vector<double> flat(1024, 0.375);
  std::string why;
  const auto e = welchPsd(flat, 0.1, {}, why);
  ASSERT_TRUE(e) << why;
  for (const PsdRow& r : e->table.rows) EXPECT_EQ(r.G, 0.0) << "at " << r.omega << " rad/m";
}

// --- The free-fit waviness ---------------------------------------------------

// psi'(M), the variance of the logarithm of a mean of M independent
// exponential variates (of chi-square(2M) / 2M): for a whole number M,
// pi^2 / 6 - sum_{j < M} 1 / j^2.
double trigamma(std::size_t M) {
  double v = std::numbers::pi * std::numbers::pi / 6.0;
  for (std::size_t j = 1; j < M; ++j) v -= 1.0 / (static_cast<double>(j) * static_cast<double>(j));
  return v;
}

// The standard deviation of the best linear unbiased slope through the
// logarithms of the bands the fit used (Gauss-Markov: each band
// independent, weighted by the inverse of its variance psi'(M)).  No fit
// of these bands scatters less; a fit weighted far from this scatters
// more.
double bestSlopeDeviation(const PsdEstimate& estimate, const RoadLevelFit& fit) {
  double sw = 0.0, sx = 0.0, sxx = 0.0;
  std::size_t lines = 0;
  for (const PsdBand& b : estimate.bands) {
    const double from = static_cast<double>(b.firstLine) * estimate.DOMEGA;
    const double to = static_cast<double>(b.lastLine) * estimate.DOMEGA;
    if (from < fit.omegaLow * (1 - 1e-12) || to > fit.omegaHigh * (1 + 1e-12)) continue;
    const double w = 1.0 / trigamma(b.lines), x = std::log(b.omega);
    sw += w;
    sx += w * x;
    sxx += w * x * x;
    lines += b.lines;
  }
  EXPECT_EQ(lines, fit.lines);  // the same bands as the fit's
  return 1.0 / std::sqrt(sxx - sx * sx / sw);
}

// Over many roads of one power law the slope that `info` fits freely
// through the bands' levels averages to the waviness the roads were drawn
// with: the logarithm of a band's mean of M exponential lines is biased by
// digamma(M) - ln M, which differs from band to band and would tilt the fit
// if it were not taken out.  The roads are made and analysed in-process by
// the functions the tool runs, at the level of class C (Gd(n0) = 256e-6
// m^3): as `info` reads a file of generate's wyn (each line its generator
// cell of the PSD) and as it reads a CSV (each line the PSD at its
// frequency).  Waviness other than 2 tells the sign of the slope.
//
// A CSV does not say its band: its lowest line, whose cell the generator's
// band (WU = 100 m) covers only in part, counts as a whole line of the
// road, and tilts the mean by about -0.002 (seen over 4000 seeds, gone
// when WU falls on a cell's edge).  That is a tenth of one road's scatter
// and below what 200 seeds resolve; the wyn file, which says its band, has
// no such tilt.
TEST(FreeFitWaviness, UnbiasedOverSeeds) {
  constexpr int SEEDS = 200;
  // The mean of the seeds' estimates must lie within K standard errors of
  // the waviness drawn, the standard error s / sqrt(SEEDS) from the sample
  // standard deviation s of the seeds themselves.  With 199 degrees of
  // freedom Student's t is all but normal, and |t| > 5 has probability
  // below 1e-6: a sound fit does not fail, while a bias of a few
  // standard errors (0.01 or so in waviness) does.
  constexpr double K = 5.0;
  struct Case {
    const char* name;
    double waviness;
    bool generatorCells;
  };
  const Case cases[] = {
      {"wyn, waviness 2", 2.0, true},
      {"CSV, waviness 2", 2.0, false},
      {"wyn, waviness 3", 3.0, true},
      {"CSV, waviness 3", 3.0, false},
      {"wyn, waviness 1.5", 1.5, true},
      {"CSV, waviness 1.5", 1.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    generate::GenerateOptions o;
    o.roadClass = generate::explicitClass(c.waviness, generate::gwm0FromLevel(256e-6, c.waviness));
    o.points = 4096;
    o.tracks = 1;
    o.seed = 20;
    const auto planned = generate::planGeneration(o);
    ASSERT_TRUE(planned.plan) << planned.error;
    const generate::RoadSynthesizer synthesizer(*planned.plan);
    generate::Realization road = synthesizer.makeRealization();
    LineModelChoice lines;
    lines.omodd = planned.plan->spectrum.omegaLow;
    lines.omodg = planned.plan->spectrum.omegaHigh;
    lines.generatorCells = true;
    lines.randomAmplitudes = true;

    double sum = 0.0, squares = 0.0, best = 0.0;
    for (int s = 0; s < SEEDS; ++s) {
      synthesizer.synthesize(static_cast<std::uint64_t>(s), road);
      PsdAnalysis psd;
      if (c.generatorCells) {
        psd = analysePsd(fastProfilePeriodogram(road.track(0), o.step), lines);
      } else {
        std::string why;
        const auto analysed = profilePsd(road.track(0), o.step, why);
        ASSERT_TRUE(analysed) << why;
        psd = *analysed;
      }
      const std::optional<RoadLevelFit>& fit = psd.level;
      ASSERT_TRUE(fit);
      ASSERT_TRUE(fit->sampled);
      if (s == 0) best = bestSlopeDeviation(psd.estimate, *fit);
      sum += fit->freeWaviness;
      squares += fit->freeWaviness * fit->freeWaviness;
    }
    const double mean = sum / SEEDS;
    const double s = std::sqrt((squares - SEEDS * mean * mean) / (SEEDS - 1));
    const double standardError = s / std::sqrt(static_cast<double>(SEEDS));
    std::cout << c.name << ": mean free waviness " << mean << ", standard deviation " << s << ", standard error "
              << standardError << "\n";
    std::cout << c.name << ": the least standard deviation the bands allow " << best << "\n";
    EXPECT_NEAR(mean, c.waviness, K * standardError);
    // The seeds' scatter against the least the bands allow: s^2 (S - 1) / sigma^2
    // is chi-square with 199 degrees of freedom, below 0.75^2 or above
    // 1.25^2 times that with probability under 1e-6 each.  Weights as far
    // from the bands' variances as equal weights, or weights M^2, scatter
    // 1.4 to 2.5 times as much; the fit's own (the lines M) lie within 1 %
    // of the best.
    EXPECT_GE(s, 0.75 * best);
    EXPECT_LE(s, 1.25 * best);
  }
}

}  // namespace
}  // namespace niwelak::tool
