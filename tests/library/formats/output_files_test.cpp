// The csv writer reads back, and a file appears under its name only when
// complete.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/library/generate/collected_roads.h"
#include "library/formats/output_file.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_generator.h"

namespace niwelak::generate {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, named from the process id and the test's name, so
// that tests running at the same time do not count or overwrite each other's files.
class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("niwelak_out_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory of the same name may remain from a run that ended early, and its files would
    // upset the counts of entries().
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The lines of a CSV but its comment lines, which hold its provenance.
  std::vector<std::string> lines(const fs::path& path) const {
    // A file that cannot be opened gives no lines rather than a failure, so the tests check the
    // count before they index.
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      // Only a # in the first column drops a line; one further along stays part of the data.
      if (line.rfind('#', 0) != 0) out.push_back(line);
    }
    return out;
  }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  // The seed is fixed, so generating again from the same options gives the road a file can be
  // compared with.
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

// An empty field after a last comma is not returned: "a,b," gives two fields, and an empty line
// gives none.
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
      // Heights must read back to the very same double, so they are compared without a tolerance,
      // unlike the abscissae above.
      EXPECT_EQ(std::stod(fields[static_cast<std::size_t>(t) + 1]), expected.tracks[0][t][n]);
    }
  }
  // The header is text[0], so text[4] is the row n = 3. There 3 * 0.1 is 0.30000000000000004 as a
  // double, and the file must show 0.3.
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
  // With 64 rows each after the header, realization 1 fills rows 1 to 64, realization 2 begins at
  // 65 and realization 3 ends at 192.
  EXPECT_EQ(split(text[65])[0], "2");
  EXPECT_EQ(split(text[192])[0], "3");
}

TEST_F(OutputFiles, RefusedOptionsLeaveAnExistingFileAlone) {
  const auto path = dir_ / "road.csv";
  // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
  // the generator runs.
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
    // The inner block ends the file's life without a commit, so its destructor has to remove the
    // temporary file.
    OutputFile file(path);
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
  OutputFile file(path);
  ASSERT_NE(file.stream(), nullptr);
  std::fputs("new\n", file.stream());
  // An empty string means success. The object is still alive when the entries are counted below,
  // so it is the commit, not the destructor, that took the temporary away.
  EXPECT_EQ(file.commit(), "");
  EXPECT_EQ(lines(path), std::vector<std::string>{"new"});
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFiles, AMissingDirectoryIsAnErrorNotACrash) {
  const GenerateOutcome outcome =
      generateRoads(road(2), OutputFormat::Csv, (dir_ / "no" / "such" / "road.csv").string());
  EXPECT_EQ(outcome.status, GenerateOutcome::Status::Failed);
  EXPECT_NE(outcome.message.find("road.csv"), std::string::npos) << outcome.message;
  // The missing parent directories are not created on the way to the error.
  EXPECT_EQ(entries(), 0u);
}

}  // namespace
}  // namespace niwelak::generate
