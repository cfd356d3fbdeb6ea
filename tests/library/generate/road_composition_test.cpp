// Composed roads against what a description says of them: each section's
// variance (and a Laplace section's kurtosis) over many realizations
// within five standard errors of its closed form; the transitions the
// cos/sin blend of the two sections' own roads, each made alone here, and
// their variance the weighted sum of the sections'; no step in height or
// slope across a transition; the same road on any number of threads; the
// sections' seeds, targets, notes and the files' facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/library/generate/composed_roads.h"
#include "tests/library/generate/spectral_estimates.h"
#include "library/formats/generation_provenance.h"
#include "library/generate/road_class_selection.h"

namespace niwelak::generate {
namespace {

using testing::covariance;
using testing::mean;

using testing::composeAll;
using testing::sectionRoad;

constexpr double PI = std::numbers::pi;

RoadSection section(char letter, double length, double waveHigh = 50.0) {
  RoadSection s;
  s.length = length;
  s.spectrum.roadClass = *iso8608Class(letter);
  s.spectrum.waveLow = 1.0;
  s.spectrum.waveHigh = waveHigh;
  return s;
}

RoadSection flat(double length) {
  RoadSection s = section('C', length);
  s.spectrum.roadClass.gwm0 = 0.0;
  return s;
}

RoadDescription description(std::vector<RoadSection> sections, double step, std::uint64_t realizations,
                            int tracks = 1) {
  RoadDescription d;
  d.sections = std::move(sections);
  d.road.step = step;
  d.road.tracks = tracks;
  d.road.realizations = realizations;
  d.road.seed = 0xc0'4405'ed;
  d.road.jobs = 4;
  return d;
}

// The variance of a road of the section's spectrum: the power law's
// integral over the band up to the Nyquist frequency, which the lines'
// cells tile (the section's road is at least WU long).
double modelVariance(const RoadSection& s, double step) {
  const GenerateOptions& o = s.spectrum;
  return testing::powerLawIntegral(0.0, PI / step, o.roadClass.we, o.roadClass.gwm0, o.waveLow, o.waveHigh);
}

// The grid points that section j alone covers, from the description: its
// stretch less the halves of its transitions.
std::pair<std::size_t, std::size_t> corePoints(const RoadDescription& d, std::size_t j, std::size_t points) {
  double begin = 0.0;
  for (std::size_t k = 0; k < j; ++k) begin += d.sections[k].length;
  const double end = begin + d.sections[j].length;
  const double before = j > 0 ? d.transition / 2.0 : 0.0;
  const double after = j + 1 < d.sections.size() ? d.transition / 2.0 : 0.0;
  const auto first = static_cast<std::size_t>(std::ceil((begin + before) / d.road.step));
  const auto last = std::min(points - 1, static_cast<std::size_t>(std::floor((end - after) / d.road.step)) - 1);
  return {first, last};
}

// Over the core of each section, the mean square of the heights of every
// realization, their mean within five standard errors (from their own
// spread) of the section's variance; levels a factor 4 (A, C) and 16 (C,
// E) apart, a section shorter than its band's WU (its road must still be
// made WU long to carry the long waves), and a flat one.
TEST(ComposedRoad, EachSectionHasItsOwnVariance) {
  const double step = 0.25;
  RoadDescription d = description({section('A', 300.0), section('C', 25.0), section('E', 300.0),
                                   section('C', 200.0, 20.0), flat(100.0)},
                                  step, 400);
  d.transition = 10.0;
  const auto roads = composeAll(d);
  for (std::size_t j = 0; j < d.sections.size(); ++j) {
    const auto [first, last] = corePoints(d, j, roads.plan.road.roadPoints);
    std::vector<double> m2;
    for (const auto& r : roads.heights) {
      double s = 0.0;
      for (std::size_t i = first; i <= last; ++i) s += r[0][i] * r[0][i];
      m2.push_back(s / static_cast<double>(last - first + 1));
    }
    const double model = j == 4 ? 0.0 : modelVariance(d.sections[j], step);
    const double se = std::sqrt(covariance(m2, m2) / static_cast<double>(m2.size()));
    EXPECT_NEAR(mean(m2), model, 5.0 * se) << "section " << j + 1;
    if (j == 4) {
      EXPECT_EQ(mean(m2), 0.0) << "a flat section is exactly 0";
    } else {
      EXPECT_LT(5.0 * se, 0.25 * model) << "section " << j + 1 << ": the test must tell levels apart";
    }
  }
}

// A Laplace section's heights have its kurtosis (every point of a Laplace
// road has it), by the ratio of the mean fourth power to the squared mean
// square over the realizations, with the delta method's standard error;
// its Gaussian neighbour keeps 3, and both the variance of their class.
TEST(ComposedRoad, LaplaceSectionHasItsKurtosis) {
  const double step = 0.5;
  RoadSection gaussian = section('C', 1000.0);
  RoadSection laplace = section('C', 2000.0);
  laplace.spectrum.kurtosis = 6.0;
  laplace.spectrum.kurtosisHold = 10.0;
  RoadDescription d = description({gaussian, laplace}, step, 200);
  const auto roads = composeAll(d);
  for (std::size_t j = 0; j < 2; ++j) {
    const auto [first, last] = corePoints(d, j, roads.plan.road.roadPoints);
    const auto n = static_cast<double>(last - first + 1);
    std::vector<double> m2, m4;
    for (const auto& r : roads.heights) {
      double s2 = 0.0, s4 = 0.0;
      for (std::size_t i = first; i <= last; ++i) {
        const double y = r[0][i];
        s2 += y * y;
        s4 += y * y * y * y;
      }
      m2.push_back(s2 / n);
      m4.push_back(s4 / n);
    }
    const double mu2 = mean(m2), mu4 = mean(m4);
    const double k = mu4 / (mu2 * mu2);
    const double variance = (covariance(m4, m4) / std::pow(mu2, 4) - 4.0 * mu4 * covariance(m2, m4) / std::pow(mu2, 5) +
                             4.0 * mu4 * mu4 * covariance(m2, m2) / std::pow(mu2, 6)) /
                            static_cast<double>(m2.size());
    const double se = std::sqrt(variance);
    const double target = d.sections[j].spectrum.kurtosis;
    EXPECT_NEAR(k, target, 5.0 * se) << "section " << j + 1;
    EXPECT_LT(5.0 * se, 1.5) << "section " << j + 1 << ": the test must tell the kurtosis from 3 or 4.5";
    EXPECT_NEAR(mu2, modelVariance(d.sections[j], step), 5.0 * std::sqrt(covariance(m2, m2) / m2.size()));
  }
}

// theta = pi/2 w(s), w = 10s^3 - 15s^4 + 6s^5, written out here.
double theta(double s) { return PI / 2.0 * (10.0 * std::pow(s, 3) - 15.0 * std::pow(s, 4) + 6.0 * std::pow(s, 5)); }

// Every point of the composed road against the sections' roads made
// alone: outside the transitions each section's own heights to the bit;
// inside cos(theta) zA + sin(theta) zB; at a transition's centre on the
// grid (zA + zB) / sqrt 2; over the lead-in's blend the first section's
// road continued before x = 0, faded in by w.  Transitions on the grid and
// off it, two tracks, several realizations, a flat section.
TEST(ComposedRoad, TransitionsBlendTheSectionsOwnRoads) {
  const double step = 0.1;
  RoadDescription d = description({section('B', 60.0), section('D', 40.0), flat(30.0), section('C', 50.0)}, step, 3, 2);
  d.sections[0].transition = 20.0;  // centred on x = 60, on the grid
  d.sections[1].transition = 7.33;  // ends off the grid
  d.sections[2].transition = 12.0;
  d.road.leadIn = 8.0;
  const auto roads = composeAll(d);
  const CompositionPlan& plan = roads.plan;
  const std::vector<double> boundary = {0.0, 60.0, 100.0, 130.0, 180.0};
  const std::vector<double> transition = {20.0, 7.33, 12.0};
  ASSERT_EQ(plan.road.roadPoints, 1801u) << "180 m in steps of 0.1 m, both ends";
  ASSERT_EQ(plan.road.blendPoints, 40u) << "half the lead-in";
  for (std::uint64_t r = 0; r < 3; ++r) {
    std::vector<Realization> own;
    for (std::size_t j = 0; j < 4; ++j) own.push_back(j == 2 ? Realization(2, 4) : sectionRoad(plan, j, r));
    // Section j's road at grid point g: 0 for the flat one.
    const auto z = [&](std::size_t j, int t, long long g) {
      if (j == 2) return 0.0;
      return own[j].track(t)[static_cast<std::size_t>(g - plan.sections[j].first)];
    };
    for (int t = 0; t < 2; ++t) {
      const std::vector<double>& h = roads.heights[r][static_cast<std::size_t>(t)];
      for (long long g = 0; g < 1801; ++g) {
        const double x = static_cast<double>(g) * step;
        std::size_t j = 0;
        while (j + 1 < 4 && x >= boundary[j + 1]) ++j;
        const std::size_t b = x < boundary[j] + (j > 0 ? transition[j - 1] / 2.0 : 0.0) ? j - 1 : j;
        const bool inside = b < 3 && std::abs(x - boundary[b + 1]) <= transition[b] / 2.0;
        if (!inside) {
          ASSERT_EQ(h[static_cast<std::size_t>(g)], z(j, t, g)) << "r " << r << " track " << t << " x " << x;
          continue;
        }
        const double s = (x - (boundary[b + 1] - transition[b] / 2.0)) / transition[b];
        const double a = z(b, t, g), bb = z(b + 1, t, g);
        const double expected = std::cos(theta(s)) * a + std::sin(theta(s)) * bb;
        ASSERT_NEAR(h[static_cast<std::size_t>(g)], expected, 1e-14 * (std::abs(a) + std::abs(bb)))
            << "r " << r << " track " << t << " x " << x << " s " << s;
      }
      // The centre of the first transition, x = 60 m.
      const double a = z(0, t, 600), bb = z(1, t, 600);
      EXPECT_NEAR(h[600], (a + bb) / std::sqrt(2.0), 4e-16 * (std::abs(a) + std::abs(bb)));
      // The blend before x = 0: the first section's road there, and the
      // lead-in that fades it in.
      const std::vector<double>& before = roads.before[r][static_cast<std::size_t>(t)];
      ASSERT_EQ(before.size(), 40u);
      std::vector<double> track = h;
      track.insert(track.end(), before.begin(), before.end());
      const std::vector<double> leadIn = plan.road.leadIn(track);
      ASSERT_EQ(leadIn.size(), 80u);
      for (long long k = 0; k < 80; ++k) {
        const long long g = k - 80;  // x = g step
        const double sBlend = (static_cast<double>(g) * step + 4.0) / 4.0;
        const double w = sBlend <= 0.0 ? 0.0 : 10.0 * std::pow(sBlend, 3) - 15.0 * std::pow(sBlend, 4) + 6.0 * std::pow(sBlend, 5);
        if (g >= -40) {
          EXPECT_EQ(before[static_cast<std::size_t>(g + 40)], z(0, t, g)) << g;
        }
        EXPECT_NEAR(leadIn[static_cast<std::size_t>(k)], w * (g >= -40 ? z(0, t, g) : 0.0), 1e-15) << "lead-in point " << g;
      }
    }
  }
}

// Across a transition neither the heights nor the slope step: over many
// realizations, the mean square of the first and of the second difference
// at every point from one section's core through the transition into the
// next is no larger than within the cores (within the estimates' spread;
// a step in height or in the weights would make it many times larger).
// Alike sections, sections of levels 16 apart, into a flat one.
TEST(ComposedRoad, TransitionsHaveNoStepInHeightOrSlope) {
  const double step = 0.25;
  struct Case {
    const char* name;
    RoadSection a, b;
  };
  const std::vector<Case> cases = {
      {"C into C", section('C', 100.0), section('C', 100.0)},
      {"A into E", section('A', 100.0), section('E', 100.0)},
      {"E into A", section('E', 100.0), section('A', 100.0)},
      {"D into flat", section('D', 100.0), flat(100.0)},
  };
  constexpr std::uint64_t R = 400;
  for (const Case& c : cases) {
    RoadDescription d = description({c.a, c.b}, step, R);
    d.transition = 20.0;
    const auto roads = composeAll(d);
    const std::size_t n = roads.plan.road.roadPoints;
    std::vector<double> first(n, 0.0), second(n, 0.0);
    for (const auto& r : roads.heights) {
      const std::vector<double>& h = r[0];
      for (std::size_t i = 0; i + 2 < n; ++i) {
        first[i] += (h[i + 1] - h[i]) * (h[i + 1] - h[i]) / R;
        const double curvature = h[i + 2] - 2.0 * h[i + 1] + h[i];
        second[i] += curvature * curvature / R;
      }
    }
    // Cores: x in [0, 90) and [110, 200); the transition [90, 110).
    const auto largest = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
      return *std::max_element(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const std::size_t t0 = 360, t1 = 440;
    for (const auto* v : {&first, &second}) {
      const double core = std::max(largest(*v, 0, t0 - 2), largest(*v, t1, n - 2));
      const double across = largest(*v, t0 - 2, t1);
      EXPECT_LE(across, 1.25 * core) << c.name << (v == &first ? ": slope" : ": curvature");
    }
  }
}

// The two sections' roads are independent, so at a point of the
// transition the variance is cos^2 theta varA + sin^2 theta varB: over
// many realizations, at s = 1/4, 1/2 and 3/4 of the transition, within five
// standard errors.  Alike sections keep their variance across (were the
// two roads one, it would double at the centre); a level 16 times
// another's meets it at (varA + varB) / 2 at the centre.
TEST(ComposedRoad, TransitionVarianceIsTheWeightedSum) {
  const double step = 0.25;
  constexpr std::uint64_t R = 2000;
  for (const auto& [a, b] : std::vector<std::pair<char, char>>{{'C', 'C'}, {'B', 'D'}}) {
    RoadDescription d = description({section(a, 100.0), section(b, 100.0)}, step, R);
    d.transition = 40.0;  // x from 80 to 120 m
    const auto roads = composeAll(d);
    const double varA = modelVariance(d.sections[0], step), varB = modelVariance(d.sections[1], step);
    for (const double s : {0.25, 0.5, 0.75}) {
      const auto i = static_cast<std::size_t>(std::lround((80.0 + 40.0 * s) / step));
      std::vector<double> squares;
      for (const auto& r : roads.heights) squares.push_back(r[0][i] * r[0][i]);
      const double c = std::cos(theta(s)), sn = std::sin(theta(s));
      const double model = c * c * varA + sn * sn * varB;
      const double se = std::sqrt(covariance(squares, squares) / static_cast<double>(R));
      EXPECT_NEAR(mean(squares), model, 5.0 * se) << a << " into " << b << " at s = " << s;
      EXPECT_LT(5.0 * se, 0.25 * model) << "the test must tell a doubled or halved variance";
    }
  }
}

// The road is the same on one thread and on many, whatever the order in
// which its sections are made; every realization is told complete once.
TEST(ComposedRoad, SameRoadOnAnyNumberOfThreads) {
  RoadDescription d = description({section('B', 30.0), section('D', 12.0), section('C', 40.0)}, 0.1, 5, 3);
  d.sections[1].spectrum.kurtosis = 5.0;
  d.transition = 6.0;
  d.road.leadIn = 3.0;
  d.road.jobs = 1;
  const auto one = composeAll(d);
  for (const unsigned jobs : {2u, 3u, 16u}) {
    d.road.jobs = jobs;
    const auto many = composeAll(d);
    EXPECT_EQ(many.heights, one.heights) << jobs << " threads";
    EXPECT_EQ(many.before, one.before) << jobs << " threads";
    std::vector<std::uint64_t> completed = many.completed;
    std::sort(completed.begin(), completed.end());
    EXPECT_EQ(completed, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  }
}

// Section j's seed is the (j + 1)-th output of splitmix64 from the
// description's seed (the published first outputs from seed 0), and the
// sections' roads are made of it; the grid ends at the first point at or
// beyond the sections' total length, as for --length.
TEST(ComposedRoad, SectionSeedsAndGrid) {
  EXPECT_EQ(sectionSeed(0, 0), 0xe220a8397b1dcdafull);
  EXPECT_EQ(sectionSeed(0, 1), 0x6e789e6aa1b965f4ull);
  EXPECT_EQ(sectionSeed(0, 2), 0x06c45d188009454full);
  RoadDescription d = description({section('C', 10.05), section('C', 20.0)}, 0.1, 1);
  d.transition = 4.0;
  for (RoadSection& s : d.sections) s.spectrum.waveLow = 0.15;
  const CompositionPlan plan = testing::compositionOrDie(d);
  for (std::size_t j = 0; j < 2; ++j) {
    EXPECT_EQ(plan.sections[j].plan.options.seed, sectionSeed(d.road.seed, j));
    EXPECT_TRUE(plan.sections[j].plan.periodic());
    EXPECT_GE(static_cast<double>(plan.sections[j].plan.synthesizedPoints) * 0.1, 50.0) << "at least WU long";
  }
  EXPECT_EQ(plan.road.roadPoints, 302u) << "30.05 m: the last point at 30.1 m";
  // The band's waves below two steps are not there, as for a plain road;
  // the sections' own points rounded up are no news to the user.
  ASSERT_EQ(plan.road.notes.size(), 2u);
  EXPECT_EQ(plan.road.notes[0].rfind("section 1: waves shorter than twice the step", 0), 0u) << plan.road.notes[0];
  EXPECT_EQ(plan.road.notes[1].rfind("section 2: waves shorter", 0), 0u) << plan.road.notes[1];
  GenerateOptions byLength;
  byLength.roadClass = *iso8608Class('C');
  byLength.length = 30.05;
  byLength.periodic = false;
  EXPECT_EQ(planGeneration(byLength).plan->roadPoints, plan.road.roadPoints) << "as --length counts";
}

// A section's target acts on its own road: a description of one section
// whose road is the whole composed road (1024 points, a length the
// transform takes as it is) has the target RMS exactly, every realization
// (the standard deviation of both tracks' heights together, each about
// its mean); a zero-length margin of the grid would show as a miss.
TEST(ComposedRoad, SectionTargetActsOnItsOwnRoad) {
  RoadSection s = section('D', 102.3, 20.0);
  s.spectrum.targetRms = 0.005;
  const RoadDescription d = description({s}, 0.1, 3, 2);
  const auto roads = composeAll(d);
  ASSERT_EQ(roads.plan.road.roadPoints, 1024u);
  ASSERT_EQ(roads.plan.sections[0].plan.synthesizedPoints, 1024u);
  for (const auto& r : roads.heights) {
    double squares = 0.0;
    std::size_t n = 0;
    for (const auto& track : r) {
      double m = 0.0;
      for (double y : track) m += y / static_cast<double>(track.size());
      for (double y : track) squares += (y - m) * (y - m);
      n += track.size();
    }
    EXPECT_NEAR(std::sqrt(squares / static_cast<double>(n)), 0.005, 1e-12);
  }
}

// A composed road's files record the road's own facts and its whole
// description, in this order, and none of one spectrum's: the levels are
// the sections' as made (a drawn one drawn, within its class).
TEST(ComposedRoad, ProvenanceRecordsTheRoadAndItsDescription) {
  RoadDescription d = description({section('B', 30.0), flat(20.0), section('D', 40.0)}, 0.1, 2, 2);
  d.sections[2].spectrum.drawLevel = true;
  d.road.leadIn = 4.0;
  const CompositionPlan plan = testing::compositionOrDie(d);
  const Provenance facts = generationProvenance(plan.road);
  std::vector<std::string> keys;
  for (const Fact& f : facts) keys.push_back(f.key);
  const std::vector<std::string> expected = {
      "tool_version", "command", "subcommand", "seed", "seed_source", "random_stream", "road_model", "step_m", "points", "length_m",
      "sections", "section_lengths_m", "transition_lengths_m", "section_gd_n0_m3", "events", "tracks",
      "track_spacing_m", "track_positions_m", "realizations", "realization_numbers", "lead_in_m", "lead_in_blend_m",
      "lead_in_shape", "periodic", "road_description"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(textFact(facts, "road_description"), roadDescriptionJson(d));
  EXPECT_EQ(textFact(facts, "periodic"), "no");
  EXPECT_EQ(countFact(facts, "points"), 901u);
  const auto levels = numbersFact(facts, "section_gd_n0_m3");
  ASSERT_TRUE(levels);
  ASSERT_EQ(levels->size(), 3u);
  const double b = levelFromGwm0(iso8608Class('B')->gwm0, 2.0), dLevel = levelFromGwm0(iso8608Class('D')->gwm0, 2.0);
  EXPECT_NEAR((*levels)[0], b, 1e-9 * b);
  EXPECT_EQ((*levels)[1], 0.0);
  EXPECT_GE((*levels)[2], dLevel / 2.0 * (1 - 1e-9));
  EXPECT_LE((*levels)[2], dLevel * 2.0 * (1 + 1e-9));
  EXPECT_NE((*levels)[2], dLevel) << "drawn";
}

}  // namespace
}  // namespace niwelak::generate
