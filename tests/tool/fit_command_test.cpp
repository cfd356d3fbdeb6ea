// `fit` and `generate --fit` / `--like` as a user runs them: a fit saved
// from a generated file describes that file (its step, points, tracks,
// spacing, band and provenance), the roads made from it are of those, and
// record the fit they came from; the inputs a fit cannot take are refused
// with the reason.  Whether the fitted figures are right is the library's
// tests' business (tests/library/road_fit_test.cpp), over many seeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "library/formats/provenance_json.h"
#include "program/e2e/run_program.h"
#include "tests/tool/run_tool.h"

namespace niwelak::internal::testing {
namespace {

namespace fs = std::filesystem;

class FitCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-fit-test-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }
  std::string directory_;
};

generate::Provenance factsOf(const std::string& json) {
  std::string why;
  const auto facts = generate::readProvenanceJson(json, why);
  EXPECT_TRUE(facts) << why;
  return facts.value_or(generate::Provenance{});
}

// The facts of a CSV's comment lines "# key: value".
std::string commentValue(const std::string& csv, const std::string& key) {
  const std::string tag = "\n# " + key + ": ";
  const std::size_t at = csv.find(tag);
  if (at == std::string::npos) return "";
  const std::size_t from = at + tag.size();
  return csv.substr(from, csv.find('\n', from) - from);
}

// A CSV without its comment lines.
std::string heightRows(const std::string& csv) {
  std::string out;
  for (std::size_t at = 0; at < csv.size();) {
    std::size_t end = csv.find('\n', at);
    if (end == std::string::npos) end = csv.size();
    if (csv[at] != '#') out += csv.substr(at, end - at + 1);
    at = end + 1;
  }
  return out;
}

TEST_F(FitCommand, ASavedFitDescribesItsFileAndTheRoadsMadeFromItRecordIt) {
  ASSERT_EQ(runTool({"generate", "--level", "4e-4", "--points", "4096", "--tracks", "3", "--spacing", "0.5",
                     "--band", "0.2,50", "--seed", "12", "--format", "npy", "-o", path("road.npy")})
                .exitCode,
            0);
  const ToolRun fit = runTool({"fit", path("road.npy"), "--realization", "1", "-o", path("fit.json")});
  ASSERT_EQ(fit.exitCode, 0) << fit.err;
  EXPECT_NE(fit.out.find("3 tracks of 4096 points at 0.1 m"), std::string::npos) << fit.out;
  EXPECT_NE(fit.out.find("band WL = 0.2 m to WU = 50 m"), std::string::npos) << fit.out;
  EXPECT_NE(fit.out.find("maximum likelihood on the 1/6-octave"), std::string::npos) << fit.out;
  EXPECT_NE(fit.out.find("pair 2: dy 1 m"), std::string::npos) << fit.out;  // tracks 1 and 3
  const generate::Provenance facts = factsOf(readFile(path("fit.json")));
  EXPECT_EQ(generate::textFact(facts, "kind"), "niwelak road fit");
  EXPECT_EQ(generate::numberFact(facts, "step_m"), 0.1);
  EXPECT_EQ(generate::countFact(facts, "points"), 4096u);
  EXPECT_EQ(generate::countFact(facts, "tracks"), 3u);
  EXPECT_EQ(generate::numberFact(facts, "track_spacing_m"), 0.5);
  EXPECT_EQ(generate::numberFact(facts, "band_wl_m"), 0.2);
  EXPECT_EQ(generate::numberFact(facts, "band_wu_m"), 50.0);
  EXPECT_EQ(generate::textFact(facts, "source.subcommand"), "fit");
  EXPECT_EQ(generate::textFact(facts, "source.input.seed"), "12");

  const ToolRun made = runTool({"generate", "--fit", path("fit.json"), "--seed", "1", "-o", path("made.csv")});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string csv = readFile(path("made.csv"));
  EXPECT_EQ(commentValue(csv, "points"), "4096");
  EXPECT_EQ(commentValue(csv, "tracks"), "3");
  EXPECT_EQ(commentValue(csv, "track_spacing_m"), "0.5");
  EXPECT_EQ(commentValue(csv, "band_wl_m"), "0.2");
  EXPECT_EQ(commentValue(csv, "fit.gd_n0_m3"), *generate::textFact(facts, "gd_n0_m3"));
  EXPECT_EQ(commentValue(csv, "fit.source.input.seed"), "12");

  // --like fits first: the same roads as from the saved fit.
  const ToolRun like = runTool({"generate", "--like", path("road.npy"), "--seed", "1", "-o", path("like.csv")});
  ASSERT_EQ(like.exitCode, 0) << like.err;
  const std::string likeCsv = readFile(path("like.csv"));
  EXPECT_EQ(heightRows(likeCsv), heightRows(csv));

  // On standard output, the fit is the whole of it; the report goes to
  // standard error.
  const ToolRun piped = runTool({"fit", path("road.npy"), "-o", "-"});
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(generate::textFact(factsOf(piped.out), "kind"), "niwelak road fit");
  EXPECT_NE(piped.err.find("3 tracks of 4096 points"), std::string::npos) << piped.err;

  // --points changes the length alone.
  ASSERT_EQ(runTool({"generate", "--fit", path("fit.json"), "--points", "1024", "--seed", "1", "-o",
                     path("short.csv")})
                .exitCode,
            0);
  EXPECT_EQ(commentValue(readFile(path("short.csv")), "points"), "1024");
}

