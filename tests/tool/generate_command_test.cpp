// `niwelak-tool generate` through the built tool: its options, its refusals,
// its output in each format, and `check` and `info` on what it writes,
// beside the interactive program's own results file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program/e2e/run_program.h"
#include "provenance_lines.h"
#include "run_tool.h"
#include "library/formats/results_reader.h"
#include "svg_inspection.h"
#include "tool_fixtures.h"
#include "xml_well_formed.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runTool;
using testing::ToolRun;

// A band inside what 1024 points at 0.1 m resolve (0.2 m to 102.4 m), so
// that a run of that size needs no adjustment and has nothing to report.
const std::vector<std::string> SMALL_ROAD = {"--class", "4", "--points", "1024", "--band", "0.25,100"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> fieldsOf(const std::string& row) {
  std::vector<std::string> out;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) out.push_back(field);
  return out;
}

std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// `value` as the program prints it in E15.7: 0.ddddddd, then the exponent.
std::string asE15_7(double value) {
  int exponent = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
  double mantissa = value / std::pow(10.0, exponent);
  if (std::fabs(mantissa) >= 0.99999995) {
    mantissa /= 10;
    ++exponent;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.7fE%+03d", mantissa, exponent);
  const std::string s = text;
  return std::string(15 - s.size(), ' ') + s;
}

class GenerateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-generate-test-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  // Generates into `name` and returns its bytes, failing the test when the
  // run does not succeed.
  std::string generated(const std::string& name, const std::vector<std::string>& options) {
    const ToolRun run = runTool(join(join({"generate"}, options), {"-o", path(name)}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readFile(path(name));
  }

  std::string directory_;
};

// ------------------------------------------------------------ the output

TEST_F(GenerateCommand, CsvToStandardOutputHasXThenOneColumnPerTrack) {
  const ToolRun run = runTool(join({"generate", "--tracks", "3", "--step", "0.25", "--seed", "1"}, SMALL_ROAD));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto rows = lines(testing::withoutComments(run.out));
  ASSERT_EQ(rows.size(), 1025u);
  EXPECT_EQ(rows[0], "x_m,track1_m,track2_m,track3_m");
  for (std::size_t n = 1; n < rows.size(); ++n) {
    const auto f = fieldsOf(rows[n]);
    ASSERT_EQ(f.size(), 4u) << rows[n];
    EXPECT_DOUBLE_EQ(std::stod(f[0]), 0.25 * static_cast<double>(n - 1)) << rows[n];
  }
}

struct FormatCase {
  const char* format;
  const char* opening;       // how a file of the format starts
  const char* realizations;  // a road surface file holds one
};

class EveryFormat : public GenerateCommand, public ::testing::WithParamInterface<FormatCase> {};

// The realizations are shared out among the workers, but each depends only
// on the seed and its number, and they are written in order.
TEST_P(EveryFormat, SameSeedGivesTheSameBytesWhateverTheJobs) {
  const std::vector<std::string> options =
      join({"--format", GetParam().format, "--seed", "20240501", "--realizations", GetParam().realizations, "--points",
            "256"},
           {"--class", "6", "--tyre", "0.1"});
  const std::string serial = generated("one", join(options, {"--jobs", "1"}));
  const std::string parallel = generated("eight", join(options, {"--jobs", "8"}));
  ASSERT_FALSE(serial.empty());
  EXPECT_EQ(serial.rfind(GetParam().opening, 0), 0u) << serial.substr(0, 80);
  // Only the command line, which names the jobs, differs.
  EXPECT_TRUE(testing::withoutCommandLine(serial) == testing::withoutCommandLine(parallel))
      << "the output depends on the number of jobs";
}

TEST_P(EveryFormat, DifferentSeedsGiveDifferentRoads) {
  const std::vector<std::string> options = {"--format", GetParam().format, "--class", "6", "--points", "256"};
  EXPECT_NE(generated("a", join(options, {"--seed", "1"})), generated("b", join(options, {"--seed", "2"})));
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         ::testing::Values(FormatCase{"wyn", " ", "8"}, FormatCase{"csv", "realization,x_m,", "8"},
                                           FormatCase{"crg", "$CT", "1"}),
                         [](const auto& info) { return std::string(info.param.format); });

TEST_F(GenerateCommand, WynHoldsOneBlockPerTrackAndRealization) {
  generated("road.wyn", {"--format", "wyn", "--class", "4", "--points", "256", "--tracks", "3", "--realizations",
                         "2", "--seed", "5"});
  const ResultsFile file = readResultsFileAt(path("road.wyn"));
  ASSERT_FALSE(file.error) << file.error->line << ": " << file.error->message;
  ASSERT_EQ(file.blocks.size(), 6u);
  for (const ResultsBlock& b : file.blocks) {
    EXPECT_EQ(b.NSPL.asInteger(), 256);
    EXPECT_EQ(b.NY.asInteger(), 3);
  }
}

// Spacing 0 puts every track on the same line, where the coherence is 1.
TEST_F(GenerateCommand, TrackSpacingZeroGivesIdenticalTracks) {
  for (const char* spacing : {"0", "0.7"}) {
    const ToolRun run = runTool(join({"generate", "--tracks", "3", "--track-spacing", spacing, "--seed", "9"}, SMALL_ROAD));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = lines(testing::withoutComments(run.out));
    ASSERT_EQ(rows.size(), 1025u);
    std::size_t identical = 0;
    for (std::size_t n = 1; n < rows.size(); ++n) {
      const auto f = fieldsOf(rows[n]);
      ASSERT_EQ(f.size(), 4u);
      identical += f[1] == f[2] && f[2] == f[3];
    }
    if (std::string(spacing) == "0") {
      EXPECT_EQ(identical, 1024u);
    } else {
      EXPECT_EQ(identical, 0u);
    }
  }
}

// The transform takes even lengths with no prime factor above 7: 1001 and
// 1006 (2 x 503) go up to 1008 = 2^4 3^2 7; 50 m at 0.1 m is 501 points, up
// to 504 = 2^3 3^2 7; 1000 = 2^3 5^3 stays.
TEST_F(GenerateCommand, LengthIsRoundedUpToAFastTransformLengthAndSaidSo) {
  const struct {
    std::vector<std::string> options;
    std::size_t points;
    const char* note;  // empty: no note
  } cases[] = {
      {{"--points", "1001"}, 1008, "rounded up from 1001 to 1008"},
      {{"--points", "1006"}, 1008, "rounded up from 1006 to 1008"},
      {{"--length", "50"}, 504, "rounded up from 501 to 504"},
      {{"--points", "1000"}, 1000, ""},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTool(join({"generate", "--class", "4", "--band", "0.25,50", "--seed", "3"}, c.options));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lines(testing::withoutComments(run.out)).size(), c.points + 1) << c.options[1];
    if (*c.note) {
      EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err.find("rounded"), std::string::npos) << run.err;
    }
  }
}

