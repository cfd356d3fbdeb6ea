// The lead-in in front of a generated road and the road that is not
// periodic: how they are planned, that the lead-in starts at rest and runs
// into the road without a step or a kink, that the road itself is written
// exactly as without them, and that a cut-out road still has the model's
// statistics while its ends differ.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/library/generate/collected_roads.h"
#include "tests/library/generate/spectral_estimates.h"
#include "library/generate/lead_in.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_generator.h"

namespace niwelak::generate {
namespace {

using testing::generateAll;
using testing::planOrDie;

GenerateOptions road(std::uint64_t points, int tracks = 1) {
  GenerateOptions o;
  o.roadClass = *catalogueClass(6);
  o.points = points;
  o.tracks = tracks;
  o.seed = 0x1ead1;
  o.jobs = 2;
  return o;
}

// ------------------------------------------------------------ the weight

// w(s) + w(1 - s) = 1 holds for the quintic smoothstep; its slope is
// 30 s^2 (1 - s)^2, zero at both ends, and its curvature 60 s (1 - s)(1 - 2s)
// too, so a difference quotient of the slope goes to 0 there.
TEST(BlendWeight, RisesFromZeroToOneWithFlatEnds) {
  EXPECT_EQ(blendWeight(0.0), 0.0);
  EXPECT_EQ(blendWeight(-3.0), 0.0);
  EXPECT_EQ(blendWeight(1.0), 1.0);
  EXPECT_EQ(blendWeight(7.0), 1.0);
  for (double s = 0.0; s <= 1.0; s += 1.0 / 64) {
    EXPECT_NEAR(blendWeight(s) + blendWeight(1.0 - s), 1.0, 1e-15) << s;
    const double h = 1e-6;
    const double numeric = (blendWeight(s + h) - blendWeight(s - h)) / (2 * h);
    if (s > h && s < 1 - h) {
      EXPECT_NEAR(blendWeightSlope(s), numeric, 1e-8) << s;
    }
    EXPECT_NEAR(blendWeightSlope(s), 30 * s * s * (1 - s) * (1 - s), 1e-14) << s;
  }
  for (const double end : {0.0, 1.0}) {
    EXPECT_EQ(blendWeightSlope(end), 0.0);
    const double h = 1e-5;
    const double inside = end == 0.0 ? h : 1.0 - h;
    EXPECT_LT(std::fabs(blendWeightSlope(inside)) / h, 1e-3) << "curvature at " << end;
  }
}

// -------------------------------------------------------------- planning

struct LeadInPlanCase {
  const char* name;
  double step, leadIn;
  std::optional<double> blend;
  std::size_t leadInPoints, blendPoints;
  bool lengthened;  // a note says the lead-in was made a whole number of steps
};

class LeadInPlan : public ::testing::TestWithParam<LeadInPlanCase> {};

TEST_P(LeadInPlan, IsAWholeNumberOfStepsEndingAtTheRoad) {
  const LeadInPlanCase& c = GetParam();
  GenerateOptions o = road(1024);
  o.step = c.step;
  o.leadIn = c.leadIn;
  o.blend = c.blend;
  const GenerationPlan plan = planOrDie(o);
  EXPECT_EQ(plan.leadInPoints, c.leadInPoints);
  EXPECT_EQ(plan.blendPoints, c.blendPoints);
  bool noted = false;
  for (const std::string& n : plan.notes) noted = noted || n.find("lead-in lengthened") != std::string::npos;
  EXPECT_EQ(noted, c.lengthened);
}

const LeadInPlanCase leadInPlans[] = {
    {"DefaultBlendIsHalf", 0.1, 20.0, std::nullopt, 200, 100, false},
    {"GivenBlend", 0.1, 20.0, 5.0, 200, 50, false},
    {"BlendIsTheWholeLeadIn", 0.1, 20.0, 20.0, 200, 200, false},
    {"LengthenedToWholeSteps", 0.25, 1.1, std::nullopt, 5, 3, true},
    {"NoLeadIn", 0.1, 0.0, std::nullopt, 0, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, LeadInPlan, ::testing::ValuesIn(leadInPlans),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  double leadIn;
  std::optional<double> blend;
  bool periodic;
  OutputFormat format;
  const char* reason;  // a part of the message
};

class RefusedLeadIn : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLeadIn, BeforeAnythingIsWritten) {
  const RefusedCase& c = GetParam();
  GenerateOptions o = road(256);
  o.leadIn = c.leadIn;
  o.blend = c.blend;
  o.periodic = c.periodic;
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  const GenerateOutcome outcome = generateRoads(o, c.format, out);
  std::fclose(out);
  EXPECT_EQ(size, 0u);
  std::free(text);
  EXPECT_EQ(outcome.status, GenerateOutcome::Status::InvalidOptions);
  EXPECT_NE(outcome.message.find(c.reason), std::string::npos) << outcome.message;
}

const RefusedCase refusedLeadIns[] = {
    {"NegativeLeadIn", -1.0, std::nullopt, true, OutputFormat::Csv, "lead-in must be zero or a positive"},
    {"BlendWithoutLeadIn", 0.0, 2.0, true, OutputFormat::Csv, "a blend needs a lead-in"},
    {"BlendLongerThanLeadIn", 5.0, 6.0, true, OutputFormat::Csv, "up to the lead-in's 5 m"},
    {"ZeroBlend", 5.0, 0.0, true, OutputFormat::Csv, "the blend must be a positive"},
    {"BlendLongerThanTheRoad", 100.0, 30.0, true, OutputFormat::Csv, "must not be longer than the road"},
    {"LeadInInTheWynLayout", 10.0, std::nullopt, true, OutputFormat::Wyn, "wyn layout has no room for a lead-in"},
    {"NotPeriodicInTheWynLayout", 0.0, std::nullopt, false, OutputFormat::Wyn, "wyn layout holds a periodic road"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedLeadIn, ::testing::ValuesIn(refusedLeadIns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotPeriodicPlan, CutsTheRoadOutOfOneAtLeastTwiceAsLong) {
  GenerateOptions o = road(1000);
  o.periodic = false;
  const GenerationPlan plan = planOrDie(o);
  EXPECT_EQ(plan.roadPoints, 1000u);  // exactly as asked: nothing is rounded
  EXPECT_EQ(plan.synthesizedPoints, 2000u);  // 2^4 5^3, the next fast length from 2000
  o.points = 1025;
  EXPECT_EQ(planOrDie(o).synthesizedPoints, 2058u);  // 2 3 7^3
}

// ------------------------------------------------- the lead-in on a road

struct JointCase {
  const char* name;
  bool periodic;
};

class LeadInJoint : public ::testing::TestWithParam<JointCase> {};

// The lead-in fades in what precedes the written road in the synthesised
// one: the periodic road's own end, or, cut out of a longer road, the
// stretch before the cut-out (its far end, around the period).  At the
// joint the last lead-in height differs from that preceding height by the
// weight's shortfall 1 - w(1 - 1/B) <= 10 / B^3 of it, B the blend in
// steps, so the step into the road and the road's own step there agree to
// that fraction: a weight that rose linearly would leave 1/B.
TEST_P(LeadInJoint, StartsAtZeroAndRunsIntoTheRoadWithoutAStepOrAKink) {
  GenerateOptions o = road(512, 2);
  o.periodic = GetParam().periodic;
  o.leadIn = 30.0;
  o.blend = 12.0;
  const GenerationPlan plan = planOrDie(o);
  const auto roads = generateAll(o);
  const std::size_t P = plan.leadInPoints, B = plan.blendPoints, M = plan.synthesizedPoints;
  ASSERT_EQ(P, 300u);
  ASSERT_EQ(B, 120u);
  for (int t = 0; t < 2; ++t) {
    const std::vector<double>& synthesised = roads.tracks[0][static_cast<std::size_t>(t)];
    const std::vector<double> lead = plan.leadIn(synthesised);
    ASSERT_EQ(lead.size(), P);
    for (std::size_t i = 0; i + B <= P; ++i) EXPECT_EQ(lead[i], 0.0) << "flat part, point " << i;

    const double before = synthesised[M - 1];  // what precedes point 0
    const double shortfall = 10.0 / std::pow(static_cast<double>(B), 3);
    EXPECT_LE(std::fabs(lead[P - 1] - before), shortfall * std::fabs(before)) << "track " << t;
    const double stepIntoRoad = synthesised[0] - lead[P - 1];
    const double roadStep = synthesised[0] - before;
    EXPECT_LE(std::fabs(stepIntoRoad - roadStep), shortfall * std::fabs(before));
    // And no kink: the second difference across the joint is the road's.
    const double curvatureAtJoint = synthesised[1] - 2 * synthesised[0] + lead[P - 1];
    const double roadCurvature = synthesised[1] - 2 * synthesised[0] + before;
    EXPECT_LE(std::fabs(curvatureAtJoint - roadCurvature), shortfall * std::fabs(before));

    // Nowhere in the lead-in is a step steeper than the road's steepest
    // plus what the fade adds, max|w'| / B = 1.875 / B of the heights.
    double steepest = 0.0, highest = 0.0;
    for (std::size_t n = 0; n < M; ++n) {
      steepest = std::max(steepest, std::fabs(synthesised[(n + 1) % M] - synthesised[n]));
      highest = std::max(highest, std::fabs(synthesised[n]));
    }
    for (std::size_t i = 1; i < P; ++i) {
      EXPECT_LE(std::fabs(lead[i] - lead[i - 1]), steepest + 1.875 / static_cast<double>(B) * highest) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, LeadInJoint, ::testing::Values(JointCase{"Periodic", true}, JointCase{"NotPeriodic", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------- the road is written unchanged

std::string written(const GenerateOptions& o, OutputFormat format) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  const GenerateOutcome outcome = generateRoads(o, format, out);
  std::fclose(out);
  std::string s(text, size);
  std::free(text);
  EXPECT_EQ(outcome.status, GenerateOutcome::Status::Done) << outcome.message;
  return s;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct UnchangedCase {
  const char* name;
  OutputFormat format;
  bool periodic;
  std::uint64_t realizations;
};

class RoadUnderTheLeadIn : public ::testing::TestWithParam<UnchangedCase> {};

// The rows (csv) or cross sections (crg) of the road are the same bytes
// with a lead-in as without one, and the lead-in comes before them.
TEST_P(RoadUnderTheLeadIn, IsTheSameBytesAsWithoutIt) {
  const UnchangedCase& c = GetParam();
  GenerateOptions o = road(300, 3);
  o.periodic = c.periodic;
  o.realizations = c.realizations;
  const std::vector<std::string> plain = linesOf(written(o, c.format));
  o.leadIn = 7.5;
  const std::vector<std::string> led = linesOf(written(o, c.format));
  const std::size_t leadRows = 75;

  if (c.format == OutputFormat::Csv) {
    // Header, then the provenance lines, as many with a lead-in as
    // without, then per realization the lead-in's rows and the road's.
    ASSERT_EQ(plain.front(), led.front());
    std::size_t at = 1, plainAt = 1;
    while (at < led.size() && led[at].rfind('#', 0) == 0) ++at;
    while (plainAt < plain.size() && plain[plainAt].rfind('#', 0) == 0) ++plainAt;
    EXPECT_EQ(at, plainAt);
    EXPECT_NE(std::find(led.begin(), led.end(), "# lead_in_m: 7.5"), led.end());
    EXPECT_NE(std::find(plain.begin(), plain.end(), "# lead_in_m: 0"), plain.end());
    for (std::uint64_t r = 0; r < c.realizations; ++r) {
      for (std::size_t i = 0; i < leadRows; ++i, ++at) {
        ASSERT_LT(at, led.size());
        const std::size_t x = c.realizations > 1 ? led[at].find(',') + 1 : 0;
        EXPECT_LT(std::stod(led[at].substr(x)), 0.0) << "a lead-in row: " << led[at];
      }
      for (std::size_t i = 0; i < 300; ++i, ++at, ++plainAt) ASSERT_EQ(led[at], plain[plainAt]) << "row " << at;
    }
    EXPECT_EQ(at, led.size());
  } else {
    // The data records follow the line of $; one record per cross section.
    const auto dataStart = [](const std::vector<std::string>& lines) {
      std::size_t i = 0;
      while (lines[i].find_first_not_of('$') != std::string::npos || lines[i].size() < 10) ++i;
      return i + 1;
    };
    const std::size_t p = dataStart(plain), l = dataStart(led);
    ASSERT_EQ(led.size() - l, plain.size() - p + leadRows);
    for (std::size_t i = 0; i < plain.size() - p; ++i) ASSERT_EQ(led[l + leadRows + i], plain[p + i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoadUnderTheLeadIn,
                         ::testing::Values(UnchangedCase{"CsvPeriodic", OutputFormat::Csv, true, 1},
                                           UnchangedCase{"CsvNotPeriodicRealizations", OutputFormat::Csv, false, 3},
                                           UnchangedCase{"CrgPeriodic", OutputFormat::Crg, true, 1},
                                           UnchangedCase{"CrgNotPeriodic", OutputFormat::CrgDouble, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------- a road that is not periodic

// The model's autocovariance at lag tau of a road drawn from the line
// model of M points: R(tau) = sum over the lines of their cell's variance
// times cos(k dOMEGA tau), the cells' variances from the power law's
// closed-form integral.
double modelCovariance(const GenerateOptions& o, std::size_t M, double tau) {
  const double dOmega = 2 * std::numbers::pi / (static_cast<double>(M) * o.step);
  double sum = 0.0;
  for (std::size_t k = 1; k <= M / 2; ++k) {
    const auto [lo, hi] = testing::cellOf(k, M / 2, dOmega);
    sum += testing::powerLawIntegral(lo, hi, o.roadClass.we, o.roadClass.gwm0, o.waveLow, o.waveHigh) *
           std::cos(static_cast<double>(k) * dOmega * tau);
  }
  return sum;
}

// A cut-out of a stationary road has that road's autocovariance at every
// lag: E[z(n) z(n + m)] = R(m step) for any n, and so a mean square R(0)
// and ends that differ by 2 (R(0) - R((N - 1) step)) in mean square, where
// a periodic road's ends (its last point and its first again) differ by
// one step's worth.  Each is checked as the mean over realizations within
// 5 standard errors that the realizations themselves show.
TEST(NotPeriodicRoad, HasTheModelsStatisticsAndEndsThatDiffer) {
  GenerateOptions o = road(256);
  o.periodic = false;
  o.waveHigh = 20.0;
  o.realizations = 400;
  o.jobs = 4;
  const GenerationPlan plan = planOrDie(o);
  const std::size_t N = plan.roadPoints, M = plan.synthesizedPoints;
  ASSERT_EQ(M, 512u);
  const auto roads = generateAll(o);

  struct Statistic {
    const char* name;
    double model;
    std::vector<double> perRealization;
  };
  std::vector<Statistic> statistics;
  const std::size_t lags[] = {0, 1, 10, 100};
  for (const std::size_t m : lags) {
    statistics.push_back({"mean lagged product", modelCovariance(o, M, static_cast<double>(m) * o.step), {}});
  }
  const double ends = 2 * (modelCovariance(o, M, 0) - modelCovariance(o, M, static_cast<double>(N - 1) * o.step));
  statistics.push_back({"squared difference of the ends", ends, {}});
  for (const auto& realization : roads.tracks) {
    const std::span<const double> z = plan.road(realization[0]);
    ASSERT_EQ(z.size(), N);
    for (std::size_t s = 0; s < 4; ++s) {
      double sum = 0.0;
      for (std::size_t n = 0; n + lags[s] < N; ++n) sum += z[n] * z[n + lags[s]];
      statistics[s].perRealization.push_back(sum / static_cast<double>(N - lags[s]));
    }
    const double d = z[N - 1] - z[0];
    statistics[4].perRealization.push_back(d * d);
  }
  for (const Statistic& s : statistics) {
    double mean = 0.0, square = 0.0;
    for (const double v : s.perRealization) mean += v;
    mean /= static_cast<double>(s.perRealization.size());
    for (const double v : s.perRealization) square += (v - mean) * (v - mean);
    const double standardError =
        std::sqrt(square / static_cast<double>(s.perRealization.size() - 1) / static_cast<double>(s.perRealization.size()));
    EXPECT_NEAR(mean, s.model, 5 * standardError) << s.name;
  }
  // The ends of the cut-out differ far more than a periodic road's, whose
  // last point is one step from its first again.
  const double periodicEnds = 2 * (modelCovariance(o, M, 0) - modelCovariance(o, M, o.step));
  EXPECT_GT(ends, 10 * periodicEnds);
}

}  // namespace
}  // namespace niwelak::generate
