#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "library/analysis/periodogram.h"
#include "library/analysis/block_psd.h"
#include "library/analysis/road_level.h"

namespace niwelak::internal {
namespace {

constexpr double PI = std::numbers::pi;

// A cosine of amplitude 2A on line K0 is the program's line of amplitude A:
// its periodogram there is A^2 / (DOMEGA / 2) and zero elsewhere.
TEST(Periodogram, OneCosineGivesOneLineOfTheProgramsAmplitude) {
  const std::size_t N = 64;
  const double H = 0.1, A = 0.003;
  for (std::size_t K0 : {2u, 7u, 32u}) {
    std::vector<double> z(N);
    for (std::size_t n = 0; n < N; ++n) z[n] = 2 * A * std::cos(2 * PI * (K0 - 1) * n / N + 0.7);
    const Periodogram p = profilePeriodogram(z, H);
    ASSERT_EQ(p.power.size(), N / 2 + 1);
    EXPECT_NEAR(p.DOMEGA, PI / (N / 2 * H), 1e-15);
    for (std::size_t k = 0; k < p.power.size(); ++k) {
      const double expected = k == K0 - 1 ? A * A / (p.DOMEGA / 2) : 0.0;
      EXPECT_NEAR(p.power[k], expected, 1e-12) << "K0 " << K0 << " line " << k + 1;
    }
    EXPECT_NEAR(p.omega[K0 - 1], (K0 - 1) * p.DOMEGA, 1e-15);
  }
}

TEST(Periodogram, HighestLineCarriesTheFullAmplitude) {
  const std::size_t N = 16;
  const double A = 0.01;
  std::vector<double> z(N);
  for (std::size_t n = 0; n < N; ++n) z[n] = n % 2 == 0 ? A : -A;
  const Periodogram p = profilePeriodogram(z, 0.25);
  EXPECT_NEAR(p.power.back(), A * A / (p.DOMEGA / 2), 1e-15);
  EXPECT_NEAR(p.amplitude.back(), A, 1e-15);
  EXPECT_NEAR(p.power.front(), 0.0, 1e-20);
}

TEST(Periodogram, RefusesWhatItCannotTransform) {
  EXPECT_THROW(profilePeriodogram(std::vector<double>(7, 0.0), 0.1), std::invalid_argument);
  EXPECT_THROW(profilePeriodogram(std::vector<double>(8, 0.0), 0.0), std::invalid_argument);
  EXPECT_THROW(profilePeriodogram(std::vector<double>(MAX_PERIODOGRAM_POINTS + 2, 0.0), 0.1), std::invalid_argument);
}

TEST(IsoClass, LimitsAreFactorsOfFourFrom32e6) {
  struct Case {
    double GdN0;
    char expected;
  };
  const Case cases[] = {{1e-9, 'A'},    {31.99e-6, 'A'},  {32e-6, 'B'},      {127.9e-6, 'B'},
                        {128e-6, 'C'},  {512e-6, 'D'},    {2048e-6, 'E'},    {8192e-6, 'F'},
                        {32768e-6, 'G'}, {131071e-6, 'G'}, {131072e-6, 'H'}, {1.0, 'H'}};
  for (const Case& c : cases) EXPECT_EQ(isoClassOf(c.GdN0), c.expected) << c.GdN0;
}

TEST(IsoClass, AngularLevelIsTheSpatialLevelAtTheSameLine) {
  // Gd(Omega0) = Gd(n0) (2 pi n0)^2 / (2 pi), n0 = 0.1 cycles/m.
  EXPECT_NEAR(angularLevelFromIsoLevel(64e-6), 64e-6 * 0.04 * PI * PI / (2 * PI), 1e-18);
  EXPECT_NEAR(angularLevelFromIsoLevel(64e-6), 4.0212386e-6, 1e-12);
  EXPECT_NEAR(isoLevelFromAngularLevel(angularLevelFromIsoLevel(3.3e-5)), 3.3e-5, 1e-18);
}

// A periodogram of fixed amplitudes, GWM0 OMEGA^-WE times the tyre
// filter's (sin x / x)^2 at every line.
Periodogram powerLaw(double level, double exponent, std::size_t lines, double DOMEGA, double sla = 0.0) {
  Periodogram p;
  p.DOMEGA = DOMEGA;
  for (std::size_t k = 0; k < lines; ++k) {
    const double omega = k * DOMEGA;
    const double filter = sla > 0 && k > 0 ? std::pow(std::sin(omega * sla) / (omega * sla), 2) : 1.0;
    p.omega.push_back(omega);
    p.power.push_back(k == 0 ? 0.0 : level * std::pow(omega, -exponent) * filter);
    p.amplitude.push_back(std::sqrt(p.power.back() * DOMEGA / 2));
  }
  return p;
}

LineModelChoice programLines(double omodd, double omodg, double sla = 0.0) {
  LineModelChoice m;
  m.omodd = omodd;
  m.omodg = omodg;
  m.sla = sla;
  m.randomAmplitudes = false;
  return m;
}

TEST(RoadLevelFit, WavinessTwoLineIsFoundExactly) {
  const Periodogram p = powerLaw(1.6e-5, 2.0, 513, 0.0613592);
  const auto fit = analysePsd(p, programLines(0.0628319, 62.83186)).level;
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->GdOmega0 / 1.6e-5, 1.0, 1e-12);
  EXPECT_NEAR(fit->freeWaviness, 2.0, 1e-9);
  EXPECT_EQ(fit->isoClass(), 'C');  // 1.6e-5 m^3/rad is 254.6e-6 m^3 at n0
  EXPECT_EQ(fit->lines, 510u);      // lines 3 to 512: line 2 lies below the band, 513 is the highest
  // Fixed amplitudes have no sampling error.
  EXPECT_FALSE(fit->sampled);
  EXPECT_EQ(fit->GdN0Low, fit->GdN0);
  EXPECT_EQ(fit->GdN0High, fit->GdN0);
}

// Another waviness: the level of a waviness-2 line is the mean over the
// lines of GWM0 OMEGA^(2 - WE), the tyre filter divided out.
TEST(RoadLevelFit, BandAndFilterLimitTheLinesUsed) {
  const double DOMEGA = 0.0613592, sla = 0.09;
  Periodogram p = powerLaw(6e-6, 2.18, 513, DOMEGA, sla);
  // Lines outside the band must not count.
  for (std::size_t k = 0; k < p.power.size(); ++k) {
    if (p.omega[k] >= 6.0) p.power[k] = 1.0;
  }
  const auto fit = analysePsd(p, programLines(0.0628319, 6.0, sla)).level;
  ASSERT_TRUE(fit);
  double sum = 0;
  int lines = 0;
  for (std::size_t k = 2; k * DOMEGA * sla < 0.5592 && k * DOMEGA < 6.0; ++k, ++lines) {
    sum += 6e-6 * std::pow(k * DOMEGA, 2 - 2.18);
  }
  EXPECT_EQ(fit->lines, static_cast<std::size_t>(lines));
  EXPECT_NEAR(fit->GdOmega0 / (sum / lines), 1.0, 1e-12);
  EXPECT_NEAR(fit->freeWaviness, 2.18, 2e-3);
  EXPECT_LT(fit->omegaHigh * sla, 0.5593);
  EXPECT_GT(fit->omegaLow, 0.0628319);
  // A band between two grid lines leaves nothing to fit.
  EXPECT_FALSE(analysePsd(p, programLines(0.07, 0.12)).level);
}

}  // namespace
}  // namespace niwelak::internal