// A fit of two slopes, written by hand in the saved fit's format: the
// roads made from it record both slopes, and `check` holds their lines
// against the spectrum of two slopes, not against the first one alone.
TEST_F(FitCommand, RoadsOfTwoSlopesRecordThemAndCheckOut) {
  writeFile(path("two.json"),
            "{\n  \"kind\": \"niwelak road fit\",\n  \"gd_n0_m3\": 0.0005,\n  \"waviness\": 2.2,\n"
            "  \"waviness_below_n0\": 1.6,\n  \"waviness_above_n0\": 2.8,\n  \"coherence_wko\": 0.3,\n"
            "  \"step_m\": 0.1,\n  \"points\": 8192,\n  \"tracks\": 2,\n  \"track_spacing_m\": 0.7,\n"
            "  \"band_wl_m\": 0.1,\n  \"band_wu_m\": 100,\n  \"tyre_sla_m\": 0,\n  \"periodic\": true\n}\n");
  for (const char* format : {"npy", "csv"}) {
    const std::string out = path(std::string("two.") + format);
    const ToolRun made = runTool({"generate", "--fit", path("two.json"), "--seed", "4", "--format", format, "-o", out});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string bytes = readFile(out);
    EXPECT_NE(bytes.find(std::string(format) == "npy" ? " we_above_n0=2.8 " : "\n# we_above_n0: 2.8\n"),
              std::string::npos)
        << format;
  }
  const ToolRun wyn = runTool({"generate", "--fit", path("two.json"), "--seed", "4", "--format", "wyn", "-o",
                               path("two.wyn")});
  EXPECT_EQ(wyn.exitCode, 2);
  EXPECT_NE(wyn.err.find("write a road of two slopes as csv, crg or npy"), std::string::npos) << wyn.err;
  const ToolRun check = runTool({"check", path("two.npy")});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("every track checks out"), std::string::npos) << check.out;
}

// The program's block of class 6 (WE = 2.18) through the tyre filter
// (SLA = 0.1 m): its lines carry the class PSD exactly, so the free slope
// is the class's WE once the filter the block records is divided out
// (3.33 without it); the lowest lines, taken as cells of the PSD rather
// than its values, move it by a few thousandths.
TEST_F(FitCommand, OfTheProgramsBlockGivesItsClassSlopeThroughTheRecordedFilter) {
  const e2e::ProgramRun pass =
      e2e::runProgram(e2e::answers({"0", "1", "1", "0.1", "1", "0", "0", "1", "6", "0", "0", "0", "1"}));
  ASSERT_EQ(pass.exitCode, 0) << pass.err;
  ASSERT_TRUE(pass.resultsExists);
  writeFile(path("NIWZBIOR.WYN"), pass.results);
  const ToolRun fit = runTool({"fit", path("NIWZBIOR.WYN")});
  ASSERT_EQ(fit.exitCode, 0) << fit.err;
  EXPECT_NE(fit.out.find("SLA = 0.1 m, as the file records"), std::string::npos) << fit.out;
  EXPECT_NE(fit.err.find("fixed amplitudes"), std::string::npos) << fit.err;
  const std::string tag = "one slope      Gd(n0) ";
  const std::size_t line = fit.out.find(tag);
  ASSERT_NE(line, std::string::npos) << fit.out;
  const std::size_t at = fit.out.find("waviness ", line);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::atof(fit.out.c_str() + at + 9), 2.18, 0.01) << fit.out;
}

// The value after `tag` in the report, read as a number.
double reportNumber(const std::string& report, const std::string& tag, std::size_t from = 0) {
  const std::size_t at = report.find(tag, from);
  EXPECT_NE(at, std::string::npos) << tag << "\n" << report;
  return at == std::string::npos ? 0.0 : std::atof(report.c_str() + at + tag.size());
}

