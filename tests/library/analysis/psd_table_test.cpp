// The table of `niwelak-tool psd` against PSDs known beforehand: generated
// roads and white noise over many seeds (their intervals cover the truth
// at the stated rate, read from the CSV in both conventions), a
// sinusoid's power in the rows that hold it, and Parseval's identity.  The
// estimates are made in-process by the functions the tool runs, and read
// back from the text it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/library/analysis/binomial_bounds.h"
#include "library/analysis/block_psd.h"
#include "library/analysis/fast_periodogram.h"
#include "library/analysis/psd_table.h"
#include "library/analysis/welch_psd.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak::internal {
namespace {

using testing::binomialBounds;
using testing::Counts;
constexpr double PI = std::numbers::pi;
constexpr double RISK = 1e-7;

// The CSV as columns by name: strtod reads NaN and Inf as written.
std::map<std::string, std::vector<double>> columns(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> names;
  std::stringstream header(line);
  for (std::string name; std::getline(header, name, ',');) names.push_back(name);
  std::map<std::string, std::vector<double>> c;
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::size_t i = 0;
    for (std::string cell; std::getline(row, cell, ','); ++i) {
      char* end = nullptr;
      c[names.at(i)].push_back(std::strtod(cell.c_str(), &end));
      EXPECT_EQ(*end, '\0') << cell;
    }
    EXPECT_EQ(i, names.size());
  }
  return c;
}

// Rows whose interval lies wholly above or below the truth.
struct Misses {
  int rows = 0, below = 0, above = 0;  // truth below or above the interval
  void add(double truth, double lower, double upper) {
    ++rows;
    below += truth < lower;
    above += truth > upper;
  }
  void expectRate(double confidence, const std::string& what) const {
    const Counts tail = binomialBounds(rows, (1 - confidence) / 2, RISK);
    EXPECT_GE(below, tail.low) << what;
    EXPECT_LE(below, tail.high) << what;
    EXPECT_GE(above, tail.low) << what;
    EXPECT_LE(above, tail.high) << what;
    std::printf("%s: truth below %d, above %d of %d rows (allowed per side %d to %d)\n", what.c_str(), below, above,
                rows, tail.low, tail.high);
  }
};

struct RoadCase {
  const char* name;
  double GdN0;  // [m^3], waviness 2
  double sla;   // tyre filter [m]
};

TEST(PsdTable, GeneratedRoadsAreCoveredInBothConventions) {
  const RoadCase cases[] = {{"class C centre", 256e-6, 0.0}, {"class E centre through the tyre filter", 4096e-6, 0.1}};
  constexpr int SEEDS = 100;
  for (const RoadCase& rc : cases) {
    const double n0 = 0.1, gwm0 = rc.GdN0 * std::pow(2 * PI * n0, 2) / (2 * PI);
    niwelak::GenerateOptions o;
    o.roadClass = generate::explicitClass(2.0, gwm0);
    o.points = 4096;
    o.tracks = 1;
    o.tyreHalfLength = rc.sla;
    o.seed = 4242;
    const auto planned = generate::planGeneration(o);
    ASSERT_TRUE(planned.plan) << planned.error;
    const generate::RoadSynthesizer synthesizer(*planned.plan);
    generate::Realization road = synthesizer.makeRealization();
    // As a generated block's lines stand for its spectrum.
    LineModelChoice model;
    model.omodd = planned.plan->spectrum.omegaLow;
    model.omodg = planned.plan->spectrum.omegaHigh;
    model.sla = rc.sla;
    model.generatorCells = true;
    const generate::RoadSpectrumModel truth = planned.plan->spectrum;
    const auto filter = [&](double omega) {
      const double x = omega * rc.sla;
      return x == 0 ? 1.0 : std::pow(std::sin(x) / x, 2);
    };

    Misses bandsGd, bandsG, welchGd, welchG;
    for (int s = 0; s < SEEDS; ++s) {
      synthesizer.synthesize(static_cast<std::uint64_t>(s), road);
      const PsdAnalysis bands = analysePsd(fastProfilePeriodogram(road.track(0), o.step), model);
      const auto density = [&](double omega) { return truth.density(omega); };
      auto c = columns(estimateCsv(bandRows(bands.estimate, true), density));
      for (std::size_t r = 0; r < c["n_cycles_per_m"].size(); ++r) {
        // The truth in either convention, from its own formula: ISO
        // 8608's Gd(n) = Gd(n0) (n / n0)^-2, and G(OMEGA) = GWM0 OMEGA^-2.
        const double n = c["n_cycles_per_m"][r], omega = c["omega_rad_per_m"][r];
        EXPECT_NEAR(omega, 2 * PI * n, 1e-8 * omega);
        const double Gd = rc.GdN0 * std::pow(n / n0, -2.0) * filter(omega), G = gwm0 * std::pow(omega, -2.0) * filter(omega);
        EXPECT_NEAR(c["class_Gd_m3"][r] / Gd, 1.0, 1e-7);
        EXPECT_NEAR(c["class_G_m3_per_rad"][r] / G, 1.0, 1e-7);
        EXPECT_NEAR(c["iso_CD_Gd_m3"][r] / (512e-6 * std::pow(n / n0, -2.0)), 1.0, 1e-7);
        EXPECT_NEAR(c["iso_CD_G_m3_per_rad"][r] / (512e-6 * std::pow(n / n0, -2.0) / (2 * PI)), 1.0, 1e-7);
        bandsGd.add(Gd, c["Gd_lower_m3"][r], c["Gd_upper_m3"][r]);
        bandsG.add(G, c["G_lower_m3_per_rad"][r], c["G_upper_m3_per_rad"][r]);
      }

      std::string why;
      const auto welch = welchPsd(road.track(0), o.step, {}, why);
      ASSERT_TRUE(welch) << why;
      c = columns(estimateCsv(*welch, density));
      for (std::size_t r = 0; r < c["n_cycles_per_m"].size(); ++r) {
        // The window sees 1.5 lines: at the lowest lines the steep PSD
        // and the band's edge pull the mean away from the line's own value.
        if (r + 1 < 4) continue;
        const double n = c["n_cycles_per_m"][r], omega = c["omega_rad_per_m"][r];
        const double Gd = rc.GdN0 * std::pow(n / n0, -2.0) * filter(omega), G = gwm0 * std::pow(omega, -2.0) * filter(omega);
        if (rc.sla > 0 && filter(omega) < 0.5) continue;  // near the filter's zeros the same holds
        welchGd.add(Gd, c["Gd_lower_m3"][r], c["Gd_upper_m3"][r]);
        welchG.add(G, c["G_lower_m3_per_rad"][r], c["G_upper_m3_per_rad"][r]);
      }
    }
    bandsGd.expectRate(0.95, std::string(rc.name) + ", bands, Gd(n)");
    bandsG.expectRate(0.95, std::string(rc.name) + ", bands, G(OMEGA)");
    welchGd.expectRate(0.95, std::string(rc.name) + ", welch, Gd(n)");
    welchG.expectRate(0.95, std::string(rc.name) + ", welch, G(OMEGA)");
  }
}

