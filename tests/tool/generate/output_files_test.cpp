// The csv and crg writers read back, and a file appears under its name only
// when complete.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "collected_roads.h"
#include "tool/generate/atomic_output_file.h"
#include "tool/generate/crg_road_writer.h"
#include "tool/generate/road_class_selection.h"
#include "tool/generate/road_generator.h"

namespace niwelak::generate {
namespace {

namespace fs = std::filesystem;

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("niwelak_out_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> lines(const fs::path& path) const {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  static GenerateOptions road(int tracks, std::uint64_t realizations = 1) {
    GenerateOptions o;
    o.roadClass = *catalogueClass(17);
    o.points = 64;
    o.tracks = tracks;
    o.realizations = realizations;
    o.seed = 7;
    return o;
  }

  fs::path dir_;
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  return fields;
}

TEST_F(OutputFiles, CsvHoldsXAndEveryTrackExactly) {
  const GenerateOptions o = road(3);
  const auto path = dir_ / "road.csv";
  ASSERT_EQ(generateRoads(o, OutputFormat::Csv, path).status, GenerateOutcome::Status::Done);
  const auto expected = testing::generateAll(o);
  const auto text = lines(path);
  ASSERT_EQ(text.size(), 1u + 64u);
  EXPECT_EQ(text[0], "x_m,track1_m,track2_m,track3_m");
  for (std::size_t n = 0; n < 64; ++n) {
    const auto fields = split(text[n + 1]);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_NEAR(std::stod(fields[0]), 0.1 * static_cast<double>(n), 1e-12);
    for (int t = 0; t < 3; ++t) {
      EXPECT_EQ(std::stod(fields[static_cast<std::size_t>(t) + 1]), expected.tracks[0][t][n]);
    }
  }
  EXPECT_EQ(text[4].substr(0, 4), "0.3,");
}

TEST_F(OutputFiles, CsvNumbersSeveralRealizations) {
  const auto path = dir_ / "road.csv";
  ASSERT_EQ(generateRoads(road(2, 3), OutputFormat::Csv, path).status, GenerateOutcome::Status::Done);
  const auto text = lines(path);
  ASSERT_EQ(text.size(), 1u + 3u * 64u);
  EXPECT_EQ(text[0], "realization,x_m,track1_m,track2_m");
  EXPECT_EQ(split(text[1])[0], "1");
  EXPECT_EQ(split(text[1])[1], "0");
  EXPECT_EQ(split(text[65])[0], "2");
  EXPECT_EQ(split(text[192])[0], "3");
}

// Ten tracks take two data records per cross section: eight fields, then
// two and blanks.
TEST_F(OutputFiles, CrgFollowsTheRecordLayout) {
  GenerateOptions o = road(10);
  o.trackSpacing = 0.25;
  const auto path = dir_ / "road.crg";
  ASSERT_EQ(generateRoads(o, OutputFormat::Crg, path).status, GenerateOutcome::Status::Done);
  const auto expected = testing::generateAll(o);
  const auto text = lines(path);

  std::size_t separator = 0;
  auto isSeparator = [](const std::string& line) {
    return line.size() > 1 && line.find_first_not_of('$') == std::string::npos;
  };
  while (separator < text.size() && !isSeparator(text[separator])) ++separator;
  ASSERT_LT(separator, text.size()) << "no line of $ ends the header";
  std::vector<std::string> definitions;
  bool blocks[4] = {false, false, false, false};
  for (std::size_t i = 0; i < separator; ++i) {
    EXPECT_LE(text[i].size(), 72u) << text[i];
    if (text[i] == "$CT") blocks[0] = true;
    if (text[i] == "$ROAD_CRG") blocks[1] = true;
    if (text[i] == "$KD_Definition") blocks[2] = true;
    if (text[i] == "#:LRFI") blocks[3] = true;
    if (text[i].rfind("D:", 0) == 0) definitions.push_back(text[i]);
  }
  for (const bool present : blocks) EXPECT_TRUE(present);
  ASSERT_EQ(definitions.size(), 10u);
  EXPECT_EQ(definitions[9], "D:long section 10,m");

  auto key = [&](const std::string& name) {
    for (std::size_t i = 0; i < separator; ++i) {
      if (text[i].rfind(name, 0) == 0) return std::stod(text[i].substr(text[i].find('=') + 1));
    }
    ADD_FAILURE() << "no " << name;
    return std::nan("");
  };
  EXPECT_DOUBLE_EQ(key("REFERENCE_LINE_INCREMENT"), 0.1);
  EXPECT_DOUBLE_EQ(key("LONG_SECTION_V_RIGHT"), -1.125);
  EXPECT_DOUBLE_EQ(key("LONG_SECTION_V_LEFT"), 1.125);

  ASSERT_EQ(text.size(), separator + 1 + 64u * 2u);
  for (std::size_t n = 0; n < 64; ++n) {
    const std::string& first = text[separator + 1 + 2 * n];
    const std::string& second = text[separator + 2 + 2 * n];
    ASSERT_EQ(first.size(), 80u);
    ASSERT_EQ(second.size(), 80u);
    EXPECT_EQ(second.find_first_not_of(' ', 20), std::string::npos);
    for (int t = 0; t < 10; ++t) {
      const std::string& record = t < 8 ? first : second;
      const double value = std::stod(record.substr(static_cast<std::size_t>(t % 8) * 10, 10));
      // At least seven decimals of a metre in ten characters.
      EXPECT_NEAR(value, expected.tracks[0][t][n], 5e-8) << "point " << n << " track " << t;
    }
  }
}

TEST(CrgReal, FillsTenCharactersWithAsManyDecimalsAsFit) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0, "0.00000000"},         {0.0123456789, "0.01234568"}, {-0.0123456789, "-0.0123457"},
               {1.5, "1.50000000"},         {-123.25, "-123.25000"},      {1234567890.0, "1234567890"},
               {-12345678901.0, "-1.235E+10"}};
  for (const auto& c : cases) {
    EXPECT_EQ(crgReal(c.value), c.text);
  }
}

