// Derived grid and spectrum parameters against the figures the program is
// known to show for the default grid and for the documented variations.
#include "program/driver/derived_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "program/textio/field_render.h"

namespace niwelak {
namespace {

constexpr Real PI = 3.1415927f;
constexpr Real PI2 = 6.2831855f;

GridAndBand defaults() { return {.ND = 513, .NY = 2, .DEX = 0.1f, .DEY = 0.7f, .WL = 0.1f, .WU = 100.0f}; }

// True when `value` rounds to the decimal `stated` at the last digit it
// shows: |value - stated| is at most half a unit of that digit.
testing::AssertionResult agreesWith(Real value, const std::string& stated) {
  const std::size_t point = stated.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(stated.size() - point - 1);
  const long double target = std::stold(stated);
  const long double halfUnit = 0.5L * std::pow(10.0L, -decimals);
  const long double off = std::fabs(static_cast<long double>(value) - target);
  if (off <= halfUnit) return testing::AssertionSuccess();
  return testing::AssertionFailure() << value << " is " << static_cast<double>(off) << " away from " << stated;
}

std::string f13_5(Real value) { return renderFixed(value, 13, 5); }

TEST(DerivedParameters, DefaultGridGivesTheStatedFigures) {
  const DerivedParameters p = deriveParameters(defaults(), PI, PI2);
  EXPECT_TRUE(agreesWith(p.DOMEGA, "0.0613592"));
  EXPECT_EQ(p.NX, 1024);
  EXPECT_TRUE(agreesWith(p.ALX, "102.3"));
  EXPECT_TRUE(agreesWith(p.ALY, "0.7"));
  EXPECT_EQ(p.OMEGA0, 1.0f);
  // PI2 / DOMEGA is 102.4 m, longer than WU, so the longest wave is WU.
  EXPECT_EQ(p.DF2, 100.0f);
  EXPECT_TRUE(agreesWith(p.OMODD, "0.0628319"));
  EXPECT_TRUE(agreesWith(p.OMODG, "62.83186"));
}

TEST(DerivedParameters, DefaultGridAsTheDisplayShowsIt) {
  const DerivedParameters p = deriveParameters(defaults(), PI, PI2);
  EXPECT_EQ(f13_5(p.DOMEGA), "      0.06136");
  EXPECT_EQ(f13_5(p.ALX), "    102.30000");
  EXPECT_EQ(f13_5(p.ALY), "      0.70000");
  EXPECT_EQ(f13_5(p.DF2), "    100.00000");
  EXPECT_EQ(f13_5(p.OMODD), "      0.06283");
  EXPECT_EQ(f13_5(p.OMODG), "     62.83186");
}

TEST(DerivedParameters, HalfTheStepDoublesTheFrequencyStepAndShortensTheLongestWave) {
  GridAndBand grid = defaults();
  grid.DEX = 0.05f;
  const DerivedParameters p = deriveParameters(grid, PI, PI2);
  EXPECT_TRUE(agreesWith(p.DOMEGA, "0.1227185"));
  EXPECT_TRUE(agreesWith(p.DF2, "51.2"));
  EXPECT_LT(p.DF2, grid.WU);
  EXPECT_EQ(f13_5(p.DOMEGA), "      0.12272");
  EXPECT_EQ(f13_5(p.DF2), "     51.20000");
  EXPECT_TRUE(agreesWith(p.ALX, "51.15"));
}

TEST(DerivedParameters, LongestWaveIsClippedToTheUpperBandLimit) {
  struct Case {
    Real DEX, WU;
  };
  // PI2 / DOMEGA = NX * DEX: 204.8 m, 102.4 m; both exceed WU.
  const Case cases[] = {{0.2f, 100.0f}, {0.2f, 150.0f}, {0.1f, 50.0f}, {0.1f, 102.0f}};
  for (const Case& c : cases) {
    GridAndBand grid = defaults();
    grid.DEX = c.DEX;
    grid.WU = c.WU;
    EXPECT_EQ(deriveParameters(grid, PI, PI2).DF2, c.WU) << "DEX " << c.DEX << " WU " << c.WU;
  }
}

TEST(DerivedParameters, LongestWaveBelowTheUpperLimitIsKept) {
  GridAndBand grid = defaults();
  grid.WU = 103.0f;
  EXPECT_TRUE(agreesWith(deriveParameters(grid, PI, PI2).DF2, "102.4"));
}

TEST(DerivedParameters, BandLimitsGiveTheFrequencyLimits) {
  GridAndBand grid = defaults();
  grid.WL = 1.0f;
  grid.WU = 50.0f;
  const DerivedParameters p = deriveParameters(grid, PI, PI2);
  EXPECT_TRUE(agreesWith(p.OMODD, "0.1256637"));
  EXPECT_TRUE(agreesWith(p.OMODG, "6.2831855"));
  // A wavelength of exactly 1 m is one full turn: OMODG is PI2 itself.
  EXPECT_EQ(p.OMODG, PI2);
  EXPECT_EQ(f13_5(p.OMODD), "      0.12566");
  EXPECT_EQ(f13_5(p.OMODG), "      6.28319");
}

TEST(DerivedParameters, InvertedBandIsKeptAsTyped) {
  GridAndBand grid = defaults();
  grid.WL = 50.0f;
  grid.WU = 1.0f;
  const DerivedParameters p = deriveParameters(grid, PI, PI2);
  EXPECT_GT(p.OMODD, p.OMODG);
  EXPECT_EQ(p.DF2, 1.0f);
}

// The highest grid frequency is the Nyquist frequency PI / DEX, and the
// longest representable wave is the trace length NX * DEX, for any step.
TEST(DerivedParameters, FrequencyGridSpansTheNyquistBandOfTheTrace) {
  for (const Real DEX : {0.01f, 0.05f, 0.1f, 0.25f, 0.3f, 1.0f, 2.5f}) {
    GridAndBand grid = defaults();
    grid.DEX = DEX;
    grid.WU = 1.0e6f;
    const DerivedParameters p = deriveParameters(grid, PI, PI2);
    const long double nyquist = static_cast<long double>(PI) / DEX;
    EXPECT_NEAR(static_cast<double>(512.0L * p.DOMEGA / nyquist), 1.0, 1.2e-7) << "DEX " << DEX;
    EXPECT_NEAR(static_cast<double>(p.DF2 / (1024.0L * DEX)), 1.0, 2.4e-7) << "DEX " << DEX;
  }
}

TEST(RealizationExtent, IsTheNumberOfIntervalsTimesTheStep) {
  EXPECT_TRUE(agreesWith(realizationExtent(1024, 0.1f), "102.3"));
  EXPECT_EQ(realizationExtent(2, 0.7f), 0.7f);
  EXPECT_EQ(realizationExtent(1, 0.7f), 0.0f);
  // One rounding of the exact product, not a product of rounded factors:
  // 1023 * 0.1f is 102.3000015..., which rounds up to 102.30000305.
  EXPECT_EQ(realizationExtent(1024, 0.1f), 102.30000305f);
}

}  // namespace
}  // namespace niwelak
