// The fit of a road's spectrum and coherence (fit.h), over many seeds of
// roads generated at known parameters: every interval covers the
// parameter the roads were drawn with at its stated rate, by a binomial
// bound that a deliberately wrong interval fails; a road generated from a
// fit fits like the road it came from; and the inputs a fit cannot take
// are refused.  Everything runs in-process, through the public API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "niwelak/error.h"
#include "niwelak/fit.h"
#include "niwelak/generate.h"
#include "niwelak/road_class.h"
#include "tests/library/analysis/binomial_bounds.h"

namespace niwelak {
namespace {

using internal::testing::binomialBounds;

constexpr double PI = 3.14159265358979323846;

// 1000 seeds: an interval that covers at 95 % passes the bound below but
// with chance RISK; one that covers at 90 % passes it with chance below 1 %
// (checked in BoundHasPower).
constexpr int SEEDS = 1000;
constexpr double RISK = 1e-4;

int coverageBound() { return binomialBounds(SEEDS, 0.95, RISK).low; }

double binomialUpperTail(int n, double p, int k) {
  double tail = 0.0;
  for (int j = k; j <= n; ++j) {
    tail += std::exp(std::lgamma(n + 1.0) - std::lgamma(j + 1.0) - std::lgamma(n - j + 1.0) + j * std::log(p) +
                     (n - j) * std::log1p(-p));
  }
  return tail;
}

TEST(FitCoverageBound, HasPowerAgainstAnIntervalThatCoversAtNinetyPercent) {
  const int k = coverageBound();
  EXPECT_GE(k, 0.92 * SEEDS);
  EXPECT_LT(binomialUpperTail(SEEDS, 0.90, k), 0.01);
  EXPECT_GT(binomialUpperTail(SEEDS, 0.95, k), 1 - 2 * RISK);
}

struct RoadCase {
  const char* name;
  double gdN0;                     // [m^3] at n0
  double we;                       // below n0 (and above it for one slope)
  std::optional<double> weAbove;   // two slopes
  double wko;
  std::uint64_t points = 2048;
  double tyre = 0.0;
  int tracks = 2;
  // Not periodic: a stretch of a road that goes on, as every measured road
  // is, fitted through the tapered estimate of roads that do not repeat.
  bool periodic = true;
  double step = 0.1;      // [m]
  double waveLow = 0.1;   // [m], above twice the step
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

GenerateOptions optionsOf(const RoadCase& c, std::uint64_t realizations) {
  GenerateOptions o;
  o.roadClass = explicitClass(c.we, gwm0FromLevel(c.gdN0, c.we));
  o.roadClass.weAbove = c.weAbove;
  o.points = c.points;
  o.tracks = c.tracks;
  o.periodic = c.periodic;
  o.step = c.step;
  o.waveLow = c.waveLow;
  o.trackSpacing = 0.7;
  o.coherence = c.wko;
  o.tyreHalfLength = c.tyre;
  o.seed = 20220;
  o.realizations = realizations;
  o.jobs = 2;
  return o;
}

RoadFit fitOf(const Road& road, std::uint64_t r, const GenerateOptions& o) {
  FitOptions f;
  f.generated = GeneratedBand{o.waveLow, o.waveHigh, o.tyreHalfLength};
  f.periodic = road.periodic();
  std::vector<std::span<const double>> tracks;
  std::vector<double> positions;
  for (int t = 0; t < road.tracks(); ++t) {
    tracks.push_back(road.track(r, t));
    positions.push_back(road.lateralPosition(t));
  }
  return fitRoad(tracks, road.step(), positions, f);
}

// How often each interval covers its truth, and how often a deliberately
// wrong one (half as wide about the same estimate) does.
struct Tally {
  std::string what;
  int covered = 0, narrowCovered = 0, seeds = 0;
  double sum = 0.0, squares = 0.0, truth = 0.0;
  void add(const Interval& i, double truth) {
    this->truth = truth;
    ++seeds;
    sum += i.value;
    squares += (i.value - truth) * (i.value - truth);
    covered += i.covers(truth);
    const Interval narrow{i.value, i.value - 0.5 * (i.value - i.low), i.value + 0.5 * (i.high - i.value)};
    narrowCovered += narrow.covers(truth);
  }
};

// `widened`: a mean may also lie within four of its standard errors of the
// truth (roads that do not repeat; see below).
void expectCoverage(const std::vector<Tally>& tallies, const std::string& name, bool widened = false) {
  for (const Tally& t : tallies) {
    std::cout << name << ", " << t.what << ": covered " << t.covered << " of " << t.seeds << ", mean "
              << t.sum / t.seeds << ", half-width interval " << t.narrowCovered << "\n";
    EXPECT_GE(t.covered, coverageBound()) << name << ": " << t.what;
    EXPECT_LT(t.narrowCovered, coverageBound()) << name << ": " << t.what << " (the narrowed interval must fail)";
    // Unbiased within 2 %: the mean of 1000 estimates scatters by some
    // 0.2 % (WKO) to 0.5 % (the slope below n0) of the truth on 200 m.  A
    // road that does not repeat is read from half its lines, and on 100 m
    // its means scatter by up to 1.5 % (the slope below n0, the level of
    // two slopes through the tyre filter), where a 2 % bound would be near
    // two of their standard errors and fail one run in twenty: for those
    // the bound is four standard errors where that is more.
    const double mean = t.sum / t.seeds, bias = mean - t.truth;
    const double error = std::sqrt(std::max(0.0, t.squares / t.seeds - bias * bias) / t.seeds);
    EXPECT_NEAR(mean, t.truth, std::max(0.02 * t.truth, widened ? 4 * error : 0.0)) << name << ": " << t.what;
  }
}

class RoadFitOverSeeds : public ::testing::TestWithParam<RoadCase> {};

TEST_P(RoadFitOverSeeds, IntervalsCoverTheGeneratingParameters) {
  {
    const RoadCase& c = GetParam();
    const GenerateOptions o = optionsOf(c, SEEDS);
    const Road road = generate(o);
    const double truthAt = c.gdN0;
    std::vector<Tally> t = {{"level (waviness 2)"}, {"level, free slope"}, {"free slope"},
                            {"slope below n0"},     {"slope above n0"},    {"level, two slopes"},
                            {"WKO"},                {"pooled level, free slope"}, {"pooled slope"},
                            {"pooled level (waviness 2)"}};
    for (int r = 0; r < SEEDS; ++r) {
      const RoadFit fit = fitOf(road, static_cast<std::uint64_t>(r), o);
      ASSERT_TRUE(fit.wko);
      t[6].add(*fit.wko, c.wko);
      const SpectrumFit& s = fit.tracks[0];
      if (c.we == 2.0 && !c.weAbove) {
        t[0].add({s.level.GdN0, s.level.GdN0Low, s.level.GdN0High}, truthAt);
        const RoadLevel& p = fit.pooled->level;
        t[9].add({p.GdN0, p.GdN0Low, p.GdN0High}, truthAt);
      }
      if (!c.weAbove) {
        t[1].add(s.levelFree, truthAt);
        t[2].add(s.waviness, c.we);
        t[7].add(fit.pooled->levelFree, truthAt);
        t[8].add(fit.pooled->waviness, c.we);
      }
      ASSERT_TRUE(s.twoSlopes);
      t[3].add(s.twoSlopes->low, c.we);
      t[4].add(s.twoSlopes->high, c.weAbove.value_or(c.we));
      t[5].add(s.twoSlopes->level, truthAt);
    }
    std::vector<Tally> used;
    for (const Tally& x : t) {
      if (x.seeds > 0) used.push_back(x);
    }
    expectCoverage(used, c.name, !c.periodic);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadFitOverSeeds,
                         ::testing::Values(RoadCase{"class C, waviness 2", 256e-6, 2.0, std::nullopt, 0.2},
                                           RoadCase{"waviness 2.6, WKO 0.5", 1e-4, 2.6, std::nullopt, 0.5},
                                           RoadCase{"two slopes 1.7 and 2.8", 1e-3, 1.7, 2.8, 0.3},
                                           RoadCase{"class D through the tyre filter", 1024e-6, 2.0, std::nullopt,
                                                    0.2, 2048, 0.1},
                                           RoadCase{"three tracks", 256e-6, 2.0, std::nullopt, 0.2, 1024, 0.0, 3},
                                           // 102.4 m: WKO rests on a few lines of segments of 12.8 m, where
                                           // the tracks still cohere (at WKO 0.5 the first four of them).
                                           RoadCase{"waviness 2.6, WKO 0.5, 100 m", 1e-4, 2.6, std::nullopt, 0.5,
                                                    1024},
                                           RoadCase{"not periodic", 256e-6, 2.0, std::nullopt, 0.2, 2048, 0.0, 2,
                                                    false},
                                           // Roads that do not repeat, 102.4 m and 1024 m long.
                                           RoadCase{"not periodic, 100 m", 256e-6, 2.0, std::nullopt, 0.2, 1024, 0.0,
                                                    2, false, 0.1, 0.1},
                                           RoadCase{"not periodic, 1 km", 256e-6, 2.0, std::nullopt, 0.2, 4096, 0.0,
                                                    2, false, 0.25, 1.0},
                                           RoadCase{"not periodic, waviness 2.6", 1e-4, 2.6, std::nullopt, 0.5, 1024,
                                                    0.0, 2, false, 0.1, 0.1},
                                           RoadCase{"not periodic, two slopes", 1e-3, 1.7, 2.8, 0.3, 1024, 0.0, 2,
                                                    false, 0.1, 0.1},
                                           RoadCase{"not periodic, two slopes, 1 km", 1e-3, 1.7, 2.8, 0.3, 4096, 0.0,
                                                    2, false, 0.25, 1.0},
                                           RoadCase{"not periodic, tyre filter", 1024e-6, 2.0, std::nullopt, 0.2,
                                                    1024, 0.1, 2, false, 0.1, 0.1}),
                         [](const ::testing::TestParamInfo<RoadCase>& i) {
                           std::string name;
                           for (const char* p = i.param.name; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

}  // namespace
}  // namespace niwelak

namespace niwelak {
namespace {

// Roads made from a saved fit (through its JSON) are roads of the fitted
// parameters: over many realizations their own fits' intervals cover the
// saved figures at the stated rate, and their band, step, points, tracks
// and spacing are the fit's.
TEST(RoadFitResynthesis, RoadsFromASavedFitFitLikeTheFirst) {
  const RoadCase source{"two slopes 1.6 and 2.6", 5e-4, 1.6, 2.6, 0.3, 2048};
  const GenerateOptions first = optionsOf(source, 1);
  const Road road = generate(first);
  const RoadFit fit = fitOf(road, 0, first);
  const SavedFit saved = parseFitJson(fitJson(savedFit(fit, true)));
  ASSERT_TRUE(saved.slopeLow && saved.slopeHigh) << "a spectrum of two slopes this far apart is saved as two";
  GenerateOptions again = fitOptions(saved);
  EXPECT_EQ(again.step, first.step);
  EXPECT_EQ(again.points, first.points);
  EXPECT_EQ(again.tracks, first.tracks);
  EXPECT_DOUBLE_EQ(again.trackSpacing, first.trackSpacing);
  EXPECT_EQ(again.waveLow, first.waveLow);
  EXPECT_EQ(again.waveHigh, first.waveHigh);
  EXPECT_TRUE(again.periodic);
  ASSERT_TRUE(again.roadClass.weAbove);
  EXPECT_EQ(*again.roadClass.weAbove, *saved.slopeHigh);
  again.seed = 99;
  again.realizations = SEEDS;
  again.jobs = 2;
  const Road copies = generate(again);
  std::vector<Tally> t = {{"level, two slopes"}, {"slope below n0"}, {"slope above n0"}, {"WKO"}};
  for (int r = 0; r < SEEDS; ++r) {
    const RoadFit refit = fitOf(copies, static_cast<std::uint64_t>(r), again);
    ASSERT_TRUE(refit.pooled && refit.pooled->twoSlopes && refit.wko);
    const SpectrumFit::TwoSlopes& s = *refit.tracks[0].twoSlopes;
    t[0].add(s.level, saved.gdN0);
    t[1].add(s.low, *saved.slopeLow);
    t[2].add(s.high, *saved.slopeHigh);
    t[3].add(*refit.wko, saved.wko);
  }
  expectCoverage(t, "roads from the fit");
}

TEST(RoadFitErrors, InputsAFitCannotTakeAreRefused) {
  GenerateOptions o;
  o.roadClass = explicitClass(2.0, 1e-5);
  o.points = 1024;
  o.tracks = 2;
  o.seed = 3;
  const Road road = generate(o);
  const auto a = road.track(0, 0), b = road.track(0, 1);
  const std::vector<double> shortTrack(a.begin(), a.begin() + 512);
  FitOptions periodicFit;
  periodicFit.periodic = true;
  const struct {
    const char* name;
    std::function<void()> call;
    const char* says;
  } cases[] = {
      {"no track", [] { fitRoad({}, 0.1, {}); }, "at least one track"},
      {"positions do not match", [&] { fitRoad({a, b}, 0.1, {0.0}); }, "1 lateral positions for 2 tracks"},
      {"tracks at one position", [&] { fitRoad({a, b}, 0.1, {0.3, 0.3}); }, "same lateral position"},
      {"tracks of different lengths", [&] { fitRoad({a, shortTrack}, 0.1, {0.0, 0.7}); }, "of one length"},
      // A road that repeats keeps every line of its periodogram: too few
      // bands; one that does not has too few lines left for a level at all.
      {"too short for a slope", [&] { fitRoad({a.first(6)}, 0.1, {0.0}, periodicFit); }, "too short"},
      {"too short for a level", [&] { fitRoad({a.first(6)}, 0.1, {0.0}); }, "no line of the periodogram"},
      {"coherence of a spacing 0", [&] { coherenceEstimate(a, b, 0.1, 0.0); }, "spacing"},
      {"coherence of tracks of different lengths", [&] { coherenceEstimate(a, shortTrack, 0.1, 0.7); },
       "differ in length"},
      {"coherence of too few segments", [&] { coherenceEstimate(a.first(12), b.first(12), 0.1, 0.7); },
       "at least 8 segments"},
      {"coherence in a window as long as the road",
       [&] {
         CoherenceOptions w;
         w.windowLength = 102.4;
         coherenceEstimate(a, b, 0.1, 0.7, w);
       },
       "at least 8 segments"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument) << c.name;
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // One track: a spectrum, and no coherence to estimate.
  const RoadFit one = fitRoad({a}, 0.1, {0.0});
  EXPECT_EQ(one.tracks.size(), 1u);
  EXPECT_FALSE(one.pooled);
  EXPECT_FALSE(one.wko);
  EXPECT_TRUE(one.pairs.empty());
}

TEST(RoadFitErrors, ATextThatIsNotASavedFitIsRefused) {
  SavedFit f;
  f.gdN0 = 2.56e-4;
  const std::string good = fitJson(f);
  const auto without = [&](const std::string& key) {
    std::string s = good;
    const std::size_t at = s.find("\"" + key + "\"");
    const std::size_t end = s.find('\n', at);
    s.erase(at, end - at + 1);
    return s;
  };
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"empty", "", "not a fit"},
      {"not JSON", "gd_n0_m3 = 1", "not a fit"},
      {"another kind of JSON", "{\"seed\": \"3\"}", "\"kind\""},
      {"no level", without("gd_n0_m3"), "gd_n0_m3"},
      {"a level of 0", replaced("\"gd_n0_m3\": 0.000256", "\"gd_n0_m3\": 0"), "positive"},
      {"one of two slopes", replaced("\"coherence_wko\"", "\"waviness_below_n0\": 1.5,\n  \"coherence_wko\""),
       "both of them"},
      {"no periodicity", replaced("\"periodic\"", "\"repeats\""), "periodic"},
      {"tracks not a count", replaced("\"tracks\": 1", "\"tracks\": -2"), "counts"},
  };
  EXPECT_NO_THROW(parseFitJson(good));
  for (const auto& c : cases) {
    try {
      parseFitJson(c.text);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace niwelak

namespace niwelak {
namespace {

// The second slope leaves the roads of one slope as they were, bit for bit:
// these digests (FNV-1a of the heights' little-endian bytes, realization,
// track and point in order) are of the npy files the tool wrote for the
// same options before the generator took a second slope, hashed by numpy.
// They were made by the Mersenne Twister stream, which these pins ask for.
TEST(OneSlopeRoads, AreTheSameBitForBitAsBeforeTheSecondSlope) {
  const auto fnv = [](const Road& road) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int t = 0; t < road.tracks(); ++t) {
      for (const double z : road.track(0, t)) {
        unsigned char bytes[8];
        std::memcpy(bytes, &z, 8);
        for (const unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
      }
    }
    return h;
  };
  struct Pin {
    GenerateOptions options;
    std::uint64_t digest;
  };
  std::vector<Pin> pins(3);
  pins[0].options.roadClass = catalogueClass(6);
  pins[0].options.seed = 1;
  pins[0].digest = 0x13b8a81caf3740a4ull;
  pins[1].options.roadClass = iso8608Class("C");
  pins[1].options.points = 8192;
  pins[1].options.tracks = 3;
  pins[1].options.seed = 7;
  pins[1].options.tyreHalfLength = 0.1;
  pins[1].digest = 0x88a181ccfa0bde3bull;
  pins[2].options.roadClass = levelClass(3e-4, 2.5);
  pins[2].options.points = 4096;
  pins[2].options.seed = 9;
  pins[2].options.periodic = false;
  pins[2].digest = 0x82598f9e55361ce1ull;
  for (Pin& p : pins) {
    p.options.stream = RandomStream::Mt19937;
    EXPECT_EQ(fnv(generate(p.options)), p.digest) << p.options.seed;
  }
}

}  // namespace
}  // namespace niwelak

namespace niwelak {
namespace {

// The interval of WKO is where its log-likelihood falls a chi-square(1)
// quantile over 2 below the maximum: bounded at 0 when the tracks are
// alike, open above when no finite WKO is less likely than their lines'
// MSC of noise, and leaning towards high WKO, where the coherence and its
// information fade, in between.
TEST(RoadFitCoherence, TheIntervalOfWkoFollowsItsLikelihood) {
  GenerateOptions o;
  o.roadClass = levelClass(256e-6, 2.0);
  o.points = 2048;
  o.tracks = 2;
  o.coherence = 0.3;
  o.seed = 11;
  const Road road = generate(o);
  o.seed = 12;
  const Road other = generate(o);
  const auto a = road.track(0, 0), b = road.track(0, 1), unrelated = other.track(0, 0);

  const CoherenceEstimate same = coherenceEstimate(a, a, 0.1, 0.7);
  EXPECT_NEAR(same.wko.value, 0.0, 1e-9);
  EXPECT_EQ(same.wko.low, 0.0);
  EXPECT_GT(same.wko.high, 0.0);
  EXPECT_TRUE(std::isfinite(same.wko.high));

  const CoherenceEstimate apart = coherenceEstimate(a, unrelated, 0.1, 0.7);
  EXPECT_GT(apart.wko.low, 1.0) << "tracks that do not cohere";
  EXPECT_TRUE(std::isinf(apart.wko.high));

  const CoherenceEstimate pair = coherenceEstimate(a, b, 0.1, 0.7);
  EXPECT_TRUE(pair.wko.covers(0.3)) << pair.wko.low << " " << pair.wko.high;
  EXPECT_GT(pair.wko.high - pair.wko.value, pair.wko.value - pair.wko.low);
  EXPECT_GT(pair.wko.low, 0.0);
  // The first differences of waviness 2 have the spectrum 4 sin^2(OMEGA h / 2) / OMEGA^2
  // (times a constant): least squares of its logarithm on ln k over the even
  // lines 2 .. 126 of segments of 256 points gives -0.226 (numpy.polyfit).
  EXPECT_NEAR(pair.spectrumTilt, -0.226, 0.1) << pair.spectrumTilt;
}

}  // namespace
}  // namespace niwelak
