// What a seed fixes, in every random stream: identical tracks where the
// coherence is 1, independent roads for other seeds and realization
// numbers, and the same bytes whatever the number of jobs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/library/generate/collected_roads.h"
#include "tests/library/each_stream.h"
#include "tests/library/generate/spectral_estimates.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_generator.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak::generate {
namespace {

using testing::generateAll;

// The common start of the tests here. The number of tracks is left at its default, which must be
// at least two, since tests read track 1 without setting it.
GenerateOptions smallRoad(RandomStream stream) {
  GenerateOptions o;
  o.stream = stream;
  o.roadClass = *catalogueClass(9);
  o.points = 1024;
  o.seed = 42;
  return o;
}

// The sizes are compared first so that memcmp stays within both arrays. Comparing bytes is
// stricter than ==: 0.0 and -0.0 differ.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

EACH_STREAM_SUITE(IdenticalTracks);
EACH_STREAM_SUITE(Seeds);

// One way of making the coherence 1: no distance between the tracks, or a coherence parameter of
// 0.
struct CoherentCase {
  const char* name;
  double spacing;
  double wko;
};

TEST_P(IdenticalTracks, WhereverTheCoherenceIsOne) {
  // In each case one of the two values is 0 and the other is not, so each is shown to suffice by
  // itself.
  for (const CoherentCase c : {CoherentCase{"spacing 0", 0.0, 0.2}, CoherentCase{"WKO 0", 0.7, 0.0}}) {
    GenerateOptions o = smallRoad(GetParam());
    o.tracks = 4;
    o.trackSpacing = c.spacing;
    o.coherence = c.wko;
    const auto roads = generateAll(o);
    for (int t = 1; t < o.tracks; ++t) {
      EXPECT_TRUE(sameBits(roads.tracks[0][0], roads.tracks[0][t])) << c.name << ", track " << t;
    }
  }
}

// The counterpart of the test above, with the default spacing and coherence: without it, a
// generator that copied track 0 everywhere would pass.
TEST_P(IdenticalTracks, NotWhenTheTracksAreApart) {
  GenerateOptions o = smallRoad(GetParam());
  const auto roads = generateAll(o);
  EXPECT_FALSE(sameBits(roads.tracks[0][0], roads.tracks[0][1]));
}

// A track depends only on the draws of the tracks to its right, so more
// tracks leave the first ones as they were.
TEST_P(IdenticalTracks, AddingTracksKeepsTheExistingOnes) {
  GenerateOptions two = smallRoad(GetParam());
  // Copied from the other options so that the track count is the only difference between the two
  // roads.
  GenerateOptions five = two;
  five.tracks = 5;
  const auto a = generateAll(two);
  const auto b = generateAll(five);
  EXPECT_TRUE(sameBits(a.tracks[0][0], b.tracks[0][0]));
  EXPECT_TRUE(sameBits(a.tracks[0][1], b.tracks[0][1]));
}

// Mean over the lines of Re(X_a conj X_b) / E|X|^2: about 1 for the same
// road, and for independent roads 0 with standard deviation 1 / sqrt(2 M)
// over M lines (0.031 here).
double normalisedCrossSpectrum(const std::vector<double>& a, const std::vector<double>& b,
                               const GenerationPlan& plan) {
  const testing::DirectDft dft(plan.synthesizedPoints);
  double sum = 0.0;
  std::size_t lines = 0;
  const double n = static_cast<double>(plan.synthesizedPoints);
  // The mean (k = 0) and the Nyquist line are left out, as they have no conjugate partner and
  // another expected power. For 1024 points k runs from 1 to 511.
  for (std::size_t k = 1; k < plan.synthesizedPoints / 2; ++k) {
    const double g = plan.spectrum.density(static_cast<double>(k) * plan.omegaStep);
    // Lines outside the band have no power to divide by. They are not counted either, so the
    // result is a mean over the band's lines; at least one is needed.
    if (g <= 0.0) continue;
    // A cosine of amplitude A has variance A^2 / 2 = g omegaStep, and its transform has the
    // magnitude n A / 2; squared, that is n^2 g omegaStep / 2.
    const double expected = n * n * g * plan.omegaStep / 2.0;
    sum += (dft.at(a, k) * std::conj(dft.at(b, k))).real() / expected;
    ++lines;
  }
  return sum / static_cast<double>(lines);
}

struct SeedPair {
  const char* name;
  std::uint64_t seedA, realizationA, seedB, realizationB;
  double expected;
};

TEST_P(Seeds, DifferentSeedsOrRealizationsGiveIndependentRoads) {
  // The first pair is the control: it must give 1, which shows that the measure can see equal
  // roads. Adding 2^32 leaves the low 32 bits as they were, so a stream that dropped the high word
  // would give 1 where 0 is expected.
  const SeedPair pairs[] = {
      {"same seed and realization", 42, 0, 42, 0, 1.0},
      {"seeds 42 and 43", 42, 0, 43, 0, 0.0},
      {"seeds 0 and 1", 0, 0, 1, 0, 0.0},
      {"seeds differing in the high word", 42, 0, 42 + (std::uint64_t{1} << 32), 0, 0.0},
      {"realizations 0 and 1", 42, 0, 42, 1, 0.0},
      {"realizations 0 and 2^32", 42, 0, 42, std::uint64_t{1} << 32, 0.0},
  };
  for (const auto& p : pairs) {
    GenerateOptions a = smallRoad(GetParam());
    a.seed = p.seedA;
    GenerateOptions b = smallRoad(GetParam());
    b.seed = p.seedB;
    const GenerationPlan planA = testing::planOrDie(a);
    const GenerationPlan planB = testing::planOrDie(b);
    const RoadSynthesizer synthA(planA), synthB(planB);
    Realization ra = synthA.makeRealization(), rb = synthB.makeRealization();
    // A realization is asked for by its number, without making those before it; that is what makes
    // number 2^32 testable.
    synthA.synthesize(p.realizationA, ra);
    synthB.synthesize(p.realizationB, rb);
    const std::vector<double> ta(ra.track(0).begin(), ra.track(0).end());
    const std::vector<double> tb(rb.track(0).begin(), rb.track(0).end());
    // 5 standard deviations of the mean of M ~ 500 lines.
    EXPECT_NEAR(normalisedCrossSpectrum(ta, tb, planA), p.expected, 0.16) << p.name;
  }
}

// Binary mode keeps line ends as written. A file that cannot be opened reads as an empty string,
// which the size check below refuses.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(Seeds, SameSeedGivesTheSameBytesWithOneJobOrEight) {
  // The process number keeps test processes running at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("niwelak_jobs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  GenerateOptions o = smallRoad(GetParam());
  o.tracks = 3;
  // 13 divides evenly by neither 8 nor 3, so the jobs cannot all get the same number of
  // realizations.
  o.realizations = 13;
  std::string reference;
  // One job comes first and sets the reference that the other two are held to.
  for (const unsigned jobs : {1u, 8u, 3u}) {
    o.jobs = jobs;
    const auto path = dir / ("road_" + std::to_string(jobs) + ".csv");
    const GenerateOutcome outcome = generateRoads(o, OutputFormat::Csv, path);
    ASSERT_EQ(outcome.status, GenerateOutcome::Status::Done) << outcome.message;
    const std::string bytes = fileBytes(path);
    if (reference.empty()) {
      reference = bytes;
      // At least 8 bytes for each of the 13 x 1024 x 3 heights, 319488 in all, so that empty or
      // cut-off files cannot pass as equal.
      ASSERT_GT(reference.size(), 13u * 1024u * 3u * 8u);
    } else {
      // Compared as a truth value, so a mismatch reports the job count and not the contents of
      // both files.
      EXPECT_TRUE(bytes == reference) << "jobs " << jobs;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace niwelak::generate