// Without a seed one is drawn and told, and giving it back repeats the run.
TEST_F(GenerateCommand, DrawnSeedIsPrintedAndRepeatsTheRun) {
  const ToolRun first = runTool(join({"generate"}, SMALL_ROAD));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string marker = "give --seed ";
  const std::size_t at = first.err.find(marker);
  ASSERT_NE(at, std::string::npos) << first.err;
  const std::string seed = first.err.substr(at + marker.size(), first.err.find(' ', at + marker.size()) - at - marker.size());
  const ToolRun again = runTool(join({"generate", "--seed", seed}, SMALL_ROAD));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // The same road; the provenance says the seed was drawn the first time.
  EXPECT_EQ(testing::withoutComments(again.out), testing::withoutComments(first.out));
  EXPECT_EQ(testing::commentFact(first.out, "seed"), seed);
  EXPECT_EQ(testing::commentFact(first.out, "seed_source"), "drawn");
  EXPECT_EQ(testing::commentFact(again.out, "seed_source"), "given");
  // A given seed is not repeated back.
  EXPECT_EQ(again.err.find("seed"), std::string::npos) << again.err;
}

// Standard error here is a file: no bar, no percentages, nothing at all
// when no option needed adjusting.
TEST_F(GenerateCommand, ProgressIsSilentWhenStandardErrorIsNotATerminal) {
  const ToolRun run =
      runTool(join({"generate", "--seed", "4", "--realizations", "20", "--format", "wyn", "-o", path("r.wyn")},
                   SMALL_ROAD));
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
}

