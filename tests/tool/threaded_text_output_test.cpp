// The long texts of excite, psd, export and filter are formatted in pieces
// on --jobs threads and written in order: the bytes must be those of one
// thread whatever the number, and every row must be there once, in its
// place, with its value.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "library/analysis/welch_psd.h"
#include "run_tool.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runTool;
using testing::ToolRun;

// The output without the lines that record the command, which name --jobs
// and the output file (a CSV's "# command:", a continued OpenCRG comment).
std::string withoutCommandLine(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# command:", 0) == 0 || line.find("--jobs") != std::string::npos) continue;
    out += line + "\n";
  }
  return out;
}

// The rows of a CSV after its header, comments left out, as numbers.
std::vector<std::vector<double>> rowsOf(const std::string& csv) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<double> row;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::strtod(cell.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

// The most memory the tool held while it ran `args` [KiB]: its peak
// resident set, counted by the kernel for that one child; -1 when it did
// not end with exit code 0.
long peakKiB(const std::vector<std::string>& args) {
  std::vector<std::string> all = {NIWELAK_TOOL_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (child < 0) return -1;
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

class ThreadedTextOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-threaded-text-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  // A CSV of heights x_m,z_m at a step of 0.1 m, written to 17 digits so
  // that the tool reads these very doubles.
  std::string heightsCsv(const std::string& name, const std::vector<double>& z) const {
    std::string text = "x_m,z_m\n";
    char row[80];
    for (std::size_t i = 0; i < z.size(); ++i) {
      std::snprintf(row, sizeof row, "%.17g,%.17g\n", 0.1 * static_cast<double>(i), z[i]);
      text += row;
    }
    testing::writeFile(path(name), text);
    return path(name);
  }

  std::string directory_;
};

// Each output spans many pieces (about half a megabyte of text each): a
// road of 2 x 16384 points gives some 30 MB of excitation, 8 MB of CSV,
// 4095 Welch lines of 400 characters and 13000 rows of IRI.  One thread and several must write
// the same bytes.  The runs name the same output file and numbers of jobs
// of one digit, so that the recorded command lines wrap alike in an
// OpenCRG header.
TEST_F(ThreadedTextOutput, SameBytesOnOneThreadAndOnMany) {
  const ToolRun made = runTool({"generate", "--class", "5", "--seed", "41", "--points", "16384", "--tracks", "2",
                                "--jobs", "1", "-o", path("road.csv")});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string road = path("road.csv");
  struct Case {
    const char* name;
    std::vector<std::string> args;  // before --jobs N -o FILE
  };
  const Case cases[] = {
      {"excite front and rear", {"excite", road, "--speed", "20", "--wheelbase", "2.7"}},
      {"excite at a rate of its own", {"excite", road, "--speed", "13", "--rate", "777", "--lead-in", "5"}},
      {"psd welch", {"psd", road, "--method", "welch", "--window-length", "819.2"}},
      {"psd bands", {"psd", road}},
      {"export csv", {"export", road}},
      {"export crg", {"export", road, "--format", "crg"}},
      {"filter csv", {"filter", road, "--band", "1,50"}},
      {"iri by segments, with pairs", {"iri", road, "--segment", "0.5", "--pair", "outer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string single;
    for (const char* jobs : {"1", "4", "9"}) {
      std::vector<std::string> args = c.args;
      const std::string out = path("out");
      args.insert(args.end(), {"--jobs", jobs, "-o", out});
      const ToolRun run = runTool(args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const std::string text = withoutCommandLine(readFile(out));
      ASSERT_GT(text.size(), 1000u);
      if (single.empty()) {
        single = text;
      } else {
        EXPECT_TRUE(text == single) << "--jobs " << jobs << " wrote " << text.size() << " bytes, one thread "
                                    << single.size();
      }
    }
  }
}

// A not-a-knot spline through the heights of a cubic is that cubic, so
// the wheel's height and velocity at every sample are known in closed
// form: z(x) and V z'(x) at x = k V / rate.  Rows out of order, missing
// or doubled at the seams of the pieces would show.
TEST_F(ThreadedTextOutput, ExciteRowsAreTheCubicTheWheelsDriveOver) {
  const auto z = [](double x) { return 1e-3 * (0.5 + 2e-2 * x - 3e-4 * x * x + 1e-6 * x * x * x); };
  const auto dz = [](double x) { return 1e-3 * (2e-2 - 6e-4 * x + 3e-6 * x * x); };
  const std::size_t points = 4000;  // 399.9 m
  std::vector<double> heights(points);
  for (std::size_t i = 0; i < points; ++i) heights[i] = z(0.1 * static_cast<double>(i));
  const std::string road = heightsCsv("cubic.csv", heights);
  const double speed = 10.0, rate = 410.0;
  const ToolRun run = runTool({"excite", road, "--speed", "10", "--rate", "410", "--jobs", "7", "-o", path("e.csv")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("not-a-knot"), std::string::npos) << run.err;
  const auto rows = rowsOf(readFile(path("e.csv")));
  // Samples from x = 0 to the last point, 399.9 m, included: floor(399.9 * 41) + 1.
  ASSERT_EQ(rows.size(), 16396u);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 3u) << "row " << k;
    const double x = static_cast<double>(k) * speed / rate;
    ASSERT_EQ(rows[k][0], static_cast<double>(k) / rate) << "row " << k;
    ASSERT_NEAR(rows[k][1], z(x), 1e-14) << "row " << k;
    ASSERT_NEAR(rows[k][2], speed * dz(x), 1e-13) << "row " << k;
  }
}

// Welch's table as the estimate holds it: each line's row once, in order,
// its figures to the 9 digits they are printed with; the class columns
// NaN for a road that records no spectrum.
TEST_F(ThreadedTextOutput, WelchRowsAreTheEstimateLineByLine) {
  std::mt19937_64 random(5);
  std::normal_distribution<double> normal(0.0, 1e-3);
  std::vector<double> heights(20000);
  double level = 0.0;
  for (double& h : heights) h = level += normal(random);  // a random walk: power falling with frequency
  const std::string road = heightsCsv("walk.csv", heights);
  const ToolRun run = runTool({"psd", road, "--method", "welch", "--window-length", "819.2", "--jobs", "5", "-o",
                               path("w.csv")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string why;
  const auto estimate = welchPsd(heights, 0.1, WelchOptions{8192, 0.95}, why);
  ASSERT_TRUE(estimate) << why;
  const auto rows = rowsOf(readFile(path("w.csv")));
  ASSERT_EQ(estimate->rows.size(), 4095u);  // lines 1 .. L/2 - 1
  ASSERT_EQ(rows.size(), estimate->rows.size());
  const double twoPi = 2.0 * 3.14159265358979323846;
  const auto near = [](double printed, double value) { return std::fabs(printed - value) <= 1e-8 * std::fabs(value); };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PsdRow& e = estimate->rows[i];
    const std::vector<double>& r = rows[i];
    ASSERT_EQ(r.size(), 32u) << "row " << i;
    EXPECT_TRUE(near(r[0], e.omega / twoPi)) << "row " << i << ": n " << r[0];
    EXPECT_TRUE(near(r[3], twoPi * e.G)) << "row " << i << ": Gd " << r[3];
    EXPECT_TRUE(near(r[6], e.omega)) << "row " << i << ": omega " << r[6];
    EXPECT_TRUE(near(r[9], e.G) && near(r[10], e.Glow) && near(r[11], e.Ghigh)) << "row " << i;
    EXPECT_TRUE(near(r[12], e.variance)) << "row " << i;
    EXPECT_TRUE(std::isnan(r[16]) && std::isnan(r[17])) << "row " << i;
    if (::testing::Test::HasFailure()) break;
  }
}

// The text is never whole in memory, nor is the spline's table: excite
// keeps two numbers a point of a track (its height and curvature) and psd
// the lines of its estimate, so that neither holds much more than the
// road's heights at its peak, reading the file included (which takes some
// twice them for a moment).  A table of the spline's four coefficients, or
// the CSV text built whole, would show here as three to eight times the
// heights.
TEST_F(ThreadedTextOutput, PeakMemoryStaysNearTheHeights) {
#ifdef NIWELAK_UNDER_ASAN
  GTEST_SKIP() << "a sanitized build's shadow memory and quarantine are no measure of the tool's own";
#endif
  const std::uint64_t points = std::uint64_t{1} << 21;
  const ToolRun made = runTool({"generate", "--class", "5", "--seed", "3", "--points", std::to_string(points),
                                "--tracks", "2", "--format", "npy", "-o", path("road.npy")});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const long heightsKiB = static_cast<long>(2 * points * sizeof(double) / 1024);  // 32 MiB
  // Room for the program and its libraries, and for a few pieces in hand.
  const long bound = heightsKiB * 5 / 2 + 24 * 1024;
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      // One sample a metre: the spline is the road's whole length, the text small.
      {"excite", {"excite", path("road.npy"), "--speed", "20", "--rate", "20", "--wheelbase", "3"}},
      {"psd welch", {"psd", path("road.npy"), "--method", "welch"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--jobs", "2", "-o", "/dev/null"});
    const long peak = peakKiB(args);
    ASSERT_GT(peak, 0) << c.name << " did not run";
    EXPECT_LE(peak, bound) << c.name << ": a peak of " << peak << " KiB for " << heightsKiB << " KiB of heights";
  }
}

}  // namespace
}  // namespace niwelak::internal
