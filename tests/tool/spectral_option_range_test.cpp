// `generate` and `classes` over the whole range of their spectral options:
// every value, however extreme, gives a result or a refusal.  A run that
// does not end is caught by the test's timeout; what is asserted is the
// outcome: a refusal names its reason, exit 2 and no file; a result exits 0
// with every height a finite number.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runTool;
using testing::ToolRun;

struct Case {
  std::vector<std::string> options;
  std::string refusal;  // empty: a result
};

std::string shown(const std::vector<std::string>& options) {
  std::string s;
  for (const std::string& o : options) s += o + " ";
  return s;
}

// Every height of the CSV a finite number, and at least one not zero: a
// road, not a flat line that a spectrum underflowing to nothing would give.
void expectFiniteRoad(const std::string& csv, const std::string& what) {
  std::istringstream in(csv);
  std::size_t rows = 0, nonZero = 0;
  bool header = true;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, ',');  // x
    while (std::getline(fields, field, ',')) {
      char* end = nullptr;
      const double h = std::strtod(field.c_str(), &end);
      ASSERT_TRUE(std::isfinite(h) && *end == '\0') << what << ": height '" << field << "'";
      if (h != 0.0) ++nonZero;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 1024u) << what;
  EXPECT_GT(nonZero, 0u) << what;
}

class SpectralOptionRange : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-range-test-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(directory_); }

  void expectOutcome(const std::string& command, const std::vector<std::string>& base, const Case& c) {
    const std::string out = directory_ + "/out.csv";
    std::vector<std::string> args = {command};
    args.insert(args.end(), base.begin(), base.end());
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-o", out});
    const ToolRun run = runTool(args);
    const std::string what = command + " " + shown(c.options);
    if (c.refusal.empty()) {
      EXPECT_EQ(run.exitCode, 0) << what << run.err;
      if (command == "generate" && fs::exists(out)) expectFiniteRoad(readFile(out), what);
      if (command == "classes") {
        const std::string table = readFile(out);
        EXPECT_EQ(table.find("nan"), std::string::npos) << what << table;
        EXPECT_EQ(table.find("inf"), std::string::npos) << what << table;
      }
    } else {
      EXPECT_EQ(run.exitCode, 2) << what << run.err;
      EXPECT_NE(run.err.find(c.refusal), std::string::npos) << what << run.err;
      EXPECT_FALSE(fs::exists(out)) << what << "left a file";
    }
    fs::remove(out);
  }

  std::string directory_;
};

const std::string SIGMA_RANGE = "roads are generated with standard deviations from 1e-140 m to 1e+140 m";

// The filter of a tyre far longer than any wave of the band leaves the
// road a variance of about GWM0 SLA^(WE-1): 1e-101 m for SLA = 1e100,
// and below every double for 1e300 or 1e307 (which once took for ever:
// the quadrature's tolerance became NaN and it split to its full depth).
TEST_F(SpectralOptionRange, GenerateGivesARoadOrARefusalForEveryValue) {
  const std::vector<Case> cases = {
      // tyre
      {{"--tyre", "nan"}, "SLA must be zero or positive"},
      {{"--tyre", "inf"}, "SLA must be zero or positive"},
      {{"--tyre", "-1"}, "SLA must be zero or positive"},
      {{"--tyre", "-0"}, ""},
      {{"--tyre", "0"}, ""},
      {{"--tyre", "4.9e-324"}, ""},
      {{"--tyre", "1e-300"}, ""},
      {{"--tyre", "0.1"}, ""},
      {{"--tyre", "1e3"}, ""},
      {{"--tyre", "1e6"}, ""},
      {{"--tyre", "1e100"}, ""},
      {{"--tyre", "1e300"}, SIGMA_RANGE},
      {{"--tyre", "1e307"}, SIGMA_RANGE},
      {{"--tyre", "1.7976931348623157e308"}, SIGMA_RANGE},
      {{"--tyre", "1e3", "--step", "1e-6", "--band", "1e-6,1e-3"}, ""},
      {{"--tyre", "0.1", "--band", "1e-300,1e300"}, SIGMA_RANGE},
      // band
      {{"--band", "nan,100"}, "0 < WL < WU"},
      {{"--band", "0.1,inf"}, "0 < WL < WU"},
      {{"--band", "0,100"}, "0 < WL < WU"},
      {{"--band", "-1,100"}, "0 < WL < WU"},
      {{"--band", "10,10"}, "0 < WL < WU"},
      {{"--band", "100,0.1"}, "0 < WL < WU"},
      {{"--band", "4.9e-324,100"}, ""},
      {{"--band", "1e-300,100"}, ""},
      {{"--band", "0.1,1e300"}, SIGMA_RANGE},  // WE above 1: the longest waves' variance has no bound
      {{"--band", "1e300,1e301"}, "no spectral line"},
      // step
      {{"--step", "nan"}, "step must be a positive number"},
      {{"--step", "inf"}, "step must be a positive number"},
      {{"--step", "0"}, "step must be a positive number"},
      {{"--step", "-0.1"}, "step must be a positive number"},
      {{"--step", "4.9e-324"}, "no spectral line"},
      {{"--step", "1e-300"}, "no spectral line"},
      {{"--step", "1e300"}, "no spectral line"},
      {{"--step", "1e-300", "--band", "1e-299,1e-297"}, SIGMA_RANGE},
      {{"--step", "1e-3", "--band", "1e-3,1"}, ""},
      // coherence, and the spacing it multiplies
      {{"--coherence", "nan"}, "WKO must be zero or positive"},
      {{"--coherence", "inf"}, "WKO must be zero or positive"},
      {{"--coherence", "-1"}, "WKO must be zero or positive"},
      {{"--coherence", "0"}, ""},
      {{"--coherence", "4.9e-324"}, ""},
      {{"--coherence", "1e300"}, ""},
      {{"--coherence", "1e300", "--spacing", "1e300"}, ""},
      {{"--spacing", "inf"}, "track spacing"},
  };
  for (const Case& c : cases) expectOutcome("generate", {"--class", "6", "--points", "1024", "--seed", "1"}, c);
}