// ------------------------------------------------------------- refusals

TEST_F(GenerateCommand, ImpossibleOptionsExitWithTwoAndLeaveNoFile) {
  const struct {
    std::vector<std::string> options;
    const char* message;  // part of what standard error must say
  } cases[] = {
      {{"--class", "4", "--step", "-0.1"}, "step must be a positive"},
      {{"--class", "4", "--step", "0"}, "step must be a positive"},
      {{"--class", "4", "--points", "1"}, "at least 2 points"},
      {{"--class", "4", "--points", "-5"}, "whole number"},
      {{"--class", "4", "--points", "100", "--length", "10"}, "either the number of points or the length"},
      {{"--class", "4", "--tracks", "0"}, "number of tracks"},
      {{"--class", "4", "--track-spacing", "-1"}, "track spacing"},
      {{"--class", "4", "--band", "100,0.1"}, "0 < WL < WU"},
      {{"--class", "4", "--band", "0.1"}, "--band takes two wavelengths"},
      {{"--class", "4", "--tyre", "-0.1"}, "SLA"},
      {{"--class", "4", "--coherence", "-0.2"}, "WKO"},
      {{"--class", "4", "--realizations", "0"}, "at least one realization"},
      {{"--class", "4", "--seed", "-1"}, "whole number"},
      {{"--class", "4", "--seed", "18446744073709551616"}, "whole number"},
      {{"--class", "4", "--format", "xls"}, "xls"},
      {{"--class", "4", "--double"}, "--double applies to --format crg"},
      {{"--class", "20"}, "no road class code 20"},
      {{"--class", "30"}, "no road class code 30"},
      {{"--iso8608", "J"}, "A to H"},
      {{"--we", "2"}, "--we needs a level as well"},
      {{"--gwm0", "1e-5"}, "--gwm0 needs --we"},
      {{"--class", "4", "--we", "2", "--gwm0", "1e-5"}, "--class names the road class with its own WE and level"},
      {{"--iso8608", "C", "--level", "1e-4"}, "--iso8608 names the road class with its own WE and level"},
      {{"--class", "4", "--iso8608", "C"}, "--class and --iso8608 both name the road class"},
      {{"--level", "1e-4", "--gwm0", "1e-5", "--we", "2"}, "--gwm0 and --level both give the level"},
      {{"--level", "0"}, "--level must be a positive number"},
      {{"--we", "2", "--gwm0", "-1e-5"}, "GWM0 must be a positive"},
      {{}, "name the road class"},
      // A band no line of the road reaches: waves of 0.1 m to 0.15 m on a
      // grid of 0.1 m resolves nothing shorter than 0.2 m.
      {{"--class", "4", "--band", "0.1,0.15"}, "no spectral line"},
      {{"--class", "4", "--format", "wyn", "--points", "2", "--band", "0.1,0.3"}, "at least 4 points"},
      // 2^30 points x 10000 tracks would need 80 TB.
      {{"--class", "4", "--points", "1073741824", "--tracks", "10000"}, "of memory available"},
  };
  for (const auto& c : cases) {
    const std::string out = path("refused.csv");
    const ToolRun run = runTool(join(join({"generate"}, c.options), {"-o", out}));
    std::string shown;
    for (const std::string& o : c.options) shown += o + " ";
    EXPECT_EQ(run.exitCode, 2) << shown << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << run.err;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_TRUE(fs::is_empty(directory_)) << shown << "left a file behind";
  }
}