// A measured-looking file: two tracks of a class C road that does not
// repeat (3.3 km at 0.1 m, WKO 0.2, 0.7 m apart), its heights written to
// the micrometre as a profilometer gives them, with no comment line, so
// that the fit knows neither its band nor that it was generated.  The
// figures are the road's own closed form (Gd(n0) = 256e-6 m^3, waviness
// 2, WKO 0.2); the bounds are some five of the half-widths the fit prints
// for them on such a road (1.7 % of the pooled level, 0.01 of the slope,
// 0.005 of WKO), so one road cannot miss them by chance.  Whether the
// intervals cover at their rate is the library's seed tests' business.
// Each track's kurtosis, and what its interval says of the tails: a
// Gaussian road's holds 0, a Laplace road's of kurtosis 8 lies above it
// (its figures are scipy's, in the module's tests).
TEST_F(FitCommand, TellsEachTracksKurtosisAndWhetherItsTailsAreGaussian) {
  struct Case {
    const char* kurtosis;
    const char* verdict;
  };
  for (const Case& c : {Case{"3", "as a Gaussian road"}, Case{"8", "heavier tails than a Gaussian road"}}) {
    const std::string road = path(std::string("k") + c.kurtosis + ".npy");
    std::vector<std::string> words = {"generate", "--iso8608", "C", "--points", "65536", "--tracks", "1",
                                      "--kurtosis", c.kurtosis, "--seed", "21", "--format", "npy", "-o", road};
    if (std::string(c.kurtosis) != "3") words.insert(words.end(), {"--variance-hold", "20"});
    const ToolRun made = runTool(words);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const ToolRun fit = runTool({"fit", road});
    ASSERT_EQ(fit.exitCode, 0) << fit.err;
    const std::size_t line = fit.out.find("  kurtosis       ");
    ASSERT_NE(line, std::string::npos) << fit.out;
    const std::string text = fit.out.substr(line, fit.out.find('\n', line) - line);
    EXPECT_NE(text.find(c.verdict), std::string::npos) << text;
  }
}

TEST_F(FitCommand, OfAMeasuredLookingFileGivesItsRoadsFigures) {
  ASSERT_EQ(runTool({"generate", "--iso8608", "C", "--points", "32768", "--tracks", "2", "--wko", "0.2",
                     "--no-periodic", "--seed", "3", "-o", path("road.csv")})
                .exitCode,
            0);
  std::string measured;
  {
    const std::string rows = heightRows(readFile(path("road.csv")));
    std::size_t at = rows.find('\n') + 1;
    measured = rows.substr(0, at);  // the header, x_m,track1_m,track2_m
    while (at < rows.size()) {
      const std::size_t end = rows.find('\n', at);
      double x = 0, a = 0, b = 0;
      ASSERT_EQ(std::sscanf(rows.c_str() + at, "%lf,%lf,%lf", &x, &a, &b), 3);
      char line[96];
      std::snprintf(line, sizeof line, "%.1f,%.6f,%.6f\n", x, a, b);
      measured += line;
      at = end == std::string::npos ? rows.size() : end + 1;
    }
  }
  ASSERT_EQ(measured.find('#'), std::string::npos);
  writeFile(path("measured.csv"), measured);
  const ToolRun fit = runTool({"fit", path("measured.csv"), "--spacing", "0.7", "-o", path("fit.json")});
  ASSERT_EQ(fit.exitCode, 0) << fit.err;
  EXPECT_NE(fit.out.find("2 tracks of 32768 points at 0.1 m"), std::string::npos) << fit.out;
  EXPECT_NE(fit.out.find("the road does not repeat: least squares"), std::string::npos) << fit.out;
  const std::size_t pooled = fit.out.find("Pooled over the tracks");
  ASSERT_NE(pooled, std::string::npos) << fit.out;
  EXPECT_NEAR(reportNumber(fit.out, "waviness 2     Gd(n0) ", pooled), 256e-6, 0.08 * 256e-6) << fit.out;
  EXPECT_NEAR(reportNumber(fit.out, "one slope      Gd(n0) ", pooled), 256e-6, 0.3 * 256e-6) << fit.out;
  const generate::Provenance facts = factsOf(readFile(path("fit.json")));
  EXPECT_EQ(generate::textFact(facts, "periodic"), "no");
  EXPECT_NEAR(*generate::numberFact(facts, "waviness"), 2.0, 0.05);
  EXPECT_NEAR(*generate::numberFact(facts, "coherence_wko"), 0.2, 0.025);
  // No recorded band: it is where the lines rise above the rounding, which
  // the micrometre leaves far below the road up to the Nyquist frequency;
  // below, the 100 m the road was made with, give or take the lines that
  // its hard edge leaks into.
  EXPECT_NEAR(*generate::numberFact(facts, "band_wl_m"), 0.2, 0.01);
  EXPECT_GT(*generate::numberFact(facts, "band_wu_m"), 90.0);
  EXPECT_LT(*generate::numberFact(facts, "band_wu_m"), 130.0);
}

