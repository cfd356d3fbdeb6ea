// The excitation at the wheels against what the problem fixes: the
// classical error bounds of cubic spline interpolation on a sinusoid and
// its derivative, exact reproduction of cubics, the rear wheel as the
// front one delayed by L / V, and the time spectrum as the road's through
// the speed, G_t(f) = Gd(n) / V at f = n V, over many seeds.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/analysis/cubic_interpolant.h"
#include "library/analysis/fast_periodogram.h"
#include "library/analysis/psd_estimate.h"
#include "library/analysis/road_path.h"
#include "library/analysis/wheel_excitation.h"
#include "tests/library/generate/collected_roads.h"
#include "library/generate/lead_in.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_generator.h"
#include "tests/library/generate/spectral_estimates.h"
#include "library/formats/road_input.h"

namespace niwelak::internal {
namespace {

constexpr double twoPi = 2 * std::numbers::pi;

std::vector<double> sampled(std::size_t n, double step, const auto& f) {
  std::vector<double> z(n);
  for (std::size_t i = 0; i < n; ++i) z[i] = f(static_cast<double>(i) * step);
  return z;
}

std::vector<double> randomHeights(std::size_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, 0.01);
  std::vector<double> z(n);
  for (double& v : z) v = normal(random);
  return z;
}

RoadPath pathOf(PiecewiseCubic curve, LeadInShape leadIn = {}) {
  std::string why;
  auto path = RoadPath::make(std::move(curve), leadIn, why);
  if (!path) throw std::runtime_error(why);
  return *path;
}

Excitation excitationOf(std::vector<WheelTrack> tracks, double speed, double rate, std::optional<double> wheelbase) {
  std::string why;
  auto e = Excitation::make(std::move(tracks), {speed, rate, wheelbase}, why);
  if (!e) throw std::runtime_error(why);
  return *e;
}

// ------------------------------------------------------------- splines

// The not-a-knot spline is the cubic itself when the heights come from
// one, and the parabola or the line of three or two points.
TEST(NotAKnotSpline, ReproducesTheCubicThroughItsPoints) {
  struct Case {
    std::size_t points;
    double a, b, c, d;  // z = a x^3 + b x^2 + c x + d
  };
  const Case cases[] = {{12, 0.5, -3.0, 2.0, 1.0}, {5, -1.25, 0.0, 0.5, -0.25}, {4, 2.0, 1.0, -1.0, 0.0},
                        {3, 0.0, 4.0, -2.0, 0.5},   {2, 0.0, 0.0, 3.0, -1.0}};
  const double x0 = -0.7, h = 0.3;
  for (const Case& c : cases) {
    const auto f = [&](double x) { return ((c.a * x + c.b) * x + c.c) * x + c.d; };
    const auto df = [&](double x) { return (3 * c.a * x + 2 * c.b) * x + c.c; };
    std::vector<double> z(c.points);
    for (std::size_t i = 0; i < c.points; ++i) z[i] = f(x0 + static_cast<double>(i) * h);
    const PiecewiseCubic s = notAKnotSpline(x0, h, z);
    ASSERT_EQ(s.pieceCount(), c.points - 1);
    const double end = x0 + static_cast<double>(c.points - 1) * h;
    for (double x = x0; x <= end + 1e-12; x += h / 7) {
      EXPECT_NEAR(s.value(x), f(x), 1e-12) << c.points << " points, x = " << x;
      EXPECT_NEAR(s.slope(x), df(x), 1e-11) << c.points << " points, x = " << x;
    }
    // Beyond its ends a profile that does not repeat stays level.
    EXPECT_NEAR(s.value(x0 - 1.0), f(x0), 1e-12);
    EXPECT_EQ(s.slope(x0 - 1.0), 0.0);
    EXPECT_NEAR(s.value(end + 1.0), f(end), 1e-12);
    EXPECT_EQ(s.slope(end + 1.0), 0.0);
  }
}

// Hall and Meyer's bounds for cubic spline interpolation of a smooth
// function f at spacing h: |s - f| <= 5/384 h^4 max|f''''| and
// |s' - f'| <= 1/24 h^3 max|f''''|.  For A sin(k x), max|f''''| = A k^4.
// A periodic spline of a sinusoid that fits the period meets them
// everywhere, seam included, and repeats with the period.
TEST(PeriodicSpline, MeetsTheInterpolationErrorBoundsOnASinusoid) {
  for (const int pointsPerWave : {6, 10, 20, 50}) {
    const double h = 0.05, A = 0.01;
    const std::size_t waves = 3, n = waves * static_cast<std::size_t>(pointsPerWave);
    const double k = twoPi / (pointsPerWave * h), period = static_cast<double>(n) * h;
    const PiecewiseCubic s = periodicSpline(0.0, h, sampled(n, h, [&](double x) { return A * std::sin(k * x); }));
    const double valueBound = 5.0 / 384 * std::pow(h, 4) * A * std::pow(k, 4);
    const double slopeBound = 1.0 / 24 * std::pow(h, 3) * A * std::pow(k, 4);
    double worstValue = 0.0, worstSlope = 0.0;
    for (double x = -period; x < 2 * period; x += h / 13) {
      worstValue = std::max(worstValue, std::fabs(s.value(x) - A * std::sin(k * x)) / valueBound);
      worstSlope = std::max(worstSlope, std::fabs(s.slope(x) - A * k * std::cos(k * x)) / slopeBound);
    }
    EXPECT_LE(worstValue, 1.0) << pointsPerWave << " points per wave";
    EXPECT_LE(worstSlope, 1.0) << pointsPerWave << " points per wave";
    // The bounds are sharp enough to catch a wrong spline: the worst error
    // is a good part of them.
    EXPECT_GT(worstValue, 0.15) << pointsPerWave << " points per wave";
  }
}

TEST(PeriodicSpline, HasContinuousCurvatureAcrossTheSeam) {
  const std::vector<double> z = randomHeights(40, 3);
  const double h = 0.1;
  const PiecewiseCubic s = periodicSpline(2.0, h, z);
  const CubicPiece first = s.piece(0);
  const CubicPiece last = s.piece(s.pieceCount() - 1);
  const double scale = 0.01 / (h * h);
  EXPECT_NEAR((3 * last.a * h + 2 * last.b) * h + last.c, first.c, 1e-12 * scale * h);  // slope
  EXPECT_NEAR(6 * last.a * h + 2 * last.b, 2 * first.b, 1e-10 * scale);                // curvature
  EXPECT_NEAR(((last.a * h + last.b) * h + last.c) * h + last.d, z.front(), 1e-15);    // height
}

// Long splines, as a road's: the elimination's factors settle within a
// few dozen rows and the cyclic correction fades within some hundreds, so
// a few thousand points reach well past both.  At every node the pieces
// either side meet in height, slope and curvature (the seam of a periodic
// one too), a not-a-knot one has one cubic over its first two and its
// last two pieces, and a spline that reads the heights where they are is
// the one that copies them.
TEST(LongSplines, AreContinuousAtEveryNode) {
  const std::size_t n = 3000;
  const double h = 0.1;
  const std::vector<double> z = randomHeights(n, 11);
  for (const bool periodic : {true, false}) {
    SCOPED_TRACE(periodic ? "periodic" : "not-a-knot");
    const PiecewiseCubic s = periodic ? periodicSpline(0.0, h, z) : notAKnotSpline(0.0, h, z);
    const PiecewiseCubic viewed =
        periodic ? periodicSpline(0.0, h, z, Heights::Viewed) : notAKnotSpline(0.0, h, z, Heights::Viewed);
    ASSERT_EQ(s.pieceCount(), periodic ? n : n - 1);
    ASSERT_EQ(viewed.pieceCount(), s.pieceCount());
    double curvatureScale = 0.0;
    for (std::size_t i = 0; i < s.pieceCount(); ++i) curvatureScale = std::max(curvatureScale, std::fabs(s.piece(i).b));
    ASSERT_GT(curvatureScale, 0.0);
    const std::size_t nodes = periodic ? n : n - 1;  // the joints: node i ends piece i - 1 and starts piece i
    for (std::size_t i = 1; i <= nodes; ++i) {
      const CubicPiece left = s.piece(i - 1);
      const CubicPiece right = s.piece(i % s.pieceCount());
      if (!periodic && i == nodes) break;  // the last node ends the profile
      ASSERT_NEAR(((left.a * h + left.b) * h + left.c) * h + left.d, right.d, 1e-15) << "node " << i;
      ASSERT_NEAR((3 * left.a * h + 2 * left.b) * h + left.c, right.c, 1e-12 * curvatureScale * h) << "node " << i;
      ASSERT_NEAR(3 * left.a * h + left.b, right.b, 1e-10 * curvatureScale) << "node " << i;
      ASSERT_EQ(right.d, z[i % n]) << "node " << i;
    }
    if (!periodic) {
      EXPECT_NEAR(s.piece(0).a, s.piece(1).a, 1e-9 * curvatureScale / h);
      EXPECT_NEAR(s.piece(n - 3).a, s.piece(n - 2).a, 1e-9 * curvatureScale / h);
    }
    for (std::size_t i = 0; i < s.pieceCount(); ++i) {
      const CubicPiece a = s.piece(i), b = viewed.piece(i);
      ASSERT_TRUE(a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d) << "piece " << i;
    }
  }
}

TEST(BlockSpline, IsTheTableAsPrinted) {
  const RoadInput in = readRoadInputText(
      [] {
        std::ifstream f(std::string(TOOL_FIXTURES) + "/two_blocks.wyn", std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
      }(),
      "two_blocks.wyn");
  ASSERT_FALSE(in.error);
  std::string why;
  const auto s = blockSpline(in.results.blocks[0], why);
  ASSERT_TRUE(s) << why;
  // Interval 2 of the fixture: AK = -0.25, BK = 0.003125, CK = -0.1, DK = 0.02,
  // from x = H on; H is printed as 0.10000000100.
  const double H = 0.100000001, t = 0.04;
  EXPECT_DOUBLE_EQ(s->value(H + t), ((-0.25 * t + 0.003125) * t - 0.1) * t + 0.02);
  EXPECT_DOUBLE_EQ(s->slope(H + t), (3 * -0.25 * t + 2 * 0.003125) * t - 0.1);
  // Periodic: the fifth interval is the first again.
  EXPECT_DOUBLE_EQ(s->value(4 * H + t), s->value(t));
  // Block 2 has a height in asterisks but a whole table; a table with a
  // coefficient in asterisks is refused with its line.
  ResultsBlock broken = in.results.blocks[0];
  broken.WPRDX[2].CK.state = FieldState::Asterisks;
  EXPECT_FALSE(blockSpline(broken, why));
  EXPECT_NE(why.find("CK on line 4"), std::string::npos) << why;
}

// --------------------------------------------------------- the lead-in

struct LeadInCase {
  const char* name;
  bool periodic;
};

class PathLeadIn : public ::testing::TestWithParam<LeadInCase> {};

// The wheel starts at rest at height 0; where the flat part ends and
// where the road begins, height and slope have no jump: over 1e-9 m on
// either side they change by no more than the slope and curvature allow.
TEST_P(PathLeadIn, StartsAtRestAndMeetsTheRoadWithItsHeightAndSlope) {
  const double h = 0.1;
  const std::vector<double> z = randomHeights(200, 11);
  const PiecewiseCubic curve = GetParam().periodic ? periodicSpline(5.0, h, z) : notAKnotSpline(5.0, h, z);
  const RoadPath path = pathOf(curve, {4.0, 2.5});
  EXPECT_EQ(path.start(), 1.0);
  EXPECT_EQ(path.height(path.start()), 0.0);
  EXPECT_EQ(path.slope(path.start()), 0.0);
  for (double x = 1.0; x <= 2.5; x += 0.01) EXPECT_EQ(path.height(x), 0.0) << x;
  EXPECT_EQ(path.height(-3.0), 0.0) << "before the lead-in: level ground at 0";

  // A spline's curvature is at most about 6 max|z| / h^2 (its moment
  // equations), the blend's adds max|w''| / blend^2 and 2 max|w'| / blend
  // times slope.
  double highest = 0.0;
  for (const double v : z) highest = std::max(highest, std::fabs(v));
  const double slopeBound = 4 * highest / h, curvatureBound = 12 * highest / (h * h);
  const double e = 1e-9;
  for (const double joint : {5.0 - 2.5, 5.0}) {
    EXPECT_LE(std::fabs(path.height(joint + e) - path.height(joint - e)), 2 * e * slopeBound) << joint;
    EXPECT_LE(std::fabs(path.slope(joint + e) - path.slope(joint - e)), 2 * e * curvatureBound + 1e-12) << joint;
  }
  EXPECT_EQ(path.height(5.0), z.front());

  // slope() is the derivative of height() all along, lead-in included (a
  // central difference over 1e-6 m errs by curvature' d^2 / 6 and by
  // rounding, 1e-16 |z| / d), and the height's own one-sided slopes agree
  // at the joints.
  const double d = 1e-6;
  const double differenceSlack = 1e-4 * slopeBound;
  for (double x = 1.0 + 0.0037; x < 9.0; x += 0.0173) {
    const double numeric = (path.height(x + d) - path.height(x - d)) / (2 * d);
    EXPECT_NEAR(path.slope(x), numeric, differenceSlack) << x;
  }
  for (const double joint : {5.0 - 2.5, 5.0}) {
    const double left = (path.height(joint) - path.height(joint - d)) / d;
    const double right = (path.height(joint + d) - path.height(joint)) / d;
    EXPECT_NEAR(left, right, 2 * d * curvatureBound + differenceSlack) << joint;
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, PathLeadIn,
                         ::testing::Values(LeadInCase{"Periodic", true}, LeadInCase{"NotPeriodic", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a periodic sinusoid the lead-in is the sinusoid faded in by the
// quintic weight: w((x + blend) / blend) A sin(k x) before x = 0.
TEST(PathLeadIn, FadesInTheRoadsPeriodicContinuation) {
  const double h = 0.02, A = 0.005, k = twoPi / 1.0;
  const PiecewiseCubic curve = periodicSpline(0.0, h, sampled(500, h, [&](double x) { return A * std::sin(k * x); }));
  const RoadPath path = pathOf(curve, {3.0, 2.0});
  const double bound = 5.0 / 384 * std::pow(h, 4) * A * std::pow(k, 4);
  for (double x = -3.0; x < 0.0; x += 0.013) {
    EXPECT_NEAR(path.height(x), generate::blendWeight((x + 2.0) / 2.0) * A * std::sin(k * x), bound) << x;
  }
}

TEST(PathLeadIn, RefusesABlendLongerThanAProfileThatDoesNotRepeat) {
  std::string why;
  EXPECT_FALSE(RoadPath::make(notAKnotSpline(0.0, 0.1, randomHeights(11, 1)), {5.0, 1.5}, why));
  EXPECT_NE(why.find("must not be longer than the profile"), std::string::npos) << why;
  EXPECT_TRUE(RoadPath::make(periodicSpline(0.0, 0.1, randomHeights(11, 1)), {5.0, 1.5}, why));
}

// A spline whose cubic coefficient is finite but within a factor 3 of the
// largest double has an infinite slope coefficient 3 a: its slope at the
// start of the piece would be infinity times 0, NaN.  Such a curve is
// refused as one of infinite coefficients is.
TEST(PiecewiseCubicRange, CoefficientsWhoseSlopeOverflowsAreRefused) {
  const double huge = std::numeric_limits<double>::max() / 2.0;
  EXPECT_THROW(PiecewiseCubic(0.0, 1e-85, {CubicPiece{huge, 0.0, 0.0, 0.0}}, PiecewiseCubic::Outside::Level),
               std::invalid_argument);
  EXPECT_THROW(PiecewiseCubic(0.0, 1e-85, {CubicPiece{0.0, huge * 1.5, 0.0, 0.0}}, PiecewiseCubic::Outside::Level),
               std::invalid_argument);
  const PiecewiseCubic fits(0.0, 1e-85, {CubicPiece{huge / 2.0, 0.0, 1.0, 0.0}}, PiecewiseCubic::Outside::Level);
  EXPECT_EQ(fits.slope(0.0), 1.0);
}

// ---------------------------------------------------------- excitation

TEST(Excitation, NamesEveryColumnWithItsUnit) {
  const PiecewiseCubic curve = periodicSpline(0.0, 0.1, randomHeights(16, 2));
  std::vector<WheelTrack> tracks{{"1", pathOf(curve)}, {"4", pathOf(curve)}};
  EXPECT_EQ(excitationOf(tracks, 10, 100, 2.5).header(),
            "t_s,front1_z_m,front1_dzdt_m_per_s,rear1_z_m,rear1_dzdt_m_per_s,"
            "front4_z_m,front4_dzdt_m_per_s,rear4_z_m,rear4_dzdt_m_per_s");
  EXPECT_EQ(excitationOf(tracks, 10, 100, std::nullopt).header(),
            "t_s,front1_z_m,front1_dzdt_m_per_s,front4_z_m,front4_dzdt_m_per_s");
}

// z(t) = A sin(k V t) and dz/dt = A k V cos(k V t) under the front wheel,
// the same L / V later under the rear one, within the spline's bounds
// (times V for the velocity); the delay here is not a whole number of
// samples, so the rear wheel is interpolated at its own places.
TEST(Excitation, OfASinusoidIsItsClosedFormInTime) {
  const double h = 0.05, A = 0.01, lambda = 1.0, k = twoPi / lambda;
  const double V = 13.7, rate = 997.0, L = 2.71;
  const PiecewiseCubic curve =
      periodicSpline(0.0, h, sampled(200, h, [&](double x) { return A * std::sin(k * x); }));
  const Excitation e = excitationOf({{"1", pathOf(curve)}}, V, rate, L);
  ASSERT_NE(e.delaySamples(), std::round(e.delaySamples()));
  // One period of the 10 m road: the samples before x = 10 m.
  EXPECT_EQ(e.samples(), static_cast<std::uint64_t>(std::ceil(10.0 / V * rate)));
  const double zBound = 5.0 / 384 * std::pow(h, 4) * A * std::pow(k, 4);
  const double vBound = V / 24 * std::pow(h, 3) * A * std::pow(k, 4);
  std::vector<double> row(e.columns());
  for (std::uint64_t i = 0; i < e.samples(); ++i) {
    e.row(i, row);
    const double t = e.time(i);
    ASSERT_NEAR(row[0], A * std::sin(k * V * t), zBound) << t;
    ASSERT_NEAR(row[1], A * k * V * std::cos(k * V * t), vBound) << t;
    ASSERT_NEAR(row[2], A * std::sin(k * (V * t - L)), zBound) << t;
    ASSERT_NEAR(row[3], A * k * V * std::cos(k * (V * t - L)), vBound) << t;
  }
}

struct DelayCase {
  const char* name;
  double wheelbase;  // at 20 m/s and 400 Hz: 20 samples per metre
  bool whole;        // a whole number of samples, but for rounding
  bool periodic;
  double leadIn;
};

class RearWheel : public ::testing::TestWithParam<DelayCase> {};

// With L / V a whole number q of samples, the rear wheel's sample k is
// the front wheel's sample k - q, bit for bit; otherwise it is the road
// path at the front wheel's place less L.
TEST_P(RearWheel, IsTheFrontWheelDelayedByTheWheelbase) {
  const DelayCase& c = GetParam();
  const double V = 20.0, rate = 400.0, h = 0.1;
  const std::vector<double> z = randomHeights(300, 7);
  const PiecewiseCubic curve = c.periodic ? periodicSpline(0.0, h, z) : notAKnotSpline(0.0, h, z);
  const RoadPath path = pathOf(curve, {c.leadIn, c.leadIn / 2});
  const Excitation e = excitationOf({{"1", path}}, V, rate, c.wheelbase);
  const double q = c.wheelbase * rate / V;
  std::vector<double> row(e.columns()), earlier(e.columns());
  if (c.whole) {
    ASSERT_EQ(e.delaySamples(), std::round(q));
    const auto whole = static_cast<std::uint64_t>(std::round(q));
    for (std::uint64_t k = whole; k < e.samples(); ++k) {
      e.row(k, row);
      e.row(k - whole, earlier);
      ASSERT_EQ(row[2], earlier[0]) << k;
      ASSERT_EQ(row[3], earlier[1]) << k;
    }
  } else {
    for (std::uint64_t k = 0; k < e.samples(); ++k) {
      e.row(k, row);
      const double x = path.start() + V * e.time(k) - c.wheelbase;
      // The two places differ in their last bits only.
      ASSERT_NEAR(row[2], path.height(x), 1e-14) << k;
      ASSERT_NEAR(row[3], V * path.slope(x), 1e-10) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RearWheel,
                         ::testing::Values(DelayCase{"WholePeriodic", 2.5, true, true, 0.0},
                                           DelayCase{"WholeNotPeriodic", 2.5, true, false, 0.0},
                                           DelayCase{"WholeWithLeadIn", 2.45, true, true, 6.0},
                                           DelayCase{"ZeroWheelbase", 0.0, true, false, 0.0},
                                           DelayCase{"FractionalPeriodic", 2.5173, false, true, 0.0},
                                           DelayCase{"FractionalWithLeadIn", 1.0001, false, false, 3.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Excitation, RefusesSettingsThatDoNotFit) {
  const RoadPath path = pathOf(periodicSpline(0.0, 0.1, randomHeights(64, 5)));
  struct Case {
    ExcitationSettings settings;
    const char* reason;
  };
  const Case cases[] = {{{0.0, 100, {}}, "speed must be a positive"},
                        {{-3.0, 100, {}}, "speed must be a positive"},
                        {{10.0, 0.0, {}}, "rate must be a positive"},
                        {{10.0, NAN, {}}, "rate must be a positive"},
                        {{10.0, 100, -1.0}, "wheelbase must be zero or a positive"},
                        {{1e-9, 1e9, {}}, "lower the rate"}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(Excitation::make({{"1", path}}, c.settings, why)) << c.reason;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::string why;
  const RoadPath shorter = pathOf(periodicSpline(0.0, 0.1, randomHeights(32, 5)));
  EXPECT_FALSE(Excitation::make({{"1", path}, {"2", shorter}}, {10, 100, {}}, why));
  EXPECT_NE(why.find("same stretch of road"), std::string::npos) << why;
}

// The file holds the header and then every row, each value in the
// shortest form that reads back to the same double.
TEST(Excitation, WritesEveryRowAsItComputesIt) {
  const PiecewiseCubic curve = notAKnotSpline(-1.0, 0.25, randomHeights(9, 4));
  const Excitation e = excitationOf({{"2", pathOf(curve)}}, 5.0, 30.0, 0.5);
  ASSERT_EQ(e.samples(), 13u);  // 2 m at 5 m/s and 30 Hz: 12 intervals, both ends included
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  EXPECT_EQ(e.write(out), "");
  std::fclose(out);
  std::istringstream in(std::string(text, size));
  std::free(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, e.header());
  std::vector<double> row(e.columns());
  std::uint64_t k = 0;
  for (; std::getline(in, line); ++k) {
    e.row(k, row);
    std::istringstream cells(line);
    std::string cell;
    std::getline(cells, cell, ',');
    EXPECT_EQ(std::stod(cell), static_cast<double>(k) / 30.0);
    for (const double v : row) {
      ASSERT_TRUE(std::getline(cells, cell, ','));
      EXPECT_EQ(std::stod(cell), v) << "row " << k;
    }
  }
  EXPECT_EQ(k, e.samples());
}

// ------------------------------------------- the spectrum through the speed

// Generated roads of the line model, each driven over for exactly one
// period.  Road line j (at OMEGA_j = j DOMEGA) is then time line j (at
// omega_j = OMEGA_j V): its expected time periodogram per Hz is the road's
// per cycle/m over V, Gd(n) / V, where the road's expected periodogram is
// its cell's variance over DOMEGA (the power law's closed-form integral).
// Over R roads and an octave of lines, the mean of G_t / (Gd / V) is 1
// within 5 standard errors, 5 / sqrt(lines R); the velocity's is
// (2 pi f)^2 times that.  The band stops at 8 steps, where the spline
// passes a wave within 1 % of its power.
TEST(ExcitationSpectrum, IsTheRoadSpectrumThroughTheSpeed) {
  niwelak::GenerateOptions o;
  o.roadClass = *generate::catalogueClass(6);
  o.points = 1024;
  o.tracks = 1;
  o.waveLow = 0.8;
  o.waveHigh = 20.0;
  o.realizations = 32;
  o.seed = 0xe1c17e;
  o.jobs = 4;
  const auto roads = generate::testing::generateAll(o);
  const double h = o.step, N = 1024, V = 15.0, rate = 2.5 * V / h;  // 2.5 samples per step
  const double dOmega = twoPi / (N * h);
  const std::size_t firstLine = 6, lastLine = 127;  // whole cells inside the band

  std::vector<double> model(lastLine + 1, 0.0);  // Gd(n_j) / V [m^2/Hz]
  for (std::size_t j = firstLine; j <= lastLine; ++j) {
    const auto [lo, hi] = generate::testing::cellOf(j, 512, dOmega);
    const double G = generate::testing::powerLawIntegral(lo, hi, o.roadClass.we, o.roadClass.gwm0, o.waveLow,
                                                         o.waveHigh) /
                     dOmega;
    model[j] = twoPi * G / V;
  }

  struct Octave {
    std::size_t first, last;
    double z = 0.0, velocity = 0.0;
  };
  std::vector<Octave> octaves{{6, 11}, {12, 23}, {24, 47}, {48, 95}, {96, 127}};
  std::size_t covered = 0, intervals = 0;
  double aboveNyquist = 0.0, total = 0.0;
  for (const auto& realization : roads.tracks) {
    const Excitation e = excitationOf({{"1", pathOf(periodicSpline(0.0, h, realization[0]))}}, V, rate, {});
    ASSERT_EQ(e.samples(), 2560u);
    std::vector<double> z(e.samples()), dzdt(e.samples()), row(e.columns());
    for (std::uint64_t k = 0; k < e.samples(); ++k) {
      e.row(k, row);
      z[k] = row[0];
      dzdt[k] = row[1];
    }
    // One-sided per rad/s from the shared periodogram; per Hz it is 2 pi
    // times that.
    const Periodogram pz = fastProfilePeriodogram(z, 1.0 / rate);
    const Periodogram pv = fastProfilePeriodogram(dzdt, 1.0 / rate);
    ASSERT_NEAR(pz.DOMEGA, dOmega * V, 1e-12 * dOmega * V);
    for (Octave& b : octaves) {
      for (std::size_t j = b.first; j <= b.last; ++j) {
        b.z += twoPi * pz.power[j] / model[j];
        b.velocity += twoPi * pv.power[j] / (model[j] * pz.omega[j] * pz.omega[j]);
      }
    }
    for (std::size_t j = 1; j < pz.power.size(); ++j) {
      total += pz.power[j];
      if (pz.omega[j] > std::numbers::pi / h * V) aboveNyquist += pz.power[j];
    }

    // The shared smoothed estimate with the time model as its reference:
    // its 95 % intervals hold the truth in 95 % of its bands.
    PsdReference reference;
    reference.line.assign(pz.power.size(), 0.0);
    for (std::size_t j = firstLine; j <= lastLine; ++j) reference.line[j] = model[j] / twoPi;
    reference.density = [&](double omega) {
      return o.roadClass.gwm0 * std::pow(omega / V, -o.roadClass.we) / V;
    };
    for (const PsdBand& band : estimatePsd(pz, reference).bands) {
      ++intervals;
      if (band.ratio * (band.Glow / band.G) <= 1.0 && 1.0 <= band.ratio * (band.Ghigh / band.G)) ++covered;
    }
  }
  const double R = static_cast<double>(roads.tracks.size());
  for (const Octave& b : octaves) {
    const double draws = static_cast<double>(b.last - b.first + 1) * R;
    EXPECT_NEAR(b.z / draws, 1.0, 5 / std::sqrt(draws)) << "heights, lines " << b.first << " to " << b.last;
    EXPECT_NEAR(b.velocity / draws, 1.0, 5 / std::sqrt(draws)) << "velocities, lines " << b.first << " to " << b.last;
  }
  const double coverage = static_cast<double>(covered) / static_cast<double>(intervals);
  EXPECT_NEAR(coverage, 0.95, 5 * std::sqrt(0.95 * 0.05 / static_cast<double>(intervals))) << intervals << " bands";
  // Nothing of note above what the road's own step can carry.
  EXPECT_LT(aboveNyquist, 1e-4 * total);
}

}  // namespace
}  // namespace niwelak::internal
