// The command line of niwelak-tool through the built tool: version, usage,
// help texts that a user can read and whose examples run, aliases that
// mean what the options they stand for mean, and messages that say which
// subcommand speaks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "provenance_lines.h"
#include "run_tool.h"
#include "tool_fixtures.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::runTool;
using testing::ToolRun;

const std::vector<std::string> SUBCOMMANDS = {"info", "check", "export", "plot", "generate", "iri", "psd", "excite", "filter", "fit", "classes", "help"};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class CommandLineWithFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-command-line-test-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }
  std::string directory_;
};

// ------------------------------------------------------ version and usage

TEST(CommandLine, VersionIsTheProjectsVersion) {
  for (const char* flag : {"--version", "-V"}) {
    const ToolRun run = runTool({flag});
    EXPECT_EQ(run.exitCode, 0) << flag;
    EXPECT_EQ(run.out, std::string("niwelak-tool ") + NIWELAK_VERSION + "\n") << flag;
    EXPECT_EQ(run.err, "");
  }
}

// `help` is a request: the usage on standard output and success.  Nothing
// at all is a mistake (a script that lost its arguments): the usage on
// standard error and exit code 2.
TEST(CommandLine, HelpAndNothingShowTheUsage) {
  const ToolRun help = runTool({"help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("Usage: niwelak-tool [OPTIONS] SUBCOMMAND"), std::string::npos) << help.out;
  for (const std::string& s : SUBCOMMANDS) {
    EXPECT_TRUE(std::regex_search(help.out, std::regex("\n  " + s + " +[A-Za-z]"))) << s << help.out;
  }
  EXPECT_EQ(runTool({"--help"}).out, help.out);

  const ToolRun nothing = runTool({});
  EXPECT_EQ(nothing.exitCode, 2);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(nothing.err, help.out);

  // `help SUBCOMMAND` is that subcommand's --help.
  const ToolRun generate = runTool({"help", "generate"});
  EXPECT_EQ(generate.exitCode, 0);
  EXPECT_EQ(generate.out, runTool({"generate", "--help"}).out);
}

// -------------------------------------------------------------- help texts

// Every option's line of a help text: its names, value and description,
// continuation lines included.
std::vector<std::string> optionEntries(const std::string& help) {
  std::vector<std::string> entries;
  bool inOptions = false;
  for (const std::string& line : lines(help)) {
    if (line == "Options:") {
      inOptions = true;
      continue;
    }
    if (!inOptions) continue;
    if (line.empty()) break;
    if (line.rfind("  -", 0) == 0) {
      entries.push_back(line);
    } else if (!entries.empty()) {
      entries.back() += " " + line;
    }
  }
  return entries;
}

TEST(CommandLine, HelpTextsNameValuesPlainlyAndShowEveryDefault) {
  const std::regex typeNames(R"(\b(UINT|UINT64|INT|TEXT|FLOAT|ENUM)\b|Excludes:|Needs:)");
  const std::regex withValue(R"(^  -[-a-z0-9,]+ ([A-Z][A-Z0-9,_]*)(=(\S+))?)");
  for (const std::string& s : SUBCOMMANDS) {
    const ToolRun run = runTool({s, "--help"});
    ASSERT_EQ(run.exitCode, 0) << s;
    EXPECT_FALSE(std::regex_search(run.out, typeNames)) << s << run.out;
    EXPECT_FALSE(std::regex_search(run.out, std::regex(R"(\btires?\b)"))) << s;  // one spelling: tyre
    for (const std::string& entry : optionEntries(run.out)) {
      std::smatch m;
      if (!std::regex_search(entry, m, withValue)) continue;  // a switch, such as --double
      const bool shown = m[2].matched || entry.find("default") != std::string::npos ||
                         entry.find("(required)") != std::string::npos;
      EXPECT_TRUE(shown) << s << ": no default in \"" << entry << "\"";
    }
  }
}

// The examples at the foot of every help text, as they are printed.
std::vector<std::string> examplesOf(const std::string& help) {
  std::vector<std::string> out;
  const std::size_t at = help.find("\nExamples:\n");
  if (at == std::string::npos) return out;
  for (const std::string& line : lines(help.substr(at + 11))) {
    if (line.rfind("  niwelak-tool ", 0) == 0) out.push_back(line.substr(15));
  }
  return out;
}

// Every example of every subcommand runs as printed, in a directory that
// holds the files the examples read.
TEST_F(CommandLineWithFiles, EveryHelpTextHasExamplesThatRun) {
  for (const char* input : {"NIWZBIOR.WYN", "roads.wyn"}) {
    ASSERT_EQ(runTool({"generate", "--class", "6", "--realizations", "2", "--format", "wyn", "--seed", "3", "-o",
                       path(input)})
                  .exitCode,
              0);
  }
  ASSERT_EQ(runTool({"generate", "--class", "6", "--seed", "3", "-o", path("road.csv")}).exitCode, 0);
  ASSERT_EQ(runTool({"generate", "--class", "6", "--tracks", "2", "--seed", "3", "-o", path("lane.csv")}).exitCode, 0);
  ASSERT_EQ(runTool({"generate", "--class", "6", "--points", "4096", "--realizations", "2", "--format", "npy",
                     "--seed", "3", "-o", path("roads.npy")})
                .exitCode,
            0);
  ASSERT_EQ(runTool({"generate", "--class", "6", "--points", "20480", "--format", "crg-binary", "--seed", "3", "-o",
                     path("long.crg")})
                .exitCode,
            0);
  // generate's examples of a road description start from the documented one.
  testing::writeFile(path("road.toml"), testing::readFile(std::string(DOCS_EXAMPLES) + "/road.toml"));
  for (const std::string& s : SUBCOMMANDS) {
    const ToolRun help = runTool({s, "--help"});
    const std::vector<std::string> examples = examplesOf(help.out);
    EXPECT_GE(examples.size(), 2u) << s << help.out;
    for (const std::string& example : examples) {
      const std::vector<std::string> args = words(example);
      ASSERT_FALSE(args.empty());
      EXPECT_EQ(args[0], s) << example;
      const ToolRun run = testing::runToolIn(directory_, args);
      EXPECT_EQ(run.exitCode, 0) << example << "\n" << run.err;
    }
  }
}

TEST(CommandLine, GenerateHelpPointsToTheClasses) {
  EXPECT_NE(runTool({"generate", "--help"}).out.find("niwelak-tool classes lists every code"), std::string::npos);
}

// ------------------------------------------------------------------ aliases

// An alias is the option it stands for: the same bytes for the same seed.
TEST(CommandLine, AliasesGiveTheSameRoadAsTheOptionsTheyStandFor) {
  const std::vector<std::string> base = {"generate", "--points", "256", "--tracks", "3", "--seed", "11"};
  const struct {
    std::vector<std::string> original, alias;
    bool sameName;  // the road class named the same way, so the provenance says the same
  } cases[] = {
      {{"--we", "2.3", "--gwm0", "1e-5"}, {"--waviness", "2.3", "--gwm0", "1e-5"}, true},
      {{"--class", "6", "--track-spacing", "0.4"}, {"--class", "6", "--spacing", "0.4"}, true},
      {{"--iso8608", "D"}, {"--iso", "D"}, true},
      {{"--class", "6", "--tyre", "0.15"}, {"--class", "6", "--sla", "0.15"}, true},
      {{"--class", "6", "--coherence", "0.5"}, {"--class", "6", "--wko", "0.5"}, true},
      {{"--level", "3e-4", "--we", "2.2"}, {"--gd-n0", "3e-4", "--waviness", "2.2"}, true},
      // Gd(n0) = 256e-6 m^3 with waviness 2 is the level of ISO 8608 class C.
      {{"--iso8608", "C"}, {"--level", "256e-6"}, false},
      {{"--iso8608", "E"}, {"--level", "4096e-6", "--we", "2"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> a = base, b = base;
    a.insert(a.end(), c.original.begin(), c.original.end());
    b.insert(b.end(), c.alias.begin(), c.alias.end());
    const ToolRun original = runTool(a), alias = runTool(b);
    ASSERT_EQ(original.exitCode, 0) << original.err;
    ASSERT_EQ(alias.exitCode, 0) << c.alias[0] << ": " << alias.err;
    EXPECT_GT(original.out.size(), 1000u);
    // The command lines differ, and say so in the provenance; a class
    // named by its letter or by its level is the same road, told apart
    // there by how it was named.
    EXPECT_TRUE(c.sameName ? testing::withoutCommandLine(original.out) == testing::withoutCommandLine(alias.out)
                           : testing::withoutComments(original.out) == testing::withoutComments(alias.out))
        << c.original[0] << " and " << c.alias[0] << " differ";
    EXPECT_EQ(testing::commentFact(original.out, "gd_n0_m3"), testing::commentFact(alias.out, "gd_n0_m3"));
  }
}

// --------------------------------------------------------------- messages

// Every line on standard error begins with "niwelak-tool SUBCOMMAND: ",
// whichever part of the tool the complaint comes from: the parser, the
// reader of the input, the checks of the options, the writer of -o.
TEST_F(CommandLineWithFiles, EveryErrorNamesItsSubcommand) {
  const std::string results = std::string(TOOL_FIXTURES) + "/two_blocks.wyn";
  const std::string damaged = path("damaged.wyn"), missing = path("missing/out.csv");
  testing::writeFile(damaged, testing::firstLines(testing::fixture("two_blocks.wyn"), 29));
  const struct {
    std::vector<std::string> args;
    const char* prefix;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "niwelak-tool: ", "there is no option --bogus"},
      {{"frobnicate"}, "niwelak-tool: ", "there is no subcommand 'frobnicate'"},
      {{"info"}, "niwelak-tool info: ", "FILE is missing"},
      {{"info", directory_}, "niwelak-tool info: ", "is a directory, not a file of road heights"},
      {{"info", damaged}, "niwelak-tool info: ", ":30: the file ends here; expected two numbers"},
      {{"info", results, results}, "niwelak-tool info: ", "one too many"},
      {{"check", directory_}, "niwelak-tool check: ", "is a directory"},
      {{"check", path("none.wyn")}, "niwelak-tool check: ", "cannot open it: No such file"},
      {{"check", "--block", "2", results}, "niwelak-tool check: ", "there is no option --block"},
      {{"export", directory_}, "niwelak-tool export: ", "is a directory"},
      {{"export", results, "--block", "9"}, "niwelak-tool export: ", "there is no block 9"},
      {{"export", results, "--block", "two"}, "niwelak-tool export: ", "--block takes a whole number, not 'two'"},
      {{"export", results, "--format", "xls"}, "niwelak-tool export: ", "--format takes csv, crg, npy, erd or wyn, not 'xls'"},
      {{"export", results, "-o", missing}, "niwelak-tool export: ", "missing/out.csv"},
      {{"plot", results}, "niwelak-tool plot: ", "-o/--output FILE must be given"},
      {{"plot", directory_, "-o", path("p.svg")}, "niwelak-tool plot: ", "is a directory"},
      {{"plot", damaged, "-o", path("p.svg")}, "niwelak-tool plot: ", ":30: the file ends here"},
      {{"generate"}, "niwelak-tool generate: ", "name the road class"},
      {{"generate", "--class", "6", "--step"}, "niwelak-tool generate: ", "--step needs a value"},
      {{"generate", "--class", "6", "--step", "fast"}, "niwelak-tool generate: ",
       "--step takes a length in metres, not 'fast'"},
      {{"generate", "--class", "6", "--seed", "-1"}, "niwelak-tool generate: ", "--seed takes a whole number"},
      {{"generate", "--waviness", "x", "--gwm0", "1e-5"}, "niwelak-tool generate: ", "--we/--waviness takes a number"},
      {{"generate", "--class", "6", "--tracks", "2", "--tracks", "3"}, "niwelak-tool generate: ",
       "--tracks is given more than once"},
      {{"generate", "--class", "6", "-o", missing}, "niwelak-tool generate: ", "missing/out.csv"},
      {{"generate", "--class", "6.5"}, "niwelak-tool generate: ", "--class takes a road class code, 1 to 19 or 31"},
      {{"classes", "--band", "100,0.1"}, "niwelak-tool classes: ", "0 < WL < WU"},
      {{"classes", "--step", "100"}, "niwelak-tool classes: ", "holds no wave of the band"},
      {{"classes", "--tyre", "-1"}, "niwelak-tool classes: ", "SLA must be zero or positive"},
      {{"classes", "--format", "json"}, "niwelak-tool classes: ", "--format takes text or csv"},
      {{"classes", "extra"}, "niwelak-tool classes: ", "one too many"},
      {{"help", "nothing"}, "niwelak-tool help: ", "there is no subcommand 'nothing'"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    const ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 2) << shown << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << run.err;
    const std::vector<std::string> said = lines(run.err);
    EXPECT_FALSE(said.empty()) << shown;
    for (const std::string& line : said) EXPECT_EQ(line.rfind(c.prefix, 0), 0u) << shown << ": " << line;
  }
}

// The note on waves shorter than twice the step is for bands and steps
// the user chose; the program's own WL = 0.1 m at 0.1 m carries none,
// typed out or not.
TEST(CommandLine, TheShortWaveNoteIsForBandsTheStepCannotCarry) {
  const struct {
    std::vector<std::string> options;
    bool noted;
  } cases[] = {
      {{}, false},
      {{"--step", "0.1", "--band", "0.1,100"}, false},
      {{"--band", "0.1,50"}, false},
      {{"--band", "0.05,100"}, true},
      {{"--step", "0.2"}, true},
      {{"--step", "0.05"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"generate", "--class", "6", "--points", "2048", "--seed", "1", "-o", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = runTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("are not represented") != std::string::npos, c.noted) << run.err;
  }
}

}  // namespace
}  // namespace niwelak::internal