// Gaussian white noise of variance s^2 at the step h has the flat
// one-sided G(OMEGA) = s^2 h / pi up to the Nyquist frequency pi / h.
TEST(PsdTable, WhiteNoiseIsFlatAtItsLevel) {
  const double sigma = 2e-3, h = 0.05, G = sigma * sigma * h / PI;
  std::mt19937_64 random(99);
  std::normal_distribution<double> normal(0.0, sigma);
  std::vector<double> z(8192);
  Misses bands, welch;
  for (int s = 0; s < 100; ++s) {
    for (double& v : z) v = normal(random);
    std::string why;
    const auto psd = profilePsd(z, h, why);
    ASSERT_TRUE(psd) << why;
    for (const PsdRow& r : bandRows(psd->estimate, true).rows) bands.add(G, r.Glow, r.Ghigh);
    const auto w = welchPsd(z, h, {}, why);
    ASSERT_TRUE(w) << why;
    for (const PsdRow& r : w->rows) welch.add(G, r.Glow, r.Ghigh);
  }
  bands.expectRate(0.95, "white noise, bands");
  welch.expectRate(0.95, "white noise, welch");
}

double variance(const std::vector<double>& z) {
  double mean = 0, sum = 0;
  for (double v : z) mean += v;
  mean /= static_cast<double>(z.size());
  for (double v : z) sum += (v - mean) * (v - mean);
  return sum / static_cast<double>(z.size());
}

double integral(const niwelak::PsdEstimate& t) {
  double sum = 0;
  for (const PsdRow& r : t.rows) sum += r.G * (r.omegaTo - r.omegaFrom);
  return sum;
}

std::vector<double> whiteNoise(std::size_t N, double sigma, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, sigma);
  std::vector<double> z(N);
  for (double& v : z) v = normal(random);
  return z;
}

