// The smoothed PSD estimate and its chi-square intervals, against figures
// the problem fixes: closed forms of the chi-square distribution, table
// values, and periodograms of known spectra.
#include "library/analysis/psd_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "library/analysis/chi_square.h"

namespace niwelak::internal {
namespace {

// P(chi-square with 2M degrees of freedom <= x) = 1 - e^(-x/2) sum_{j<M} (x/2)^j / j!,
// the Poisson identity, summed in logarithms.
double evenChiSquareCdf(int M, double x) {
  double sum = 0;
  for (int j = 0; j < M; ++j) sum += std::exp(-x / 2 + j * std::log(x / 2) - std::lgamma(j + 1.0));
  return 1 - sum;
}

TEST(ChiSquare, QuantilesMatchTheClosedFormsAndTables) {
  // Two degrees of freedom: x = -2 ln(1 - p).
  for (double p : {1e-9, 0.025, 0.3, 0.5, 0.975, 1 - 1e-9}) {
    EXPECT_NEAR(chiSquareQuantile(2, p) / (-2 * std::log1p(-p)), 1.0, 1e-12) << p;
  }
  for (int M : {1, 3, 10, 100, 1000}) {
    for (double p : {1e-6, 0.025, 0.5, 0.975}) {
      EXPECT_NEAR(evenChiSquareCdf(M, chiSquareQuantile(2 * M, p)), p, 1e-10 * std::max(p, 1e-3)) << M << " " << p;
    }
  }
  // Printed tables, to their four or five digits.
  struct Case {
    double dof, p, x;
  };
  const Case table[] = {{1, 0.975, 5.0239}, {1, 0.025, 0.00098207}, {10, 0.05, 3.9403}, {10, 0.95, 18.307},
                        {100, 0.5, 99.334}, {100, 0.99, 135.81}};
  for (const Case& c : table) EXPECT_NEAR(chiSquareQuantile(c.dof, c.p) / c.x, 1.0, 5e-5) << c.dof << " " << c.p;
  // Both tails of the incomplete gamma function are computed directly.
  for (double a : {0.5, 7.0, 1e4, 1e8}) {
    for (double t : {0.5, 0.999, 1.0, 1.001, 2.0}) {
      EXPECT_NEAR(regularizedGammaP(a, a * t) + regularizedGammaQ(a, a * t), 1.0, 1e-13) << a << " " << t;
    }
  }
  EXPECT_THROW(chiSquareQuantile(0, 0.5), std::invalid_argument);
  EXPECT_THROW(chiSquareQuantile(4, 1.0), std::invalid_argument);
}

// A periodogram that is exactly C OMEGA^-WE at every line (fixed amplitudes).
Periodogram powerLaw(double C, double we, std::size_t lines, double DOMEGA) {
  Periodogram p;
  p.DOMEGA = DOMEGA;
  for (std::size_t k = 0; k <= lines; ++k) {
    p.omega.push_back(k * DOMEGA);
    p.power.push_back(k == 0 ? 0.0 : C * std::pow(k * DOMEGA, -we));
    p.amplitude.push_back(std::sqrt(p.power.back() * DOMEGA / 2));
  }
  return p;
}

PsdReference wavinessTwo(const Periodogram& p) {
  PsdReference r;
  r.density = [](double omega) { return std::pow(omega, -2.0); };
  for (std::size_t k = 0; k < p.omega.size(); ++k) r.line.push_back(k == 0 ? 0.0 : r.density(p.omega[k]));
  return r;
}

TEST(PsdEstimate, BandsWidenByTheirFractionOfAnOctave) {
  const std::size_t lines = 4096;
  const Periodogram p = powerLaw(2e-5, 2.0, lines, 0.01);
  PsdEstimateOptions options;
  options.breaks = {100, 1000};
  const PsdEstimate e = estimatePsd(p, wavinessTwo(p), options);
  ASSERT_FALSE(e.bands.empty());
  std::size_t next = 1, total = 0;
  for (const PsdBand& b : e.bands) {
    EXPECT_EQ(b.firstLine, next);  // consecutive, no line twice
    next = b.lastLine + 1;
    total += b.lines;
    // From its first line k up to k 2^(1/6), at least one line.
    EXPECT_LE(static_cast<double>(b.lastLine), std::max<double>(b.firstLine, b.firstLine * std::exp2(1.0 / 6)));
    EXPECT_TRUE(b.lastLine <= 99 || b.firstLine >= 100) << "a band across the break at line 100";
    EXPECT_TRUE(b.lastLine <= 999 || b.firstLine >= 1000) << "a band across the break at line 1000";
    EXPECT_NEAR(b.omegaLow, (b.firstLine - 0.5) * 0.01, 1e-12);
    EXPECT_NEAR(b.omegaHigh, (b.lastLine + 0.5) * 0.01, 1e-12);
    // Prewhitened by the spectrum's own shape, a band is exact at its centre.
    EXPECT_NEAR(b.G / (2e-5 * std::pow(b.omega, -2.0)), 1.0, 1e-12);
    EXPECT_GT(b.omega, b.omegaLow);
    EXPECT_LT(b.omega, b.omegaHigh);
  }
  EXPECT_EQ(total, lines - 1);  // the highest line, real, is left out
  EXPECT_EQ(e.bands[7].lastLine, 8u);  // 8 2^(1/6) < 9: the first eight lines stand alone
  EXPECT_EQ(e.bands[8].lastLine, 10u);
}

// A steeper spectrum prewhitened by waviness 2: a band's mean of OMEGA^-1
// exceeds its value at the geometric centre by about half the variance of
// ln OMEGA over the band, at most (ln(10/9) / 2)^2 / 2 = 1.4e-3 for the
// band of lines 9 and 10.
TEST(PsdEstimate, AnotherWavinessIsNearlyExactAtTheBandCentre) {
  const Periodogram p = powerLaw(1e-6, 3.0, 8192, 0.005);
  const PsdEstimate e = estimatePsd(p, wavinessTwo(p));
  for (const PsdBand& b : e.bands) EXPECT_NEAR(b.G / (1e-6 * std::pow(b.omega, -3.0)), 1.0, 1.5e-3) << b.firstLine;
}

// The interval of a band of M lines is the chi-square(2M) one; a line's
// Gd(n) = 2 pi G(OMEGA) at n = OMEGA / (2 pi).
TEST(PsdEstimate, IntervalsComeFromTheNumberOfLines) {
  const Periodogram p = powerLaw(1e-5, 2.0, 1024, 0.0613592);
  const PsdEstimate e = estimatePsd(p, wavinessTwo(p));
  for (const PsdBand& b : e.bands) {
    const double dof = 2.0 * b.lines;
    EXPECT_NEAR(b.Glow / b.G, dof / chiSquareQuantile(dof, 0.975), 1e-12);
    EXPECT_NEAR(b.Ghigh / b.G, dof / chiSquareQuantile(dof, 0.025), 1e-12);
  }
  // One line: chi-square(2) / 2 is exponential, bounds -1 / ln(1 - p).
  EXPECT_NEAR(e.bands[0].Glow / e.bands[0].G, 1 / -std::log(0.025), 1e-12);
  EXPECT_NEAR(e.bands[0].Ghigh / e.bands[0].G, 1 / -std::log(0.975), 1e-12);
  EXPECT_NEAR(spatialFrequency(2 * std::numbers::pi * 0.1), 0.1, 1e-15);
  EXPECT_NEAR(spatialDensity(1.6e-5), 1.6e-5 * 2 * std::numbers::pi, 1e-20);
}

}  // namespace
}  // namespace niwelak::internal
