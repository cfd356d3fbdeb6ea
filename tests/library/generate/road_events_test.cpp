// The events of a road description: each shape against its closed form
// worked out here (a circular hump's chord and top, the ramps' halves, a
// sweep's count of cycles and its wavelengths at both ends), a flat road
// that shows its events alone to the bit, a random road whose heights
// with events less those without are the events' geometry, and events
// only on the tracks they reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/library/generate/composed_roads.h"
#include "library/generate/road_class_selection.h"

namespace niwelak::generate {
namespace {

using testing::composeAll;
using Kind = RoadEvent::Kind;
using Shape = RoadEvent::Shape;

constexpr double PI = std::numbers::pi;

RoadEvent event(Kind kind, double at, Shape shape = Shape::Default) {
  RoadEvent e;
  e.kind = kind;
  e.at = at;
  e.shape = shape;
  return e;
}

// Heights at points u along the event (x = at + u), against the value the
// shape's geometry fixes there.
struct Point {
  double u;
  double height;
};

TEST(RoadEvents, EachShapeIsItsGeometry) {
  struct Case {
    const char* name;
    RoadEvent e;
    std::vector<Point> points;
  };
  RoadEvent pothole = event(Kind::Pothole, 10.0);
  pothole.depth = 0.05;
  pothole.length = 0.8;
  RoadEvent bevelled = pothole;
  bevelled.shape = Shape::Bevelled;
  bevelled.ramp = 0.2;
  RoadEvent rounded = pothole;
  rounded.shape = Shape::Rounded;
  RoadEvent flatTop = event(Kind::Hump, 3.0, Shape::FlatTop);
  flatTop.height = 0.075;
  flatTop.length = 6.0;
  flatTop.ramp = 1.5;
  RoadEvent sinusoidal = event(Kind::Hump, 3.0, Shape::Sinusoidal);
  sinusoidal.height = 0.1;
  sinusoidal.length = 4.0;
  RoadEvent joint = event(Kind::Joint, 7.0);
  joint.depth = 0.01;
  joint.length = 0.02;
  RoadEvent step = event(Kind::Step, 5.0);
  step.height = -0.03;
  step.ramp = 0.6;
  RoadEvent sharpStep = step;
  sharpStep.ramp = 0.0;
  RoadEvent cleat = event(Kind::Cleat, 2.0);
  cleat.height = 0.02;
  cleat.length = 0.1;
  cleat.ramp = 0.02;
  RoadEvent sine = event(Kind::Sine, 1.0);
  sine.amplitude = 0.004;
  sine.wavelength = 2.0;
  sine.cycles = 3.0;
  const std::vector<Case> cases = {
      {"vertical pothole", pothole, {{-1e-9, 0.0}, {0.0, -0.05}, {0.4, -0.05}, {0.8, -0.05}, {0.8 + 1e-9, 0.0}}},
      {"bevelled pothole", bevelled, {{0.0, 0.0}, {0.1, -0.025}, {0.2, -0.05}, {0.5, -0.05}, {0.7, -0.025}, {0.8, 0.0}}},
      {"rounded pothole", rounded, {{0.0, 0.0}, {0.2, -0.025}, {0.4, -0.05}, {0.6, -0.025}, {0.8, 0.0}}},
      {"flat-top hump", flatTop, {{0.0, 0.0}, {0.75, 0.0375}, {1.5, 0.075}, {3.0, 0.075}, {5.25, 0.0375}, {6.0, 0.0}}},
      {"sinusoidal hump", sinusoidal, {{0.0, 0.0}, {1.0, 0.05}, {2.0, 0.1}, {3.0, 0.05}, {4.0, 0.0}, {4.5, 0.0}}},
      {"joint", joint, {{-0.001, 0.0}, {0.0, -0.01}, {0.02, -0.01}, {0.021, 0.0}}},
      {"ramped step", step, {{-0.1, 0.0}, {0.0, 0.0}, {0.3, -0.015}, {0.6, -0.03}, {1e6, -0.03}}},
      {"sharp step", sharpStep, {{-1e-9, 0.0}, {0.0, -0.03}, {1e6, -0.03}}},
      {"cleat", cleat, {{0.0, 0.0}, {0.01, 0.01}, {0.05, 0.02}, {0.09, 0.01}, {0.1, 0.0}, {0.2, 0.0}}},
      {"sine", sine, {{0.0, 0.0}, {0.5, 0.004}, {1.5, -0.004}, {4.5, 0.004}, {5.5, -0.004}, {6.5, 0.0}}},
  };
  for (const Case& c : cases) {
    for (const Point& p : c.points) {
      EXPECT_NEAR(eventHeight(c.e, c.e.at + p.u), p.height, 1e-15) << c.name << " at u = " << p.u;
    }
  }
}

// The arc through the ends and the top: its radius from the chord 2c and
// the rise H, R = (c^2 + H^2) / (2H); every point of the hump on that
// circle, the top at the middle, 0 at the ends; a low hump keeps its
// digits (no cancellation between R and H).
TEST(RoadEvents, CircularHumpIsAnArcThroughItsEndsAndTop) {
  for (const double h : {0.1, 0.0005, 1.5}) {
    RoadEvent hump = event(Kind::Hump, 20.0);
    hump.height = h;
    hump.length = 3.0;
    const double c = 1.5;
    const double radius = (c * c + h * h) / (2.0 * h);
    EXPECT_EQ(eventHeight(hump, 20.0), 0.0);
    EXPECT_EQ(eventHeight(hump, 23.0), 0.0);
    EXPECT_NEAR(eventHeight(hump, 21.5), h, 1e-15 * radius);
    for (double u = 0.05; u < 3.0; u += 0.05) {
      const double z = eventHeight(hump, 20.0 + u);
      ASSERT_GT(z, 0.0) << "h " << h << " u " << u;
      // Distance from the circle's centre (c, h - R).
      EXPECT_NEAR(std::hypot(u - c, z - (h - radius)), radius, 1e-12 * radius) << "h " << h << " u " << u;
    }
  }
}

// Zero crossings of a sweep sampled finely: their number twice the
// cycles the frequency law gives over its length (f0 + f1)/2 L for the
// linear law, L (f1 - f0) / ln(f1 / f0) for the logarithmic; the gaps
// between the first and the last crossings half the wavelengths at start
// and end.
TEST(RoadEvents, SweepPassesFromItsFirstWavelengthToItsLast) {
  for (const auto law : {RoadEvent::SweepLaw::Linear, RoadEvent::SweepLaw::Logarithmic}) {
    RoadEvent sweep = event(Kind::Sweep, 0.0);
    sweep.amplitude = 0.01;
    sweep.wavelength = 4.0;
    sweep.wavelengthEnd = 0.5;
    sweep.length = 1000.0;
    sweep.law = law;
    const double f0 = 0.25, f1 = 2.0;
    const double cycles = law == RoadEvent::SweepLaw::Linear ? (f0 + f1) / 2.0 * 1000.0 : 1000.0 * (f1 - f0) / std::log(f1 / f0);
    std::vector<double> crossings;
    double previous = eventHeight(sweep, 1e-7);
    for (double x = 2e-4; x <= 1000.0; x += 2e-4) {
      const double z = eventHeight(sweep, x);
      if ((z > 0.0) != (previous > 0.0)) crossings.push_back(x);
      previous = z;
    }
    const char* name = law == RoadEvent::SweepLaw::Linear ? "linear" : "logarithmic";
    EXPECT_NEAR(static_cast<double>(crossings.size()), 2.0 * cycles, 2.0) << name;
    ASSERT_GE(crossings.size(), 4u);
    EXPECT_NEAR(crossings[1] - crossings[0], 2.0, 0.2) << name << ": half of 4 m at the start";
    EXPECT_NEAR(crossings[crossings.size() - 1] - crossings[crossings.size() - 2], 0.25, 0.01) << name << ": half of 0.5 m at the end";
    EXPECT_EQ(eventHeight(sweep, 1000.0 + 1e-9), 0.0);
  }
}

RoadDescription flatRoad(int tracks) {
  RoadDescription d;
  RoadSection s;
  s.length = 40.0;
  s.spectrum.roadClass = *iso8608Class('C');
  s.spectrum.roadClass.gwm0 = 0.0;
  s.spectrum.waveLow = 1.0;
  s.spectrum.waveHigh = 20.0;
  d.sections = {s, s};
  d.road.step = 0.05;
  d.road.tracks = tracks;
  d.road.trackSpacing = 0.5;  // v = -0.75, -0.25, 0.25, 0.75 for four
  d.road.realizations = 2;
  d.road.seed = 77;
  d.road.jobs = 3;
  d.road.leadIn = 2.0;
  return d;
}

std::vector<RoadEvent> someEvents() {
  RoadEvent hump = event(Kind::Hump, 5.0);
  hump.height = 0.08;
  hump.length = 3.7;
  RoadEvent pothole = event(Kind::Pothole, 12.34, Shape::Bevelled);
  pothole.depth = 0.04;
  pothole.length = 0.9;
  pothole.ramp = 0.3;
  pothole.centre = 0.5;
  pothole.width = 0.6;  // tracks at v = 0.25 and 0.75, to the edge
  RoadEvent sine = event(Kind::Sine, 20.0);
  sine.amplitude = 0.003;
  sine.wavelength = 1.3;
  sine.cycles = 4.0;
  sine.centre = -0.75;
  sine.width = 0.1;  // the rightmost track alone
  RoadEvent step = event(Kind::Step, 70.0);
  step.height = 0.02;
  step.ramp = 1.0;
  return {hump, pothole, sine, step};
}

// A road of level 0 is its events alone, to the bit, on the tracks they
// reach and nowhere else (the lead-in flat too); with the events apart
// from each other each point is one event's eventHeight exactly.
TEST(RoadEvents, FlatRoadShowsItsEventsAlone) {
  RoadDescription d = flatRoad(4);
  d.events = someEvents();
  const auto roads = composeAll(d);
  const std::vector<double> v = {-0.75, -0.25, 0.25, 0.75};
  const std::vector<std::vector<bool>> reaches = {
      {true, true, true, true}, {false, false, true, true}, {true, false, false, false}, {true, true, true, true}};
  for (std::uint64_t r = 0; r < 2; ++r) {
    for (std::size_t t = 0; t < 4; ++t) {
      const std::vector<double>& h = roads.heights[r][t];
      for (std::size_t i = 0; i < h.size(); ++i) {
        const double x = static_cast<double>(i) * 0.05;
        double expected = 0.0;
        for (std::size_t k = 0; k < d.events.size(); ++k) {
          EXPECT_EQ(eventReaches(d.events[k], v[t]), reaches[k][t]);
          if (reaches[k][t]) expected += eventHeight(d.events[k], x);
        }
        ASSERT_EQ(h[i], expected) << "r " << r << " track " << t << " x " << x;
      }
      for (double b : roads.before[r][t]) ASSERT_EQ(b, 0.0);
    }
  }
  // The events are there at all: the hump's top and the pothole's floor.
  EXPECT_NEAR(roads.heights[0][1][137], 0.08, 1e-4) << "x = 6.85 m, the hump's middle";
  EXPECT_EQ(roads.heights[0][3][256], -0.04) << "x = 12.8 m, on the pothole's floor";
  EXPECT_EQ(roads.heights[0][1][256], 0.0) << "the pothole does not reach v = -0.25";
  EXPECT_EQ(roads.heights[1][2][1600], 0.02) << "the step holds to the end";
}

// On a random road the events add their geometry and nothing else: the
// road with them is the road without them plus eventHeight, point by
// point, in one rounding; the tracks they do not reach are unchanged.
TEST(RoadEvents, EventsAddTheirGeometryToTheRandomRoad) {
  RoadDescription without = flatRoad(4);
  without.sections[0].spectrum.roadClass = *iso8608Class('D');
  without.sections[1].spectrum.roadClass = *iso8608Class('B');
  without.sections[1].spectrum.kurtosis = 5.0;
  RoadDescription with = without;
  with.events = someEvents();
  const auto a = composeAll(without);
  const auto b = composeAll(with);
  const std::vector<double> v = {-0.75, -0.25, 0.25, 0.75};
  for (std::uint64_t r = 0; r < 2; ++r) {
    for (std::size_t t = 0; t < 4; ++t) {
      for (std::size_t i = 0; i < a.heights[r][t].size(); ++i) {
        const double x = static_cast<double>(i) * 0.05;
        double geometry = 0.0;
        for (const RoadEvent& e : with.events) {
          if (eventReaches(e, v[t])) geometry += eventHeight(e, x);
        }
        ASSERT_EQ(b.heights[r][t][i], a.heights[r][t][i] + geometry) << "r " << r << " track " << t << " x " << x;
      }
      EXPECT_EQ(b.before[r][t], a.before[r][t]);
    }
  }
  EXPECT_NE(a.heights[0][0][10], 0.0) << "the road is random";
}

// Across the road: |v - centre| <= width / 2, both edges included; an
// event of no width given reaches every track.
TEST(RoadEvents, ReachesTheTracksWithinItsWidth) {
  RoadEvent e = event(Kind::Joint, 0.0);
  EXPECT_TRUE(eventReaches(e, -1e9));
  EXPECT_TRUE(eventReaches(e, 1e9));
  e.centre = 0.5;
  e.width = 0.5;
  EXPECT_TRUE(eventReaches(e, 0.25));
  EXPECT_TRUE(eventReaches(e, 0.75));
  EXPECT_TRUE(eventReaches(e, 0.5));
  EXPECT_FALSE(eventReaches(e, 0.2499));
  EXPECT_FALSE(eventReaches(e, 0.7501));
  EXPECT_FALSE(eventReaches(e, -0.5));
}

}  // namespace
}  // namespace niwelak::generate