// Parseval: the lines 1 .. N/2 - 1 hold the profile's variance but for
// the highest line's share, (sum (-1)^j z_j / N)^2.  The variance column
// adds up to it exactly; the density, a band's value being its centre's,
// weighs each line's power by (OMEGA / OMEGA_c)^2, between 2^(-1/6) and
// 2^(1/6) in a band of 1/6 octave, and comes within 1 % on white noise
// (where the weights' mean is 1 + 2e-3) and 2 % on a road (where they
// average out but scatter with the lines).
TEST(PsdTable, ParsevalHoldsForTheVarianceAndNearlyForTheDensity) {
  niwelak::GenerateOptions o;
  o.roadClass = generate::explicitClass(2.0, 4e-6);
  o.points = 65536;
  o.tracks = 1;
  o.seed = 3;
  const auto planned = generate::planGeneration(o);
  ASSERT_TRUE(planned.plan) << planned.error;
  const generate::RoadSynthesizer synthesizer(*planned.plan);
  generate::Realization road = synthesizer.makeRealization();
  synthesizer.synthesize(0, road);
  struct Case {
    const char* name;
    std::vector<double> z;
    double densityTolerance;
  };
  const Case cases[] = {{"white noise", whiteNoise(65536, 1e-3, 8), 0.01},
                        {"road", std::vector<double>(road.track(0).begin(), road.track(0).end()), 0.02}};
  for (const Case& c : cases) {
    double top = 0;
    for (std::size_t j = 0; j < c.z.size(); ++j) top += (j % 2 ? -1 : 1) * c.z[j];
    top /= static_cast<double>(c.z.size());
    const double lines = variance(c.z) - top * top;
    std::string why;
    const auto psd = profilePsd(c.z, 0.1, why);
    ASSERT_TRUE(psd) << why;
    const niwelak::PsdEstimate t = bandRows(psd->estimate, true);
    double held = 0;
    for (const PsdRow& r : t.rows) held += r.variance;
    EXPECT_NEAR(held / lines, 1.0, 1e-10) << c.name;
    EXPECT_NEAR(integral(t) / lines, 1.0, c.densityTolerance) << c.name;
  }
  // Welch's segments each lose their mean and a line at either end: on
  // white noise that is 3 lines in 2^10.
  const std::vector<double> z = whiteNoise(65536, 1e-3, 9);
  std::string why;
  const auto w = welchPsd(z, 0.1, {2048, 0.95}, why);
  ASSERT_TRUE(w) << why;
  EXPECT_EQ(w->segments, 63u);
  EXPECT_NEAR(integral(*w) / variance(z), 1.0, 0.01);
}

// A sinusoid of amplitude a at a line holds a^2 / 2 there; under it, white
// noise a million times weaker keeps every line in the band.
TEST(PsdTable, ASinusoidsPowerLiesInTheRowsThatHoldIt) {
  const std::size_t N = 8192;
  const double h = 0.1, a = 1e-2, DOMEGA = 2 * PI / (N * h);
  for (std::size_t k0 : {5u, 704u, 3000u}) {
    std::vector<double> z = whiteNoise(N, 1e-5, k0);
    for (std::size_t j = 0; j < N; ++j) z[j] += a * std::cos(2 * PI * static_cast<double>(k0 * j) / N + 0.4);
    std::string why;
    const auto psd = profilePsd(z, h, why);
    ASSERT_TRUE(psd) << why;
    int holding = 0;
    for (const PsdRow& r : bandRows(psd->estimate, true).rows) {
      if (r.omegaFrom < k0 * DOMEGA && k0 * DOMEGA < r.omegaTo) {
        ++holding;
        EXPECT_NEAR(r.variance / (a * a / 2), 1.0, 1e-4) << k0;
        // The band's density at its centre weighs the line by
        // (OMEGA_k0 / OMEGA_c)^2; a band of one line is exact.
        const double weight = std::pow(k0 * DOMEGA / r.omega, 2);
        EXPECT_NEAR(r.G * (r.omegaTo - r.omegaFrom) / (a * a / 2), weight, 1e-4) << k0;
        EXPECT_TRUE(r.lines > 1 || std::fabs(weight - 1) < 1e-12);
        EXPECT_GT(weight, std::exp2(-1.0 / 6) - 1e-9);
        EXPECT_LT(weight, std::exp2(1.0 / 6) + 1e-9);
      } else {
        EXPECT_LT(r.variance, 1e-6 * a * a) << k0;
      }
    }
    EXPECT_EQ(holding, 1);

    // Welch's segments of 1024 points hold the wave at line k0 / 8; the
    // Hann window spreads it over that line and its two neighbours, as
    // 1/4, 1/2, 1/4 of its amplitude, and the window's power restores it.
    if (k0 % 8 != 0) continue;
    const auto w = welchPsd(z, h, {1024, 0.95}, why);
    ASSERT_TRUE(w) << why;
    double near = 0;
    for (const PsdRow& r : w->rows) {
      const double line = r.omega / w->DOMEGA;
      if (std::fabs(line - k0 / 8.0) < 1.5) {
        near += r.variance;
      } else {
        EXPECT_LT(r.variance, 1e-6 * a * a) << k0 << " line " << line;
      }
    }
    EXPECT_NEAR(near / (a * a / 2), 1.0, 1e-4) << k0;
  }
}

}  // namespace
}  // namespace niwelak::internal
