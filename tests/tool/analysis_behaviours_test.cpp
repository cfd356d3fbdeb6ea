// Behaviours of the analyses that follow from their definitions rather than
// from any one output: Welch's estimate ignores a constant in the heights
// and has the degrees of freedom of half-overlapping Hann segments; the
// free-fit waviness that `info` shows is unbiased over many roads; a block
// of a results file whose step H reads 0 is left out of what needs the step,
// and the file's other blocks are analysed as if it were not there.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "program/e2e/run_program.h"
#include "run_tool.h"
#include "library/analysis/block_psd.h"
#include "library/analysis/fast_periodogram.h"
#include "library/analysis/road_level.h"
#include "library/analysis/welch_psd.h"
#include "library/generate/generation_plan.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_synthesizer.h"
#include "library/formats/results_reader.h"
#include "tool_fixtures.h"

namespace niwelak::internal {
namespace {

using testing::readFile;
using testing::runTool;
using testing::writeFile;

std::vector<double> gaussianHeights(std::size_t n, unsigned seed, double sigma = 0.01) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal(0.0, sigma);
  std::vector<double> z(n);
  for (double& v : z) v = normal(engine);
  return z;
}

// --- Welch's estimate ------------------------------------------------------

// The degrees of freedom of an average of K periodograms of Hann-windowed
// segments that overlap by half.  For Gaussian heights the periodograms of
// two segments m hops apart correlate as rho_m = c_m^2, where c_m is the
// correlation of their windows,
//   c_m = sum_j w(j) w(j + m L/2) / sum_j w(j)^2.
// For the periodic Hann window w(j) = sin^2(pi j / L): sum_j w(j)^2 = 3 L / 8,
// and at m = 1, w(j) w(j + L/2) = sin^2 cos^2 (pi j / L) = sin^2(2 pi j / L) / 4,
// whose sum over the L/2 overlapping points is L / 16; so c_1 = 1/6, and
// segments two hops apart no longer overlap.  The variance of the mean of
// the K periodograms is then (K + 2 (K - 1) c_1^2) / K^2 times that of one,
// which for chi-square with 2 degrees of freedom each gives
//   nu = 2 K / (1 + 2 c_1^2 (1 - 1/K)).
double hannHalfOverlapDof(std::size_t K) {
  const double c = 1.0 / 6.0, k = static_cast<double>(K);
  return 2.0 * k / (1.0 + 2.0 * c * c * (1.0 - 1.0 / k));
}

TEST(WelchEstimate, DegreesOfFreedomFollowHalfOverlappingHannSegments) {
  // The figure the documentation gives for 15 segments.
  EXPECT_NEAR(hannHalfOverlapDof(15), 28.52, 0.005);
  EXPECT_DOUBLE_EQ(hannHalfOverlapDof(1), 2.0);  // one segment: one periodogram

  struct Case {
    std::size_t points, segmentPoints, segments;
  };
  const Case cases[] = {
      {1024, 0, 15},    // the default segment: the even number at most an eighth of the profile, 128
      {1024, 128, 15},  // the same, given
      {1000, 124, 15},  // a tail shorter than half a segment is left out
      {1024, 1024, 1},  // one segment
      {1024, 512, 3},
      {4096, 64, 127},
      {100, 4, 49},     // the shortest segment
      {102, 6, 33},     // a segment whose half is odd
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points in segments of " << c.segmentPoints);
    const std::vector<double> z = gaussianHeights(c.points, 5);
    std::string why;
    const auto e = welchPsd(z, 0.1, {c.segmentPoints, 0.95}, why);
    ASSERT_TRUE(e) << why;
    EXPECT_EQ(e->segments, c.segments);
    EXPECT_NEAR(e->dof, hannHalfOverlapDof(c.segments), 1e-12 * e->dof);
    ASSERT_FALSE(e->rows.empty());
    for (const PsdRow& r : e->rows) EXPECT_EQ(r.dof, e->dof);
  }
}

// What `psd --method welch` tells the user: the segments and their degrees
// of freedom in its note, and the same in every row's dof column.
TEST(WelchEstimate, ThePsdCommandStatesTheOverlapDof) {
  char pattern[] = "/tmp/niwelak-welch-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  const std::vector<double> z = gaussianHeights(1024, 3);
  std::string csv = "x_m,z_m\n";
  for (std::size_t i = 0; i < z.size(); ++i) csv += fmt::format("{},{}\n", static_cast<double>(i) * 0.1, z[i]);
  writeFile(directory + "/road.csv", csv);
  const auto run = runTool({"psd", directory + "/road.csv", "--method", "welch", "-o", directory + "/psd.csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const double nu = hannHalfOverlapDof(15);
  EXPECT_NE(run.err.find(fmt::format("15 segments of 128 points (12.8 m), {:.4g} degrees of freedom a line", nu)),
            std::string::npos)
      << run.err;
  const std::string table = readFile(directory + "/psd.csv");
  std::filesystem::remove_all(directory);
  std::vector<std::string> header;
  int rows = 0;
  std::size_t at = 0;
  while (at < table.size()) {
    const std::size_t end = table.find('\n', at);
    const std::string line = table.substr(at, end - at);
    at = end == std::string::npos ? table.size() : end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    for (std::size_t from = 0;;) {
      const std::size_t comma = line.find(',', from);
      cells.push_back(line.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    if (header.empty()) {
      header = cells;
      continue;
    }
    ++rows;
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (header[c] == "dof") {
        EXPECT_NEAR(std::stod(cells[c]), nu, 1e-7 * nu) << line;
      } else if (header[c] == "lines") {
        EXPECT_EQ(cells[c], "15") << line;
      }
    }
  }
  EXPECT_EQ(rows, 63);  // lines 1 to L/2 - 1
}

// Each segment's mean is taken out before its window: a constant under the
// heights, however large, changes no line, the lowest included (the Hann
// window's own spectrum reaches the first line, so a mean left in would
// show there).
TEST(WelchEstimate, ConstantAddedToTheHeightsChangesNoLine) {
  const std::vector<double> z = gaussianHeights(1024, 11);
  for (const double offset : {0.25, -3.0, 40.0}) {
    SCOPED_TRACE(::testing::Message() << "offset " << offset);
    std::vector<double> shifted = z;
    for (double& v : shifted) v += offset;
    std::string why;
    const auto plain = welchPsd(z, 0.1, {}, why);
    const auto moved = welchPsd(shifted, 0.1, {}, why);
    ASSERT_TRUE(plain && moved) << why;
    ASSERT_EQ(plain->rows.size(), moved->rows.size());
    // The shifted heights are rounded to the ulp of the offset, 1e-14 of
    // 40 m against heights of 1e-2 m: a relative 1e-10 on a line's power
    // leaves room for that and none for a mean left in.
    for (std::size_t i = 0; i < plain->rows.size(); ++i) {
      const PsdRow &a = plain->rows[i], &b = moved->rows[i];
      EXPECT_NEAR(b.G, a.G, 1e-10 * a.G + 1e-30) << "line " << i + 1;
      EXPECT_NEAR(b.Glow, a.Glow, 1e-10 * a.Glow + 1e-30) << "line " << i + 1;
      EXPECT_NEAR(b.Ghigh, a.Ghigh, 1e-10 * a.Ghigh + 1e-30) << "line " << i + 1;
    }
  }
  // A constant alone has no power on any line.
  const std::vector<double> flat(1024, 0.375);
  std::string why;
  const auto e = welchPsd(flat, 0.1, {}, why);
  ASSERT_TRUE(e) << why;
  for (const PsdRow& r : e->rows) EXPECT_EQ(r.G, 0.0) << "at " << r.omega << " rad/m";
}

// --- The free-fit waviness ---------------------------------------------------

// psi'(M), the variance of the logarithm of a mean of M independent
// exponential variates (of chi-square(2M) / 2M): for a whole number M,
// pi^2 / 6 - sum_{j < M} 1 / j^2.
double trigamma(std::size_t M) {
  double v = std::numbers::pi * std::numbers::pi / 6.0;
  for (std::size_t j = 1; j < M; ++j) v -= 1.0 / (static_cast<double>(j) * static_cast<double>(j));
  return v;
}

// The standard deviation of the best linear unbiased slope through the
// logarithms of the bands the fit used (Gauss-Markov: each band
// independent, weighted by the inverse of its variance psi'(M)).  No fit
// of these bands scatters less; a fit weighted far from this scatters
// more.
double bestSlopeDeviation(const PsdEstimate& estimate, const RoadLevelFit& fit) {
  double sw = 0.0, sx = 0.0, sxx = 0.0;
  std::size_t lines = 0;
  for (const PsdBand& b : estimate.bands) {
    const double from = static_cast<double>(b.firstLine) * estimate.DOMEGA;
    const double to = static_cast<double>(b.lastLine) * estimate.DOMEGA;
    if (from < fit.omegaLow * (1 - 1e-12) || to > fit.omegaHigh * (1 + 1e-12)) continue;
    const double w = 1.0 / trigamma(b.lines), x = std::log(b.omega);
    sw += w;
    sx += w * x;
    sxx += w * x * x;
    lines += b.lines;
  }
  EXPECT_EQ(lines, fit.lines);  // the same bands as the fit's
  return 1.0 / std::sqrt(sxx - sx * sx / sw);
}

// Over many roads of one power law the slope that `info` fits freely
// through the bands' levels averages to the waviness the roads were drawn
// with: the logarithm of a band's mean of M exponential lines is biased by
// digamma(M) - ln M, which differs from band to band and would tilt the fit
// if it were not taken out.  The roads are made and analysed in-process by
// the functions the tool runs, at the level of class C (Gd(n0) = 256e-6
// m^3): as `info` reads a file of generate's wyn (each line its generator
// cell of the PSD) and as it reads a CSV (each line the PSD at its
// frequency).  Waviness other than 2 tells the sign of the slope.
//
// A CSV does not say its band: its lowest line, whose cell the generator's
// band (WU = 100 m) covers only in part, counts as a whole line of the
// road, and tilts the mean by about -0.002 (seen over 4000 seeds, gone
// when WU falls on a cell's edge).  That is a tenth of one road's scatter
// and below what 200 seeds resolve; the wyn file, which says its band, has
// no such tilt.
TEST(FreeFitWaviness, UnbiasedOverSeeds) {
  constexpr int SEEDS = 200;
  // The mean of the seeds' estimates must lie within K standard errors of
  // the waviness drawn, the standard error s / sqrt(SEEDS) from the sample
  // standard deviation s of the seeds themselves.  With 199 degrees of
  // freedom Student's t is all but normal, and |t| > 5 has probability
  // below 1e-6: a sound fit does not fail, while a bias of a few
  // standard errors (0.01 or so in waviness) does.
  constexpr double K = 5.0;
  struct Case {
    const char* name;
    double waviness;
    bool generatorCells;
  };
  const Case cases[] = {
      {"wyn, waviness 2", 2.0, true},
      {"CSV, waviness 2", 2.0, false},
      {"wyn, waviness 3", 3.0, true},
      {"CSV, waviness 3", 3.0, false},
      {"wyn, waviness 1.5", 1.5, true},
      {"CSV, waviness 1.5", 1.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    niwelak::GenerateOptions o;
    o.roadClass = generate::explicitClass(c.waviness, generate::gwm0FromLevel(256e-6, c.waviness));
    o.points = 4096;
    o.tracks = 1;
    o.seed = 20;
    const auto planned = generate::planGeneration(o);
    ASSERT_TRUE(planned.plan) << planned.error;
    const generate::RoadSynthesizer synthesizer(*planned.plan);
    generate::Realization road = synthesizer.makeRealization();
    LineModelChoice lines;
    lines.omodd = planned.plan->spectrum.omegaLow;
    lines.omodg = planned.plan->spectrum.omegaHigh;
    lines.generatorCells = true;
    lines.randomAmplitudes = true;

    double sum = 0.0, squares = 0.0, best = 0.0;
    for (int s = 0; s < SEEDS; ++s) {
      synthesizer.synthesize(static_cast<std::uint64_t>(s), road);
      PsdAnalysis psd;
      if (c.generatorCells) {
        psd = analysePsd(fastProfilePeriodogram(road.track(0), o.step), lines);
      } else {
        std::string why;
        const auto analysed = profilePsd(road.track(0), o.step, why);
        ASSERT_TRUE(analysed) << why;
        psd = *analysed;
      }
      const std::optional<RoadLevelFit>& fit = psd.level;
      ASSERT_TRUE(fit);
      ASSERT_TRUE(fit->sampled);
      if (s == 0) best = bestSlopeDeviation(psd.estimate, *fit);
      sum += fit->freeWaviness;
      squares += fit->freeWaviness * fit->freeWaviness;
    }
    const double mean = sum / SEEDS;
    const double s = std::sqrt((squares - SEEDS * mean * mean) / (SEEDS - 1));
    const double standardError = s / std::sqrt(static_cast<double>(SEEDS));
    std::cout << c.name << ": mean free waviness " << mean << ", standard deviation " << s << ", standard error "
              << standardError << "\n";
    std::cout << c.name << ": the least standard deviation the bands allow " << best << "\n";
    EXPECT_NEAR(mean, c.waviness, K * standardError);
    // The seeds' scatter against the least the bands allow: s^2 (S - 1) / sigma^2
    // is chi-square with 199 degrees of freedom, below 0.75^2 or above
    // 1.25^2 times that with probability under 1e-6 each.  Weights as far
    // from the bands' variances as equal weights, or weights M^2, scatter
    // 1.4 to 2.5 times as much; the fit's own (the lines M) lie within 1 %
    // of the best.
    EXPECT_GE(s, 0.75 * best);
    EXPECT_LE(s, 1.25 * best);
  }
}

// --- A block whose step H reads 0 -------------------------------------------

// Two passes of the program: catalogue 1 code 6 with the tyre filter, then
// the ISO-style code 33 (WE = 2, GWM0 = 1.6e-5 m^3/rad) without it.
const std::vector<std::string> TWO_PASSES = {
    "0", "1", "1", "0.1", "1", "0", "0", "1", "6", "0", "0", "0", "0",
    "0", "0", "1", "0", "0", "2", "33", "0", "0", "0", "1"};

class ZeroStepBlock : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const e2e::ProgramRun run = e2e::runProgram(e2e::answers(TWO_PASSES));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(run.resultsExists);
    char pattern[] = "/tmp/niwelak-zero-step-XXXXXX";
    directory_ = mkdtemp(pattern);
    results_ = run.results;
    writeFile(path("NIWZBIOR.WYN"), results_);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(directory_); }
  static std::string path(const std::string& name) { return directory_ + "/" + name; }

  // The file with the H on the first line of block `block` printed as 0:
  // each of its digits 1 to 9 made a 0, the field's width and place kept.
  // The step line's own copy of H is left as it was.
  static std::string withZeroStep(int block, int& line) {
    const ResultsFile file = readResultsFile(results_);
    EXPECT_FALSE(file.error);
    const FieldValue& H = file.blocks.at(static_cast<std::size_t>(block - 1)).H;
    line = H.line;
    std::string text = results_;
    std::size_t at = 0;
    for (int i = 1; i < H.line; ++i) at = text.find("\r\n", at) + 2;
    for (int c = 0; c < H.width; ++c) {
      char& ch = text[at + static_cast<std::size_t>(H.column - 1 + c)];
      if (ch >= '1' && ch <= '9') ch = '0';
    }
    return text;
  }

  static std::string results_, directory_;
};
std::string ZeroStepBlock::results_, ZeroStepBlock::directory_;

// The paragraph of block `block` in an `info` or `check` output: from its
// "Block N (" line to the blank line that ends it.
std::string blockSection(const std::string& output, int block) {
  const std::string start = "Block " + std::to_string(block) + " (";
  const std::size_t at = output.find(start);
  if (at == std::string::npos) return "(no " + start + " in the output)";
  const std::size_t end = output.find("\n\n", at);
  return output.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

// The rows of a CSV the tool wrote, without the comment lines (which name
// the input file and the command).
std::string dataRows(const std::string& csv) {
  std::string out;
  std::size_t at = 0;
  while (at < csv.size()) {
    const std::size_t end = csv.find('\n', at);
    const std::string line = csv.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    if (line.rfind("#", 0) != 0) out += line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// Whatever else the block holds, an analysis that needs the step leaves it
// out and says why, naming the line; every other block is analysed as if
// the file held it alone.  Each block in turn is the one edited, so that
// neither "the first block" nor "the last" is what passes.
TEST_F(ZeroStepBlock, IsLeftOutWithItsNoteAndTheOtherBlocksAreUsed) {
  const std::string original = path("NIWZBIOR.WYN");
  const auto infoBefore = runTool({"info", original});
  const auto checkBefore = runTool({"check", original});
  ASSERT_EQ(infoBefore.exitCode, 0) << infoBefore.err;
  ASSERT_EQ(checkBefore.exitCode, 0) << checkBefore.out << checkBefore.err;

  struct Case {
    int edited, other;
  };
  for (const Case c : {Case{1, 2}, Case{2, 1}}) {
    SCOPED_TRACE(::testing::Message() << "H of block " << c.edited << " reads 0");
    int line = 0;
    const std::string file = path("zero_step_" + std::to_string(c.edited) + ".wyn");
    writeFile(file, withZeroStep(c.edited, line));
    const std::string edited = std::to_string(c.edited), other = std::to_string(c.other);
    const std::string why = "the step H on line " + std::to_string(line) + " is not a positive number";

    // info describes every block; what needs the step is left out of the
    // edited one with the reason, and the other is as it was.
    const auto info = runTool({"info", file});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    const std::string section = blockSection(info.out, c.edited);
    EXPECT_NE(section.find(", H = 0 m\n"), std::string::npos) << section;
    EXPECT_NE(section.find("  ISO 8608     not fitted: " + why + "\n"), std::string::npos) << section;
    EXPECT_NE(section.find("  IRI          not computed: " + why + "\n"), std::string::npos) << section;
    EXPECT_EQ(blockSection(info.out, c.other), blockSection(infoBefore.out, c.other));
    if (c.other == 2) {
      // Code 33 has the level Gd(n0) = GWM0 2 pi / (2 pi n0)^2 of its own
      // figures, which the program's fixed amplitudes give exactly.
      const double level = 1.6e-5 * 2 * std::numbers::pi / std::pow(2 * std::numbers::pi * 0.1, 2);
      EXPECT_NE(blockSection(info.out, 2).find(fmt::format("class C: Gd(n0) = {:.3e} m^3", level)),
                std::string::npos)
          << info.out;
    }

    // iri measures the other block alone and says what it left out; a
    // profile left out makes the exit code 2.
    const auto iriBefore = runTool({"iri", original});
    const auto iri = runTool({"iri", file});
    EXPECT_EQ(iri.exitCode, 2);
    EXPECT_NE(iri.err.find(file + ": block " + edited + ": " + why + "; it is left out"), std::string::npos)
        << iri.err;
    const std::string rows = dataRows(iri.out);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2) << rows;  // header and the other block's row
    EXPECT_NE(dataRows(iriBefore.out).find("\n" + other + ","), std::string::npos);
    EXPECT_NE(rows.find("\n" + other + ","), std::string::npos) << rows;
    EXPECT_NE(dataRows(iriBefore.out).find(rows.substr(rows.find('\n') + 1)), std::string::npos)
        << rows << " is not a row of\n" << iriBefore.out;

    // psd, export and plot take one block: the other as before, the edited
    // one refused with the reason and nothing written.
    for (const std::string command : {"psd", "export", "plot"}) {
      SCOPED_TRACE(command);
      const std::string before = path(command + "_before.out"), after = path(command + "_after.out"),
                        refused = path(command + "_refused.out");
      std::filesystem::remove(refused);
      ASSERT_EQ(runTool({command, original, "--block", other, "-o", before}).exitCode, 0);
      const auto used = runTool({command, file, "--block", other, "-o", after});
      EXPECT_EQ(used.exitCode, 0) << used.err;
      if (command != "plot") {
        EXPECT_EQ(dataRows(readFile(after)), dataRows(readFile(before)));
      }
      const auto left = runTool({command, file, "--block", edited, "-o", refused});
      EXPECT_EQ(left.exitCode, 2);
      EXPECT_NE(left.err.find(why), std::string::npos) << left.err;
      EXPECT_FALSE(std::filesystem::exists(refused));
    }

    // excite drives over the tracks named; the edited one cannot be among them.
    EXPECT_EQ(runTool({"excite", file, "--speed", "20", "--block", other, "-o", path("excite.csv")}).exitCode, 0);
    const auto both = runTool({"excite", file, "--speed", "20", "--block", "1,2", "-o", path("excite.csv")});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("block " + edited + ": " + why), std::string::npos) << both.err;

    // check finds the two copies of H disagreeing in the edited block, and
    // the other block holding as before.
    const auto check = runTool({"check", file});
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    const std::string checked = blockSection(check.out, c.edited);
    const std::size_t agree = checked.find("parameters: repeated values agree, H = DEX");
    ASSERT_NE(agree, std::string::npos) << checked;
    EXPECT_NE(checked.substr(agree, checked.find('\n', agree) - agree).find("FAILS"), std::string::npos) << checked;
    EXPECT_NE(checked.find("  ISO 8608     not fitted: " + why + "\n"), std::string::npos) << checked;
    EXPECT_EQ(blockSection(check.out, c.other), blockSection(checkBefore.out, c.other));
  }
}

}  // namespace
}  // namespace niwelak::internal
