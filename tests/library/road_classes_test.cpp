// Road classes through the public API: the catalogues' decimal figures,
// the ISO 8608 letters at the geometric mean of their limits, and the
// ways of naming a class refused in the caller's own words.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "niwelak/error.h"
#include "niwelak/iso8608.h"
#include "niwelak/road_class.h"

namespace niwelak {
namespace {

TEST(RoadClasses, CatalogueCodesCarryTheirDecimalFigures) {
  const RoadClass six = catalogueClass(6);
  EXPECT_EQ(six.we, 2.18);
  EXPECT_EQ(six.gwm0, 6.0e-6);
  EXPECT_EQ(six.code, 6);
  EXPECT_EQ(catalogueClass(33).gwm0, 1.6e-5);
  EXPECT_THROW(catalogueClass(20), Error);
}

TEST(RoadClasses, IsoLettersAtTheGeometricMeanOfTheirLimits) {
  // Gd(n0) of class C lies between 128e-6 and 512e-6 m^3: 256e-6; per
  // angular frequency at 1 rad/m, GWM0 = Gd(n0) (2 pi n0)^2 / (2 pi).
  const double w = 2 * std::numbers::pi * 0.1;
  EXPECT_NEAR(iso8608Class("c").gwm0, 256e-6 * w * w / (2 * std::numbers::pi), 1e-18);
  EXPECT_NEAR(levelFromGwm0(iso8608Class("H").gwm0, 2.0), 16e-6 * std::pow(4.0, 7), 1e-15);
  EXPECT_NEAR(levelClass(256e-6).gwm0, iso8608Class("C").gwm0, 1e-20);
  EXPECT_THROW(iso8608Class("I"), Error);
  EXPECT_THROW(levelClass(-1.0), Error);
}

// ISO 8608's limits: 32e-6 m^3 above class A, four times more above each
// class after it; a class holds its lower limit.  A level is a PSD value,
// so one that is not a number, infinite or below 0 has no class, where it
// used to land in H (NaN, infinity) or A (below 0).
TEST(RoadClasses, ClassOfALevelBetweenTheIsoLimitsAndNoneForWhatIsNoLevel) {
  double limit = 32e-6;
  for (char upper = 'B'; upper <= 'H'; ++upper, limit *= 4) {
    EXPECT_EQ(iso8608ClassOf(limit), upper) << limit;
    EXPECT_EQ(iso8608ClassOf(std::nextafter(limit, 0.0)), upper - 1) << limit;
  }
  EXPECT_EQ(iso8608ClassOf(0.0), 'A');
  EXPECT_EQ(iso8608ClassOf(1e300), 'H');
  for (const double notALevel : {std::nan(""), -1.0, -1e-300, HUGE_VAL, -HUGE_VAL}) {
    try {
      iso8608ClassOf(notALevel);
      ADD_FAILURE() << notALevel << " was given a class";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument) << notALevel;
    }
  }
}

TEST(RoadClasses, DeviationIsTheSquareRootOfTheBandIntegral) {
  // WE = 2: the integral of GWM0 OMEGA^-2 from 2 pi / WU to pi / step is
  // GWM0 (WU / (2 pi) - step / pi).
  const RoadClass c = iso8608Class("C");
  const DeviationBand band{0.1, 0.1, 100.0, 0.0};
  EXPECT_NEAR(roadDeviation(c, band), std::sqrt(c.gwm0 * (100.0 / (2 * std::numbers::pi) - 0.1 / std::numbers::pi)),
              1e-15);
}

struct NamingCase {
  const char* name;
  RoadClassChoice choice;
  const char* message;
};

TEST(RoadClasses, NamedOneWayAndRefusedInTheCallersWords) {
  const RoadClassNames python{"road_class", "iso8608", "we", "gwm0", "level", "", ""};
  const NamingCase cases[] = {
      {"two names", {6, std::string("C"), {}, {}, {}}, "road_class and iso8608 both name the road class: give one of them"},
      {"no such code", {40, {}, {}, {}, {}},
       "there is no road class code 40: the first catalogue has codes 1 to 19, the ISO catalogue 31 to 36"},
      {"level and gwm0", {{}, {}, {}, 1e-5, 1e-4},
       "gwm0 and level both give the level (per angular frequency at 1 rad/m, and per spatial frequency at 0.1 "
       "cycles/m): give one of them"},
      {"gwm0 alone", {{}, {}, {}, 1e-5, {}}, "gwm0 needs we as well: the level at 1 rad/m and the slope make the PSD"},
  };
  for (const NamingCase& c : cases) {
    try {
      chooseRoadClass(c.choice, python);
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument) << c.name;
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
  EXPECT_EQ(chooseRoadClass({{}, {}, 2.5, {}, 1e-4}).gwm0, gwm0FromLevel(1e-4, 2.5));
}

}  // namespace
}  // namespace niwelak
