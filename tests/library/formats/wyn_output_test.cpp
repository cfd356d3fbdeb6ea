// The wyn output read back by the tool's reader of the program's results
// file: one block per track and realization, in order, each carrying its
// track's heights and the run's parameters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "tests/library/generate/collected_roads.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_generator.h"
#include "library/formats/results_reader.h"

namespace niwelak::generate {
namespace {

namespace fs = std::filesystem;

TEST(WynOutput, ReadsBackAsOneBlockPerTrackAndRealization) {
  const fs::path path = fs::temp_directory_path() / ("niwelak_wyn_" + std::to_string(::getpid()) + ".wyn");
  GenerateOptions o;
  o.roadClass = *catalogueClass(4);
  o.points = 256;
  o.tracks = 3;
  o.realizations = 2;
  o.tyreHalfLength = 0.1;
  o.seed = 11;
  const GenerateOutcome outcome = generateRoads(o, OutputFormat::Wyn, path);
  ASSERT_EQ(outcome.status, GenerateOutcome::Status::Done) << outcome.message;
  const auto expected = testing::generateAll(o);
  const internal::ResultsFile file = internal::readResultsFileAt(path.string());
  fs::remove(path);
  ASSERT_FALSE(file.error) << file.error->line << ": " << file.error->message;
  ASSERT_EQ(file.blocks.size(), 6u);

  for (std::size_t b = 0; b < 6; ++b) {
    const internal::ResultsBlock& block = file.blocks[b];
    const auto& heights = expected.tracks[b / 3][b % 3];
    EXPECT_EQ(block.NSPL.asInteger(), 256);
    EXPECT_NEAR(block.H.value, 0.1, block.H.halfUnit + 1e-8);
    ASSERT_EQ(block.profile.size(), 256u);
    ASSERT_EQ(block.WPRDX.size(), 256u);
    double sum = 0.0;
    for (std::size_t n = 0; n < 256; ++n) {
      EXPECT_NEAR(block.profile[n].X.value, heights[n], block.profile[n].X.halfUnit + 1e-7 * std::abs(heights[n]))
          << "block " << b << " point " << n;
      // The spline passes through the nodes: DK of interval n is X(n).
      EXPECT_NEAR(block.WPRDX[n].DK.value, heights[n], 1e-6 * std::abs(heights[n]) + 1e-12);
      sum += heights[n];
    }
    EXPECT_NEAR(block.mean.value, sum / 256.0, 1e-6);
    EXPECT_EQ(block.IST.asInteger(), 0);
    ASSERT_TRUE(block.IFILTR);
    EXPECT_EQ(block.IFILTR->asInteger(), 1);
    EXPECT_NEAR(block.SLA.value, 0.1, 1e-7);
    EXPECT_EQ(block.NX.asInteger(), 256);
    EXPECT_EQ(block.NY.asInteger(), 3);
    ASSERT_TRUE(block.statistical);
    EXPECT_EQ(block.statistical->NRKOD.asInteger(), 4);
    EXPECT_NEAR(block.statistical->WE.value, 1.72, 1e-6);
    EXPECT_NEAR(block.statistical->GWM0.value, 5.63e-5, 1e-10);
    EXPECT_EQ(block.statistical->ND.asInteger(), 129);
    // DOMEGA = 2 pi / (256 * 0.1 m).
    EXPECT_NEAR(block.statistical->DOMEGA.value, 0.2454369, 1e-6);
  }
}

TEST(WynOutput, RefusesRoadsTooShortForTheSplineTable) {
  GenerateOptions o;
  o.roadClass = *catalogueClass(4);
  o.points = 2;
  o.waveHigh = 0.15;
  const fs::path path = fs::temp_directory_path() / ("niwelak_never_written_" + std::to_string(::getpid()) + ".wyn");
  const GenerateOutcome outcome = generateRoads(o, OutputFormat::Wyn, path);
  EXPECT_EQ(outcome.status, GenerateOutcome::Status::InvalidOptions);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace niwelak::generate
