// `niwelak-tool excite` and the lead-in options of `generate` through the
// built tool: the files they write, which tracks carry wheels, and their
// refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "provenance_lines.h"
#include "run_tool.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runTool;
using testing::ToolRun;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class ExciteCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-excite-test-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  std::string generate(const std::string& name, std::vector<std::string> options) {
    std::vector<std::string> args = {"generate", "--class", "6", "--seed", "17"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", path(name)});
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return path(name);
  }

  std::string directory_;
};

TEST_F(ExciteCommand, WritesTheWheelsOfEveryTrackWithTheDefaultRate) {
  const std::string road = generate("road.csv", {"--points", "256", "--tracks", "2"});
  const ToolRun run = runTool({"excite", road, "--speed", "20", "--wheelbase", "2.5", "--periodic", "-o", path("e.csv")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Default rate: 4 V / (2 step) for a band reaching below two steps.
  EXPECT_NE(run.err.find("rate 400 Hz"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("periodic cubic spline"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("50 samples"), std::string::npos) << run.err;
  const auto rows = lines(testing::withoutComments(readFile(path("e.csv"))));
  ASSERT_EQ(rows.size(), 1u + 256u * 2u);  // one period of 25.6 m at 20 m/s and 400 Hz
  EXPECT_EQ(rows[0],
            "t_s,front1_z_m,front1_dzdt_m_per_s,rear1_z_m,rear1_dzdt_m_per_s,"
            "front2_z_m,front2_dzdt_m_per_s,rear2_z_m,rear2_dzdt_m_per_s");
  EXPECT_EQ(rows[1].substr(0, 2), "0,");
  EXPECT_EQ(rows.back().substr(0, rows.back().find(',')), "1.2775");
}

// Four tracks 0.5 m apart lie at v = -0.75, -0.25, 0.25 and 0.75 m: a
// vehicle 1.5 m wide runs on the outer two, one 0.5 m wide on the inner
// two; one 1 m wide has no track under its wheels.
TEST_F(ExciteCommand, TrackWidthChoosesTheTracksUnderTheWheels) {
  const std::string road = generate("road.csv", {"--points", "64", "--tracks", "4", "--track-spacing", "0.5"});
  struct Case {
    const char* width;
    const char* firstColumns;  // after t_s
  };
  for (const Case& c : {Case{"1.5", "front1_z_m,front1_dzdt_m_per_s,front4_z_m"},
                        Case{"0.5", "front2_z_m,front2_dzdt_m_per_s,front3_z_m"}}) {
    const ToolRun run =
        runTool({"excite", road, "--speed", "10", "--track-width", c.width, "--track-spacing", "0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lines(run.out)[0], std::string("t_s,") + c.firstColumns + ",front" +
                                     (std::string(c.width) == "1.5" ? "4" : "3") + "_dzdt_m_per_s");
  }
  const ToolRun between = runTool({"excite", road, "--speed", "10", "--track-width", "1", "--track-spacing", "0.5"});
  EXPECT_EQ(between.exitCode, 2);
  EXPECT_NE(between.err.find("stands on no track"), std::string::npos) << between.err;
  EXPECT_NE(between.err.find("v = -0.75, -0.25, 0.25, 0.75 m"), std::string::npos) << between.err;
}

TEST_F(ExciteCommand, DrivesOverTheLeadInFirst) {
  const std::string road = generate("road.csv", {"--points", "100", "--lead-in", "10", "--no-periodic"});
  const ToolRun run = runTool({"excite", road, "--speed", "10", "--rate", "100"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("not-a-knot"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("reach the road's first point, x = 0 m, at t = 1 s"), std::string::npos) << run.err;
  const auto rows = lines(testing::withoutComments(run.out));
  ASSERT_EQ(rows.size(), 1u + 100u + 99u + 1u);  // 10 m of lead-in and 9.9 m of road, both ends included
  // At rest at 0: the spline through the flat heights feels the road
  // beyond them only some 1e-30 of its size, far below a double's
  // resolution of the road's heights.
  std::istringstream first(rows[1]);
  for (std::string cell; std::getline(first, cell, ',');) EXPECT_LT(std::fabs(std::stod(cell)), 1e-25) << rows[1];
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;  // after "excite FILE", FILE being a csv road of 2 tracks
  const char* message;
};

class ExciteRefuses : public ExciteCommand, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ExciteRefuses, WithExitCode2AndNoOutput) {
  const std::string road = generate("road.csv", {"--points", "64", "--tracks", "2", "--lead-in", "1"});
  std::vector<std::string> args = {"excite", road};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  args.insert(args.end(), {"-o", path("e.csv")});
  const ToolRun run = runTool(args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(path("e.csv")));
}

const Refusal refusals[] = {
    {"NoSpeed", {}, "--speed"},
    {"ZeroSpeed", {"--speed", "0"}, "speed must be a positive"},
    {"NegativeRate", {"--speed", "10", "--rate", "-5"}, "rate must be a positive"},
    {"NegativeWheelbase", {"--speed", "10", "--wheelbase", "-1"}, "wheelbase must be zero or a positive"},
    {"BlockOfACsv", {"--speed", "10", "--block", "2"}, "--block chooses among the blocks of a results file"},
    {"NoSuchRealization", {"--speed", "10", "--realization", "2"}, "there is no realization 2"},
    {"PeriodicWithALeadIn", {"--speed", "10", "--periodic"}, "has a lead-in, so the profile does not repeat"},
    {"BlendWithoutLeadIn", {"--speed", "10", "--blend", "1"}, "--blend needs --lead-in"},
    {"BlendLongerThanLeadIn", {"--speed", "10", "--lead-in", "2", "--blend", "3"}, "no longer than the lead-in"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExciteRefuses, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExciteCommand, ReadsTheBlocksOfAResultsFile) {
  const std::string road = generate("road.wyn", {"--points", "128", "--tracks", "2", "--format", "wyn"});
  const ToolRun run = runTool({"excite", road, "--speed", "8", "--block", "1,2", "--wheelbase", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("the spline table the program computed"), std::string::npos) << run.err;
  const auto rows = lines(testing::withoutComments(run.out));
  ASSERT_EQ(rows.size(), 1u + 256u);  // 12.8 m at 8 m/s and 4 V / 0.2 m = 160 Hz
  EXPECT_EQ(rows[0].substr(0, 40), "t_s,front1_z_m,front1_dzdt_m_per_s,rear1");
  const ToolRun missing = runTool({"excite", road, "--speed", "8", "--block", "3"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("holds 2 blocks; there is no block 3"), std::string::npos) << missing.err;
  const ToolRun periodic = runTool({"excite", road, "--speed", "8", "--periodic"});
  EXPECT_EQ(periodic.exitCode, 2);
  EXPECT_NE(periodic.err.find("--periodic applies to files of heights alone"), std::string::npos) << periodic.err;
}

TEST_F(ExciteCommand, GenerateRefusesALeadInOrARoadNotPeriodicInTheWynLayout) {
  for (const char* option : {"--lead-in", "--no-periodic"}) {
    std::vector<std::string> args = {"generate", "--class", "6", "--format", "wyn", option};
    if (std::string(option) == "--lead-in") args.push_back("5");
    args.insert(args.end(), {"-o", path("road.wyn")});
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 2) << option;
    EXPECT_NE(run.err.find("wyn layout"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(path("road.wyn"))) << option;
  }
}

}  // namespace
}  // namespace niwelak::internal