TEST_F(OutputFiles, CrgRefusesWhatTheFormatCannotHold) {
  const struct {
    const char* name;
    GenerateOptions options;
  } cases[] = {
      {"one track", road(1)},
      {"two realizations", road(2, 2)},
      {"tracks in one place", [] { auto o = road(2); o.trackSpacing = 0.0; return o; }()},
  };
  for (const auto& c : cases) {
    const GenerateOutcome outcome = generateRoads(c.options, OutputFormat::Crg, dir_ / "road.crg");
    EXPECT_EQ(outcome.status, GenerateOutcome::Status::InvalidOptions) << c.name;
    EXPECT_FALSE(outcome.message.empty()) << c.name;
  }
  EXPECT_EQ(entries(), 0u);
}

TEST_F(OutputFiles, RefusedOptionsLeaveAnExistingFileAlone) {
  const auto path = dir_ / "road.csv";
  std::ofstream(path) << "keep me\n";
  GenerateOptions o = road(2);
  o.step = -1.0;
  EXPECT_EQ(generateRoads(o, OutputFormat::Csv, path).status, GenerateOutcome::Status::InvalidOptions);
  EXPECT_EQ(lines(path), std::vector<std::string>{"keep me"});
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFiles, UnfinishedOutputLeavesNothingBehind) {
  const auto path = dir_ / "road.csv";
  std::ofstream(path) << "keep me\n";
  {
    AtomicOutputFile file(path);
    ASSERT_NE(file.stream(), nullptr) << file.error();
    std::fputs("half a road\n", file.stream());
    EXPECT_EQ(entries(), 2u);  // the temporary file beside the target
  }
  EXPECT_EQ(lines(path), std::vector<std::string>{"keep me"});
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFiles, CommitReplacesTheTargetAndRemovesTheTemporary) {
  const auto path = dir_ / "road.csv";
  std::ofstream(path) << "old\n";
  AtomicOutputFile file(path);
  ASSERT_NE(file.stream(), nullptr);
  std::fputs("new\n", file.stream());
  EXPECT_EQ(file.commit(), "");
  EXPECT_EQ(lines(path), std::vector<std::string>{"new"});
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFiles, AMissingDirectoryIsAnErrorNotACrash) {
  const GenerateOutcome outcome = generateRoads(road(2), OutputFormat::Csv, dir_ / "no" / "such" / "road.csv");
  EXPECT_EQ(outcome.status, GenerateOutcome::Status::Failed);
  EXPECT_NE(outcome.message.find("road.csv"), std::string::npos) << outcome.message;
  EXPECT_EQ(entries(), 0u);
}

}  // namespace
}  // namespace niwelak::generate