TEST_F(FitCommand, RefusesWhatItCannotFit) {
  ASSERT_EQ(runTool({"generate", "--iso8608", "C", "--tracks", "1", "--seed", "2", "-o", path("one.csv")}).exitCode,
            0);
  ASSERT_EQ(runTool({"generate", "--iso8608", "C", "--points", "6", "--tracks", "1", "--seed", "2", "-o",
                     path("short.csv")})
                .exitCode,
            0);
  ASSERT_EQ(runTool({"generate", "--iso8608", "C", "--seed", "2", "-o", path("two.csv")}).exitCode, 0);
  writeFile(path("other.json"), "{\"kind\": \"something else\"}\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"coherence of one track", {"fit", path("one.csv"), "--coherence-output", path("m.csv")}, "no coherence"},
      {"a profile too short", {"fit", path("short.csv")}, "too short"},
      {"a realization the file does not have", {"fit", path("two.csv"), "--realization", "2"},
       "no profile of realization 2"},
      {"realization 0", {"fit", path("two.csv"), "--realization", "0"}, "counted from 1"},
      {"a coherence window that leaves too few segments", {"fit", path("two.csv"), "--window-length", "60"},
       "at least 8 segments"},
      {"a fit that is not one", {"generate", "--fit", path("other.json"), "-o", path("x.csv")}, "not a fit"},
      {"a file that is no fit", {"generate", "--fit", path("two.csv"), "-o", path("x.csv")}, "not a fit"},
      {"a fit that is not there", {"generate", "--fit", path("absent.json"), "-o", path("x.csv")}, "cannot be read"},
      {"a fit and a class", {"generate", "--fit", path("other.json"), "--iso8608", "C", "-o", path("x.csv")},
       "no road class"},
      {"a fit and a file to fit", {"generate", "--fit", path("a.json"), "--like", path("two.csv")}, "not both"},
      {"a fit and tracks", {"generate", "--like", path("two.csv"), "--tracks", "4", "-o", path("x.csv")},
       "of those options they take none"},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
  }
  // One track fits its spectrum alone, and says there is no coherence.
  const ToolRun one = runTool({"fit", path("one.csv")});
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_NE(one.out.find("one track, no pair"), std::string::npos) << one.out;
}

// A measured profile comes as whatever text its instrument writes: the same
// heights as semicolon-separated text with decimal commas and a header of
// its own names, read through the input options, are the same road as the
// tool's CSV without its comment lines (neither records a spectrum or
// repeats), and give the same fit to the last printed digit.
TEST_F(FitCommand, AnyDelimitedTextFitsAsTheSameHeightsInTheToolsCsv) {
  ASSERT_EQ(runTool({"generate", "--iso8608", "C", "--points", "4096", "--tracks", "2", "--spacing", "0.8",
                     "--no-periodic", "--seed", "9", "-o", path("road.csv")})
                .exitCode,
            0);
  const std::string rows = heightRows(readFile(path("road.csv")));
  writeFile(path("bare.csv"), rows);
  std::string text = "distance;left;right\n";
  for (std::size_t at = rows.find('\n') + 1; at < rows.size();) {
    const std::size_t end = rows.find('\n', at);
    std::string row = rows.substr(at, end - at);
    for (char& c : row) c = c == ',' ? ';' : c == '.' ? ',' : c;
    text += row + "\n";
    at = end + 1;
  }
  writeFile(path("survey.txt"), text);
  const ToolRun csv = runTool({"fit", path("bare.csv"), "--spacing", "0.8"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const ToolRun survey = runTool({"fit", path("survey.txt"), "--track-positions", "0,0.8"});
  ASSERT_EQ(survey.exitCode, 0) << survey.err;
  // Everything after the first line (which names the file), the columns
  // named as the tool's CSV names them.
  const auto figures = [](std::string out) {
    out = out.substr(out.find('\n') + 1);
    const std::pair<std::string, std::string> names[] = {{"(left)", "(track1_m)"}, {"(right)", "(track2_m)"}};
    for (const auto& [from, to] : names) {
      for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at)) {
        out.replace(at, from.size(), to);
      }
    }
    return out;
  };
  ASSERT_FALSE(figures(csv.out).empty()) << csv.out;
  EXPECT_EQ(figures(survey.out), figures(csv.out)) << survey.out;
}

}  // namespace
}  // namespace niwelak::internal::testing
