// The ISO 8608 level that `info` reads off generated roads, over many seeds
// at known levels: its mean is the level the roads were drawn at, its
// interval covers that level at the rate it states, and a class letter is
// given only where the interval allows one; the smoothed estimate's bands
// cover the PSD at their rate too.  The roads are made and
// analysed in-process, by the same functions the tool runs.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "tests/library/analysis/binomial_bounds.h"
#include "library/analysis/block_psd.h"
#include "library/analysis/fast_periodogram.h"
#include "library/analysis/road_level.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak::internal {
namespace {

using testing::binomialBounds;
using testing::Counts;

struct LevelCase {
  const char* name;
  double GdN0;            // [m^3]
  double sla = 0.0;       // tyre filter
  double waveHigh = 100;  // WU [m]
  std::uint64_t points = 4096;
};

struct Tally {
  int seeds = 0, below = 0, above = 0;  // truth below or above the interval
};

constexpr int SEEDS = 100;
constexpr double RISK = 1e-7;

// At the class centres (a factor 2 from either limit) the interval of some
// 2000 lines, about +-4.4 % (+-9 % for 500), always lies within the class; near a limit it
// often straddles it, and then no letter may be given.
TEST(RoadLevelOverSeeds, UnbiasedAndCoveredAtItsStatedRate) {
  std::vector<LevelCase> cases;
  for (int i = 0; i < 8; ++i) {
    cases.push_back({"class centre", 16e-6 * std::pow(4.0, i)});
  }
  cases.push_back({"3 % below the B/C limit", 0.97 * 128e-6});
  cases.push_back({"3 % above the B/C limit", 1.03 * 128e-6});
  cases.push_back({"1 % above the D/E limit", 1.01 * 2048e-6});
  cases.push_back({"2 % below the F/G limit", 0.98 * 32768e-6});
  cases.push_back({"class C through the tyre filter", 256e-6, 0.1});
  cases.push_back({"class D on a road shorter than WU", 1024e-6, 0.0, 1000.0});
  // The first line carries the waves from 102.4 m to 10 km: a hundred
  // times what the PSD at its own frequency would give it.
  cases.push_back({"class B on 102.4 m with WU = 10 km", 64e-6, 0.0, 10000.0, 1024});

  Tally all, bands;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const LevelCase& lc = cases[c];
    const char truth = isoClassOf(lc.GdN0);
    niwelak::GenerateOptions o;
    o.roadClass = generate::explicitClass(2.0, angularLevelFromIsoLevel(lc.GdN0));
    o.points = lc.points;
    o.tracks = 1;
    o.tyreHalfLength = lc.sla;
    o.waveHigh = lc.waveHigh;
    o.seed = 1000 + c;
    const auto planned = generate::planGeneration(o);
    ASSERT_TRUE(planned.plan) << planned.error;
    const generate::RoadSynthesizer synthesizer(*planned.plan);
    generate::Realization road = synthesizer.makeRealization();
    LineModelChoice lines;
    lines.omodd = planned.plan->spectrum.omegaLow;
    lines.omodg = planned.plan->spectrum.omegaHigh;
    lines.sla = lc.sla;
    lines.generatorCells = true;
    lines.randomAmplitudes = true;

    Tally t;
    double sum = 0;
    std::size_t used = 0;
    int letters = 0;
    for (int s = 0; s < SEEDS; ++s) {
      synthesizer.synthesize(static_cast<std::uint64_t>(s), road);
      const PsdAnalysis psd = analysePsd(fastProfilePeriodogram(road.track(0), o.step), lines);
      const auto& fit = psd.level;
      ASSERT_TRUE(fit);
      // Each band of the smoothed estimate against the PSD at its centre.
      for (const PsdBand& b : psd.estimate.bands) {
        const double x = b.omega * lc.sla, filter = x == 0 ? 1.0 : std::pow(std::sin(x) / x, 2);
        const double G = o.roadClass.gwm0 * std::pow(b.omega, -2.0) * filter;
        ++bands.seeds;
        bands.below += G < b.Glow;
        bands.above += G > b.Ghigh;
      }
      ASSERT_TRUE(fit->sampled);
      used = fit->lines;
      sum += fit->GdN0 / lc.GdN0;
      ++t.seeds;
      const bool covered = fit->GdN0Low <= lc.GdN0 && lc.GdN0 <= fit->GdN0High;
      t.below += lc.GdN0 < fit->GdN0Low;
      t.above += lc.GdN0 > fit->GdN0High;
      if (const auto letter = fit->isoClass()) {
        ++letters;
        // A letter stands for the whole interval: where that covers the
        // truth, the letter is the truth's.
        if (covered) {
          EXPECT_EQ(*letter, truth) << lc.name << " seed " << s;
        }
      } else {
        EXPECT_NE(fit->classLow, fit->classHigh);
        EXPECT_NE(classVerdict(*fit).find("straddles"), std::string::npos) << classVerdict(*fit);
      }
    }
    // Each estimate is the level times chi-square(2M) / 2M: standard
    // deviation 1 / sqrt(M), and 1 / sqrt(M S) for the mean of S seeds.
    const double mean = sum / SEEDS, sigma = 1.0 / std::sqrt(static_cast<double>(used) * SEEDS);
    EXPECT_NEAR(mean, 1.0, 5 * sigma) << lc.name << " at " << lc.GdN0 << " m^3";
    EXPECT_NEAR(mean, 1.0, 0.02) << lc.name;
    if (std::string(lc.name) == "class centre") {
      EXPECT_EQ(letters, SEEDS) << lc.name << " " << truth;
    }
    const Counts tail = binomialBounds(SEEDS, 0.025, RISK);
    EXPECT_LE(t.below, tail.high) << lc.name;
    EXPECT_LE(t.above, tail.high) << lc.name;
    all.seeds += t.seeds;
    all.below += t.below;
    all.above += t.above;
  }
  // Pooled over every case, each tail holds its 2.5 %.
  const Counts tail = binomialBounds(all.seeds, 0.025, RISK);
  EXPECT_GE(all.below, tail.low);
  EXPECT_LE(all.below, tail.high);
  EXPECT_GE(all.above, tail.low);
  EXPECT_LE(all.above, tail.high);
  std::cout << "interval missed the level " << all.below + all.above << " times in " << all.seeds
            << " (allowed per tail: " << tail.low << " to " << tail.high << ")\n";
  const Counts bandTail = binomialBounds(bands.seeds, 0.025, RISK);
  EXPECT_GE(bands.below, bandTail.low);
  EXPECT_LE(bands.below, bandTail.high);
  EXPECT_GE(bands.above, bandTail.low);
  EXPECT_LE(bands.above, bandTail.high);
  std::cout << "band intervals missed the PSD " << bands.below << " + " << bands.above << " times in " << bands.seeds
            << " (allowed per tail: " << bandTail.low << " to " << bandTail.high << ")\n";
}

}  // namespace
}  // namespace niwelak::internal
