// Reading every kind of file the tool takes as road profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tool/inputs/road_csv.h"
#include "tool/inputs/road_input.h"
#include "tool_fixtures.h"
#include "run_tool.h"

namespace niwelak::tool {
namespace {

TEST(RoadCsv, ReadsTracksWithCommentsAndEitherLineEnd) {
  const std::string text =
      "# generated for a test\r\n"
      "# step 0.5 m\r\n"
      "x_m,track1_m,track2_m\r\n"
      "0,0.001,-0.002\r\n"
      "0.5,0.0015,1e-3\r\n"
      "1,-0.25,0\n";
  const CsvRoads roads = readRoadCsv(text);
  ASSERT_FALSE(roads.error) << *roads.error;
  ASSERT_EQ(roads.tracks.size(), 2u);
  EXPECT_EQ(roads.tracks[0].column, "track1_m");
  EXPECT_EQ(roads.tracks[1].track, 2);
  EXPECT_DOUBLE_EQ(roads.tracks[0].step, 0.5);
  EXPECT_EQ(roads.tracks[0].heights, (std::vector<double>{0.001, 0.0015, -0.25}));
  EXPECT_EQ(roads.tracks[1].heights, (std::vector<double>{-0.002, 1e-3, 0.0}));
}

TEST(RoadCsv, SplitsRealizationsInTheirOrder) {
  const std::string text =
      "realization,x_m,track1_m\n"
      "1,0,1\n1,0.1,2\n"
      "2,0,3\n2,0.1,4\n";
  const CsvRoads roads = readRoadCsv(text);
  ASSERT_FALSE(roads.error) << *roads.error;
  ASSERT_EQ(roads.tracks.size(), 2u);
  EXPECT_EQ(roads.tracks[0].realization, 1);
  EXPECT_EQ(roads.tracks[1].realization, 2);
  EXPECT_EQ(roads.tracks[1].heights, (std::vector<double>{3, 4}));
}

struct BadCsv {
  const char* name;
  const char* text;
  const char* lineAndReason;  // what the message must begin with
};

class RoadCsvRefuses : public ::testing::TestWithParam<BadCsv> {};

TEST_P(RoadCsvRefuses, NamingTheLineAndWhatWasExpected) {
  const CsvRoads roads = readRoadCsv(GetParam().text);
  ASSERT_TRUE(roads.error);
  EXPECT_EQ(roads.error->rfind(GetParam().lineAndReason, 0), 0u) << *roads.error;
  EXPECT_TRUE(roads.tracks.empty());
}

const BadCsv badCsv[] = {
    {"NoHeader", "# only a comment\n", "line 2: expected a header row"},
    {"NoHeightColumn", "x_m\n0\n1\n", "line 1: expected at least one column of heights"},
    {"UnknownColumn", "x_m,speed\n0,1\n", "line 1: the column name \"speed\""},
    {"ShortRow", "x_m,z_m\n0,1\n0.1\n", "line 3: expected 2 values"},
    {"NotANumber", "x_m,z_m\n0,1\n0.1,abc\n", "line 3: the height \"abc\""},
    {"MissingHeight", "x_m,z_m\n0,1\n0.1,NaN\n", "line 3: the height \"NaN\""},
    {"UnevenStep", "x_m,z_m\n0,1\n0.1,1\n0.3,1\n0.4,1\n", "line 3: x must advance by one constant step"},
    {"Decreasing", "x_m,z_m\n1,1\n0,1\n", "line 2: x must increase"},
    {"OnePoint", "x_m,z_m\n0,1\n", "line 2: a profile needs at least two points"},
    {"InterleavedRealizations", "realization,x_m,z_m\n1,0,1\n2,0,1\n1,0.1,1\n",
     "line 4: the rows of realization 1 must stand together"},
    {"NoRows", "x_m,z_m\n", "line 2: expected rows of numbers"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoadCsvRefuses, ::testing::ValuesIn(badCsv),
                         [](const ::testing::TestParamInfo<BadCsv>& info) { return std::string(info.param.name); });

TEST(RoadInput, TakesEveryBlockOfAResultsFile) {
  const RoadInput in = readRoadInputText(testing::fixture("two_blocks.wyn"), "two_blocks.wyn");
  ASSERT_FALSE(in.error) << *in.error;
  EXPECT_EQ(in.kind, RoadInput::Kind::Results);
  // Block 2 of the fixture has a height printed as asterisks: it is named,
  // with the reason, rather than read with a guessed value.
  ASSERT_EQ(in.profiles.size(), 1u);
  ASSERT_EQ(in.unusable.size(), 1u);
  EXPECT_EQ(in.unusable[0].rfind("block 2: X(2) on line 112", 0), 0u) << in.unusable[0];
  for (const RoadProfile& p : in.profiles) {
    const ResultsBlock* b = in.blockOf(p);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(p.heights.size(), b->profile.size());
    EXPECT_EQ(p.step, b->H.value);
  }
}

TEST(RoadInput, ReadsGeneratedCsvBackToTheBit) {
  const auto dir = std::filesystem::temp_directory_path() / "road_input_test";
  std::filesystem::create_directories(dir);
  const std::string csv = (dir / "road.csv").string();
  const testing::ToolRun run = testing::runTool({"generate", "--iso8608", "C", "--points", "64", "--tracks", "3",
                                                 "--realizations", "2", "--seed", "5", "-o", csv});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const RoadInput in = readRoadInput(csv);
  ASSERT_FALSE(in.error) << *in.error;
  ASSERT_EQ(in.profiles.size(), 6u);
  EXPECT_EQ(in.profiles[4].name, "realization 2, track2_m");
  EXPECT_NEAR(in.profiles[0].step, 0.1, 1e-15);
  // The same text once more, read by an independent parse of its cells.
  const std::string text = testing::readFile(csv);
  const std::size_t row = text.find('\n') + 1;
  const std::string first = text.substr(row, text.find('\n', row) - row);  // "1,0,z1,z2,z3"
  const double z2 = std::stod(first.substr(first.find(',', first.find(',', 2) + 1) + 1));
  EXPECT_EQ(in.profiles[1].heights[0], z2);
  std::filesystem::remove_all(dir);
}

TEST(RoadInput, SaysWhenThePathIsADirectory) {
  const RoadInput in = readRoadInput(std::filesystem::temp_directory_path().string());
  ASSERT_TRUE(in.error);
  EXPECT_NE(in.error->find("is a directory"), std::string::npos) << *in.error;
}

}  // namespace
}  // namespace niwelak::tool