TEST_F(GenerateCommand, UnwritableOutputExitsWithTwoAndLeavesNothing) {
  const ToolRun run = runTool(join({"generate", "--seed", "1", "-o", path("missing/road.csv")}, SMALL_ROAD));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("missing/road.csv"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(directory_));
}

// --------------------------------------------------------- check and info

// Every block of a generated file has random amplitudes, mixed across
// tracks, and must be compared band by band.
TEST_F(GenerateCommand, CheckOfGeneratedWynAppliesTheBandAveragedComparison) {
  generated("road.wyn", {"--format", "wyn", "--class", "6", "--points", "1024", "--tracks", "3", "--realizations",
                         "2", "--tyre", "0.1", "--seed", "77"});
  const ToolRun run = runTool({"check", path("road.wyn")});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(count(run.out, "spectrum comparison: band-averaged"), 6u) << run.out;
  EXPECT_EQ(count(run.out, "spectrum: periodogram = road PSD, band-averaged"), 6u);
  EXPECT_EQ(run.out.find("line by line"), std::string::npos);
  EXPECT_EQ(run.out.find("FAILS"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("NOT RUN"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("every block checks out"), std::string::npos);
}

// Roads longer than the program's limits (ND no longer fits its field) and
// of lengths that are not powers of two are checked as well.
TEST_F(GenerateCommand, CheckCoversLongAndOddLengthRoads) {
  for (const char* points : {"1000", "262144"}) {
    generated("road.wyn", {"--format", "wyn", "--class", "33", "--points", points, "--tracks", "1", "--seed", "8"});
    const ToolRun run = runTool({"check", path("road.wyn")});
    EXPECT_EQ(run.exitCode, 0) << points << run.out;
    EXPECT_NE(run.out.find("spectrum comparison: band-averaged"), std::string::npos) << points;
  }
}

// The printed level made four times the one the road was drawn from: no
// sampling explains a band mean of 1/4.
TEST_F(GenerateCommand, CheckOfGeneratedWynFailsWhenTheLevelIsWrong) {
  const std::string text = generated("road.wyn", {"--format", "wyn", "--we", "2", "--gwm0", "0.00002", "--points",
                                                  "1024", "--tracks", "1", "--seed", "12"});
  const std::string printed = "GWM0 =   0.0000200000";
  const std::size_t at = text.find(printed);
  ASSERT_NE(at, std::string::npos);
  std::string damaged = text;
  damaged.replace(at, printed.size(), "GWM0 =   0.0000800000");
  testing::writeFile(path("damaged.wyn"), damaged);

  const ToolRun intact = runTool({"check", path("road.wyn")});
  EXPECT_EQ(intact.exitCode, 0) << intact.out;
  const ToolRun run = runTool({"check", path("damaged.wyn")});
  EXPECT_EQ(run.exitCode, 1) << run.out;
  const std::size_t row = run.out.find("spectrum: periodogram = road PSD, band-averaged");
  ASSERT_NE(row, std::string::npos) << run.out;
  const std::string line = run.out.substr(row, run.out.find('\n', row) - row);
  EXPECT_NE(line.find("FAILS"), std::string::npos) << line;
}

// ISO 8608 class C stands at the geometric mean of its limits, a factor 2
// from either: the level fitted to any one realization of 2048 points lies
// well within that.
TEST_F(GenerateCommand, InfoReadsGeneratedWyn) {
  generated("road.wyn", {"--format", "wyn", "--iso8608", "C", "--points", "2048", "--tracks", "2", "--seed", "31"});
  const ToolRun run = runTool({"info", path("road.wyn")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(": 2 blocks"), std::string::npos) << run.out;
  EXPECT_EQ(count(run.out, "NX = 2048, NY = 2, DEX = 0.1 m, DEY = 0.7 m"), 2u) << run.out;
  EXPECT_EQ(count(run.out, "ISO 8608     class C"), 2u) << run.out;
}

// `check` shows the level `info` shows, from the same estimate, for every
// block: here tracks of random amplitudes through the tyre filter.
TEST_F(GenerateCommand, CheckAndInfoAgreeOnTheLevel) {
  generated("road.wyn", {"--format", "wyn", "--class", "6", "--points", "4096", "--tracks", "2", "--tyre", "0.1",
                         "--seed", "5"});
  const ToolRun info = runTool({"info", path("road.wyn")}), check = runTool({"check", path("road.wyn")});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  ASSERT_EQ(check.exitCode, 0) << check.out;
  const std::vector<std::string> levels = testing::isoParagraphs(info.out);
  ASSERT_EQ(levels.size(), 2u) << info.out;
  EXPECT_EQ(testing::isoParagraphs(check.out), levels);
  EXPECT_NE(levels[0].find("95 % interval"), std::string::npos) << levels[0];
}

// A long road of every ISO 8608 class, drawn at the class's geometric
// mean 16e-6 4^i m^3: `info` gives the letter and a level within a few per
// cent (its interval from some 8000 lines is +-2.2 %), where the log-log
// fit it once made reported 0.56 times the level.
TEST_F(GenerateCommand, InfoGivesLongRoadsOfEveryIsoClassTheirLevelAndLetter) {
  for (int i = 0; i < 8; ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    const double level = 16e-6 * std::pow(4.0, i);
    generated("road.wyn", {"--format", "wyn", "--iso8608", letter, "--points", "16384", "--tracks", "1", "--seed",
                           std::to_string(400 + i)});
    const ToolRun run = runTool({"info", path("road.wyn")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string prefix = "ISO 8608     class " + letter + ": Gd(n0) = ";
    const std::size_t at = run.out.find(prefix);
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_NEAR(std::stod(run.out.substr(at + prefix.size())) / level, 1.0, 0.12) << run.out.substr(at, 200);
    EXPECT_NE(run.out.find("95 % interval"), std::string::npos) << run.out;
  }
}

// A generated road longer than the 16384 points the direct periodogram
// takes: the smoothed estimate with its confidence band over the raw
// periodogram, the class line only inside the band (0.5 m to 50 m here,
// inside what the road resolves), the seven ISO 8608 class limits, the
// axis of spatial frequency and the class in the caption.
TEST_F(GenerateCommand, PlotOfALongGeneratedRoadShowsItsSmoothedSpectrum) {
  generated("road.wyn", {"--format", "wyn", "--iso8608", "C", "--points", "32768", "--tracks", "1", "--band",
                         "0.5,50", "--seed", "21"});
  const ToolRun run = runTool({"plot", path("road.wyn"), "-o", path("road.svg")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string svg = readFile(path("road.svg"));
  std::string problem;
  EXPECT_TRUE(testing::xmlWellFormed(svg, problem)) << problem;
  EXPECT_EQ(testing::occurrences(svg, "<polygon"), 1u);  // the confidence band
  EXPECT_NE(svg.find("smoothed, 1/6-octave bands, 95 % interval"), std::string::npos);
  EXPECT_NE(svg.find("spatial frequency n = OMEGA / 2 pi [cycles/m]"), std::string::npos);
  EXPECT_NE(svg.find("ISO 8608 class C: Gd(n0) = "), std::string::npos);
  EXPECT_NE(svg.find("lines of random amplitudes"), std::string::npos);
  // The sidecar says which road the block is, and the caption says it too.
  EXPECT_NE(svg.find("generated: seed 21, realization 1 of 1, track 1 of 1"), std::string::npos);
  fs::remove(path("road.wyn.json"));
  ASSERT_EQ(runTool({"plot", path("road.wyn"), "-o", path("bare.svg")}).exitCode, 0);
  EXPECT_EQ(readFile(path("bare.svg")).find("seed 21"), std::string::npos);
  // The limits in the panel, and one more in the legend.
  EXPECT_EQ(testing::lineAbscissae(svg, "#888").size(), 8u);
  const std::vector<double> band = testing::lineAbscissae(svg, "#2e8b57");
  ASSERT_GE(band.size(), 2u);
  const auto classLine = testing::polylinePoints(svg, "#c0392b");
  ASSERT_FALSE(classLine.empty());
  EXPECT_NEAR(classLine.front().first, band[0], 0.06);  // printed to 0.1 and 0.01 px
  EXPECT_NEAR(classLine.back().first, band[1], 0.06);
  const auto render = testing::runCommand("rsvg-convert", {path("road.svg"), "-o", path("road.png")});
  if (render.exitCode != 127) {
    EXPECT_EQ(render.exitCode, 0) << render.err;
  }
}

// The interactive program's blocks carry fixed amplitudes and keep the
// line-by-line comparison, also when a damaged line makes it fail.
class ProgramResults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One pass: catalogue 1, code 6, tyre filter SLA = 0.1 m, then finish.
    const std::vector<std::string> pass = {"0", "1", "1", "0.1", "1", "0", "0", "1", "6", "0", "0", "0", "1"};
    run_ = new e2e::ProgramRun(e2e::runProgram(e2e::answers(pass)));
    char pattern[] = "/tmp/niwelak-program-results-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  static void TearDownTestSuite() {
    fs::remove_all(directory_);
    delete run_;
    run_ = nullptr;
  }
  static e2e::ProgramRun* run_;
  static std::string directory_;
};
e2e::ProgramRun* ProgramResults::run_ = nullptr;
std::string ProgramResults::directory_;

TEST_F(ProgramResults, CheckKeepsTheLineByLineComparison) {
  ASSERT_TRUE(run_->resultsExists) << run_->err;
  const std::string intact = directory_ + "/NIWZBIOR.WYN";
  testing::writeFile(intact, run_->results);
  const ToolRun run = runTool({"check", intact});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(count(run.out, "spectrum comparison: line by line"), 1u) << run.out;
  EXPECT_EQ(run.out.find("band-averaged"), std::string::npos);

  // 0.3 mm more on one height moves every line of the periodogram by
  // 0.3 mm / 1024 in amplitude: a few times what the rounding allows, a
  // few per cent at most of a line's own amplitude, far below the scatter
  // of random amplitudes.
  const ResultsFile file = readResultsFile(run_->results);
  ASSERT_FALSE(file.error);
  const ProfileNode& node = file.blocks[0].profile[500];
  const std::string line = testing::lineOf(run_->results, node.line);
  const std::string raised = line.substr(0, 16) + asE15_7(node.X.value + 3e-4);
  const std::string damaged = directory_ + "/damaged.wyn";
  testing::writeFile(damaged, testing::replaceLine(run_->results, node.line, raised));
  const ToolRun failed = runTool({"check", damaged});
  EXPECT_EQ(failed.exitCode, 1) << failed.out;
  const std::size_t row = failed.out.find("spectrum: periodogram = road PSD, line by line");
  ASSERT_NE(row, std::string::npos) << failed.out;
  EXPECT_NE(failed.out.substr(row, failed.out.find('\n', row) - row).find("FAILS"), std::string::npos) << failed.out;
  EXPECT_EQ(count(failed.out, "spectrum comparison: line by line"), 1u) << failed.out;
  EXPECT_EQ(failed.out.find("band-averaged"), std::string::npos) << failed.out;
}

}  // namespace
}  // namespace niwelak::internal
