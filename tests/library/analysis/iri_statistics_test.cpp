// The IRI of generated roads over many seeds against the expectation that
// the road PSD fixes.  The rectified quantity, the stroke rate over the
// speed, is Gaussian like the road, so its mean is sqrt(2 / pi) times its
// RMS, and its variance is the PSD integrated against the squared
// response of the quarter car and of the 250 mm moving average:
//   IRI = 1000 sqrt(2 / pi) sqrt( int G(OMEGA) |T(OMEGA)|^2 dOMEGA ),
// T being the response of quarter_car_response.h.
// The roads are made and measured in-process, by the same functions the
// tool runs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/tool/quarter_car_response.h"
#include "tests/library/each_stream.h"
#include "library/analysis/iri.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak::internal {
namespace {

constexpr double PI = std::numbers::pi;

using testing::squaredSlopeResponse;

// Simpson's rule in ln OMEGA over the band.
double expectedIri(double we, double gwm0, double waveLow, double waveHigh, double sla) {
  const double a = std::log(2 * PI / waveHigh), b = std::log(2 * PI / waveLow);
  const int n = 20000;
  const double h = (b - a) / n;
  double sum = 0;
  for (int i = 0; i <= n; ++i) {
    const double omega = std::exp(a + i * h);
    double G = gwm0 * std::pow(omega, -we);
    if (sla > 0) G *= std::pow(std::sin(omega * sla) / (omega * sla), 2);
    const double weight = i == 0 || i == n ? 1 : (i % 2 ? 4 : 2);
    sum += weight * G * squaredSlopeResponse(omega) * omega;
  }
  return 1000 * std::sqrt(2 / PI) * std::sqrt(sum * h / 3);
}

// The same integral by adaptive quadrature (scipy), as a check of the rule.
TEST(IriOfRoads, ExpectationIntegral) {
  EXPECT_NEAR(expectedIri(2.18, 6e-6, 0.1, 100, 0), 5.010030, 1e-5);
  EXPECT_NEAR(expectedIri(2.0, 16e-6 * 0.39478417604357435 / (2 * PI), 0.1, 100, 0), 2.172584, 1e-5);
}

struct RoadCase {
  const char* name;
  double we, gwm0, sla;
};

// A step of 0.025 m holds 10 points on the 250 mm base.  The profile's own
// sampling (see iri_test.cpp) lowers the index of these roads by about
// 5e-4 (below 1e-4 at 0.01 m; both measured over 2000 seeds), a fraction of the
// sampling error of 120 seeds, some 1.8e-3.  The first 100 m, where the car
// settles from its start, are left out.
EACH_STREAM_SUITE(IriOfRoadsOfEachStream);

TEST_P(IriOfRoadsOfEachStream, MeanOverSeedsIsTheExpectation) {
  const RoadCase cases[] = {
      {"ISO 8608 class C centre", 2.0, 256e-6 * std::pow(2 * PI * 0.1, 2) / (2 * PI), 0.0},
      {"catalogue class 6 through the tyre filter", 2.18, 6e-6, 0.1},
  };
  constexpr int SEEDS = 120;
  for (const RoadCase& rc : cases) {
    niwelak::GenerateOptions o;
    o.stream = GetParam();
    o.roadClass = generate::explicitClass(rc.we, rc.gwm0);
    o.step = 0.025;
    o.points = std::uint64_t{1} << 16;  // 1638.4 m
    o.tracks = 1;
    o.tyreHalfLength = rc.sla;
    o.seed = 77 + static_cast<std::uint64_t>(&rc - cases);
    const auto planned = generate::planGeneration(o);
    ASSERT_TRUE(planned.plan) << planned.error;
    const generate::RoadSynthesizer synthesizer(*planned.plan);
    generate::Realization road = synthesizer.makeRealization();
    double sum = 0, sumSquares = 0;
    for (int s = 0; s < SEEDS; ++s) {
      synthesizer.synthesize(static_cast<std::uint64_t>(s), road);
      std::string why;
      const auto r = roughnessIndex(road.track(0), o.step, 0.0, 100.0, why);
      ASSERT_TRUE(r) << why;
      const IriSection& start = r->segments.front();
      const double settled = (r->whole.iri * static_cast<double>(r->whole.steps) -
                              start.iri * static_cast<double>(start.steps)) /
                             static_cast<double>(r->whole.steps - start.steps);
      sum += settled;
      sumSquares += settled * settled;
    }
    const double mean = sum / SEEDS;
    const double sd = std::sqrt((sumSquares - SEEDS * mean * mean) / (SEEDS - 1));
    const double expected = expectedIri(rc.we, rc.gwm0, 0.1, 100.0, rc.sla);
    // Four standard errors: a false alarm once in some 16000 runs.
    EXPECT_NEAR(mean, expected, 4 * sd / std::sqrt(SEEDS)) << rc.name;
    std::printf("%s: mean %.5f expected %.5f, standard error %.5f (%.3f %%), %.2f standard errors\n", rc.name, mean,
                expected, sd / std::sqrt(SEEDS), 100 * sd / std::sqrt(SEEDS) / expected,
                (mean - expected) / (sd / std::sqrt(SEEDS)));
  }
}

}  // namespace
}  // namespace niwelak::internal
