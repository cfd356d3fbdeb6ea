#include "library/generate/road_class_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace niwelak::generate {
namespace {

struct CodeCase {
  int code;
  double we;
  double gwm0;
};

TEST(CatalogueClass, GivesTheCataloguedCoefficientsAsDecimalFigures) {
  const CodeCase cases[] = {{1, 2.29, 6.0e-7}, {4, 1.72, 5.63e-5}, {19, 2.14, 1.63e-2},
                            {31, 2.0, 1.0e-6}, {33, 2.0, 1.6e-5}, {36, 2.0, 1.024e-3}};
  for (const auto& c : cases) {
    const auto rc = catalogueClass(c.code);
    ASSERT_TRUE(rc) << c.code;
    EXPECT_EQ(rc->we, c.we) << c.code;
    EXPECT_EQ(rc->gwm0, c.gwm0) << c.code;
    EXPECT_EQ(rc->code, c.code);
  }
}

TEST(CatalogueClass, RefusesCodesOutsideBothCatalogues) {
  for (const int code : {0, -1, 20, 30, 37, 100}) {
    EXPECT_FALSE(catalogueClass(code)) << code;
  }
}

// Gd(n0) at n0 = 0.1 cycles/m is the geometric mean of the class limits,
// 16e-6 m^3 for A and four times more per class; the angular level at
// 1 rad/m is Gd(n0) (2 pi n0)^2 / (2 pi) = Gd(n0) * 0.02 pi.
TEST(Iso8608Class, LevelsAreTheGeometricMeansOfTheClassLimits) {
  const struct {
    char letter;
    double gdN0;
  } cases[] = {{'A', 16e-6}, {'B', 64e-6}, {'C', 256e-6}, {'d', 1024e-6}, {'H', 262144e-6}};
  for (const auto& c : cases) {
    const auto rc = iso8608Class(c.letter);
    ASSERT_TRUE(rc) << c.letter;
    EXPECT_EQ(rc->we, 2.0);
    EXPECT_NEAR(rc->gwm0, c.gdN0 * 0.02 * std::numbers::pi, 1e-12 * rc->gwm0) << c.letter;
  }
  EXPECT_NEAR(iso8608Class('C')->gwm0, 1.6085e-5, 1e-9);
}

// Every letter keeps the GWM0 it had when it was computed as
// Gd(n0) / (2 pi) * w * w, w = 2 pi n0, to the last bit: a seed gives the
// same road as before the general conversion.
TEST(Iso8608Class, LevelsAreBitForBitThoseOfEarlierReleases) {
  const double twoPi = 2.0 * std::numbers::pi, w = twoPi * 0.1;
  for (int i = 0; i < 8; ++i) {
    const double gdN0 = 16e-6 * std::pow(4.0, i);
    EXPECT_EQ(iso8608Class(static_cast<char>('A' + i))->gwm0, gdN0 / twoPi * w * w) << i;
  }
}

// GWM0 = Gd(n0) (2 pi n0)^WE / (2 pi), worked by hand with 2 pi n0 =
// 0.6283185:
//   WE 2,    Gd 256e-6: 256e-6 * 0.3947842 / 6.2831853 = 1.608495e-5
//   WE 2.5,  Gd 1e-4:   1e-4 * 0.3947842 * 0.7926655 / 6.2831853 = 4.98046e-6
//   WE 1.72, GWM0 5.63e-5 (code 4): Gd = 6.2831853 * 5.63e-5 * 0.6283185^-1.72
//            = 3.537433e-4 * 2.223979 = 7.86718e-4
TEST(LevelConversion, MatchesHandComputedValues) {
  EXPECT_NEAR(gwm0FromLevel(256e-6, 2.0), 1.608495e-5, 1e-11);
  EXPECT_NEAR(gwm0FromLevel(1e-4, 2.5), 4.98046e-6, 1e-11);
  EXPECT_NEAR(levelFromGwm0(5.63e-5, 1.72), 7.86718e-4, 5e-9);
  for (const double we : {1.0, 1.72, 2.0, 2.29, 3.0}) {
    EXPECT_NEAR(levelFromGwm0(gwm0FromLevel(3e-4, we), we), 3e-4, 1e-18) << we;
  }
}

TEST(Iso8608Class, RefusesOtherLetters) {
  for (const char letter : {'I', 'i', 'Z', '@', '1', ' '}) {
    EXPECT_FALSE(iso8608Class(letter)) << letter;
  }
}

}  // namespace
}  // namespace niwelak::generate