TEST_F(SpectralOptionRange, GenerateGivesARoadOrARefusalForEveryClassLevelAndWaviness) {
  const std::vector<Case> cases = {
      {{"--we", "nan", "--gwm0", "1e-5"}, "WE must be"},
      {{"--we", "inf", "--gwm0", "1e-5"}, "WE must be"},
      {{"--we", "-1", "--gwm0", "1e-5"}, "WE must be between 0 and 10"},
      {{"--we", "10.5", "--gwm0", "1e-5"}, "WE must be between 0 and 10"},
      {{"--we", "1e300", "--gwm0", "1e-5"}, "WE must be between 0 and 10"},
      {{"--we", "-1e300", "--gwm0", "1e-5"}, "WE must be between 0 and 10"},
      {{"--we", "0", "--gwm0", "1e-5"}, ""},
      {{"--we", "10", "--gwm0", "1e-5"}, ""},
      {{"--we", "10", "--gwm0", "1e-5", "--tyre", "1e6"}, ""},
      {{"--we", "1", "--gwm0", "1e-5", "--tyre", "0.1"}, ""},
      {{"--we", "2", "--gwm0", "nan"}, "GWM0 must be a positive"},
      {{"--we", "2", "--gwm0", "inf"}, "GWM0 must be a positive"},
      {{"--we", "2", "--gwm0", "0"}, "GWM0 must be a positive"},
      {{"--we", "2", "--gwm0", "4.9e-324"}, SIGMA_RANGE},
      {{"--we", "2", "--gwm0", "1e-300"}, SIGMA_RANGE},
      {{"--we", "2", "--gwm0", "1e-200"}, ""},
      {{"--we", "2", "--gwm0", "1e200"}, ""},
      {{"--we", "2", "--gwm0", "1e300"}, SIGMA_RANGE},
      {{"--we", "2", "--gwm0", "1.7976931348623157e308"}, SIGMA_RANGE},
      {{"--level", "1e300"}, SIGMA_RANGE},
      {{"--level", "1e-320"}, SIGMA_RANGE},
      {{"--level", "1e-3"}, ""},
      {{"--level", "1e-4", "--we", "10"}, ""},
  };
  for (const Case& c : cases) expectOutcome("generate", {"--points", "1024", "--seed", "1"}, c);
}

TEST_F(SpectralOptionRange, ClassesGivesATableOrARefusalForEveryValue) {
  const std::vector<Case> cases = {
      {{"--tyre", "nan"}, "SLA must be zero or positive"},
      {{"--tyre", "inf"}, "SLA must be zero or positive"},
      {{"--tyre", "-1"}, "SLA must be zero or positive"},
      {{"--tyre", "0"}, ""},
      {{"--tyre", "4.9e-324"}, ""},
      {{"--tyre", "1e-300"}, ""},
      {{"--tyre", "1e6"}, ""},
      {{"--tyre", "1e307"}, ""},  // the filtered deviation is 0 to the doubles; the unfiltered one stands
      {{"--tyre", "1.7976931348623157e308"}, ""},
      {{"--step", "nan"}, "step must be a positive number"},
      {{"--step", "0"}, "step must be a positive number"},
      {{"--step", "4.9e-324"}, ""},
      {{"--step", "1e-300", "--tyre", "0.1"}, ""},
      {{"--step", "1e300"}, "holds no wave of the band"},
      {{"--band", "nan,100"}, "0 < WL < WU"},
      {{"--band", "100,0.1"}, "0 < WL < WU"},
      {{"--band", "4.9e-324,100", "--tyre", "0.1"}, ""},
      {{"--band", "1e-300,1e300"}, "a variance beyond the doubles"},
      {{"--band", "1e-300,1e300", "--tyre", "1e307"}, "a variance beyond the doubles"},
  };
  for (const Case& c : cases) expectOutcome("classes", {"--format", "csv"}, c);
}

}  // namespace
}  // namespace niwelak::internal
