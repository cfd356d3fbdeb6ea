// generate --road: the road a description lays out, written in every
// format, and made again from any file of it by the description its
// provenance records.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/formats/road_input.h"
#include "niwelak/provenance.h"
#include "niwelak/road_description.h"
#include "provenance_lines.h"
#include "run_tool.h"
#include "scratch_test.h"

namespace niwelak::internal::testing {
namespace {

using niwelak::internal::RoadInput;
using niwelak::internal::readRoadInput;

const std::string EXAMPLE = std::string(DOCS_EXAMPLES) + "/road.toml";

// Two sections and two events, of three tracks.
const char* const SMALL = R"(seed = 11
tracks = 3
track_spacing = 0.8
step = 0.1
transition = 6

[[section]]
length = 60
iso8608 = "C"

[[section]]
length = 40
class = 6
kurtosis = 5

[[event]]
type = "pothole"
at = 20
length = 0.5
depth = 0.03
width = 0.4
centre = -0.8

[[event]]
type = "cleat"
at = 70
length = 0.2
height = 0.01
ramp = 0.05
)";

class GenerateRoadTest : public ScratchTest {
 protected:
  std::string small() const {
    const std::string path = scratch("small.toml");
    writeFile(path, SMALL);
    return path;
  }
  ToolRun run(std::vector<std::string> args) const {
    args.insert(args.begin(), "generate");
    return runTool(args);
  }
};

// The documentation's example, as it stands, makes its road: 600 m at
// 0.05 m is 12001 points, after a lead-in of 20 m (400 points, flat at 0
// before its blend), on the two tracks 1.5 m apart.
TEST_F(GenerateRoadTest, TheDocumentedExampleMakesItsRoad) {
  const ToolRun r = run({"--road", EXAMPLE, "-o", scratch("example.csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("drawn"), std::string::npos) << r.err;  // the example names its seed
  const RoadInput file = readRoadInput(scratch("example.csv"));
  ASSERT_EQ(file.profiles.size(), 2u);
  for (const auto& p : file.profiles) {
    EXPECT_EQ(p.heights.size(), 12001u);
    EXPECT_EQ(p.leadIn.size(), 400u);
    EXPECT_EQ(p.step, 0.05);
    for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(p.leadIn[i], 0.0) << i;  // before the blend of 10 m
  }
  EXPECT_EQ(textFact(file.provenance, "seed"), "2024");
  const auto recorded = textFact(file.provenance, "road_description");
  ASSERT_TRUE(recorded);
  // What the file records is the example itself.
  EXPECT_EQ(*recorded, roadDescriptionJson(readRoadDescription(EXAMPLE)));
}

// The example the guide shows is the file the tests run.
TEST(RoadDescriptionDocs, TheGuidesExampleIsTheTestedFile) {
  const std::string guide = readFile(std::string(DOCS_EXAMPLES) + "/../tool.md");
  const auto section = guide.find("### Road descriptions");
  ASSERT_NE(section, std::string::npos);
  const std::string open = "```toml\n";
  const auto begin = guide.find(open, section);
  ASSERT_NE(begin, std::string::npos);
  const auto end = guide.find("```", begin + open.size());
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(guide.substr(begin + open.size(), end - begin - open.size()), readFile(EXAMPLE));
}

// Every file of a composed road makes the same road again: the text
// formats byte for byte but for the command line that made them, the
// others read back to the same heights.
TEST_F(GenerateRoadTest, AnyFileOfTheRoadMakesItAgain) {
  const std::string description = small();
  struct Case {
    std::vector<std::string> format;
    const char* name;
    bool text;
  };
  const Case cases[] = {
      {{"--format", "csv"}, "road.csv", true},
      {{"--format", "crg"}, "road.crg", true},
      {{"--format", "crg", "--double"}, "road_double.crg", true},
      {{"--format", "npy"}, "road.npy", false},
      {{"--format", "crg", "--binary", "--double"}, "road_binary.crg", false},
      {{"--format", "erd"}, "road.erd", false},
  };
  const ToolRun first = run({"--road", description, "-o", scratch("reference.csv")});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string reference = readFile(scratch("reference.csv"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--road", description, "-o", scratch(c.name)};
    args.insert(args.end(), c.format.begin(), c.format.end());
    ASSERT_EQ(run(args).exitCode, 0);
    // From the file, in its own format ...
    std::vector<std::string> again = {"--road", scratch(c.name), "-o", scratch(std::string("again_") + c.name)};
    again.insert(again.end(), c.format.begin(), c.format.end());
    const ToolRun a = run(again);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    if (c.text) {
      EXPECT_EQ(withoutCommandLine(readFile(scratch(std::string("again_") + c.name))),
                withoutCommandLine(readFile(scratch(c.name))));
    }
    // ... and as CSV, which is the first road's CSV.
    const std::string csv = scratch(std::string("from_") + c.name + ".csv");
    const ToolRun b = run({"--road", scratch(c.name), "-o", csv});
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(withoutCommandLine(readFile(csv)), withoutCommandLine(reference));
  }
}

TEST_F(GenerateRoadTest, SeedRealizationsAndJobsOverrideTheDescriptions) {
  const std::string description = small();
  ASSERT_EQ(run({"--road", description, "--seed", "99", "--stream", "mt19937", "--realizations", "2", "--jobs", "1",
                 "-o", scratch("given.csv")})
                .exitCode,
            0);
  // The same as a description that names them itself.
  std::string text = SMALL;
  text.replace(text.find("seed = 11"), 9, "seed = 99\nstream = \"mt19937\"\nrealizations = 2");
  writeFile(scratch("own.toml"), text);
  ASSERT_EQ(run({"--road", scratch("own.toml"), "-o", scratch("own.csv")}).exitCode, 0);
  EXPECT_EQ(withoutCommandLine(readFile(scratch("given.csv"))), withoutCommandLine(readFile(scratch("own.csv"))));
  const RoadInput file = readRoadInput(scratch("given.csv"));
  EXPECT_EQ(textFact(file.provenance, "seed"), "99");
  EXPECT_EQ(textFact(file.provenance, "random_stream"), "mt19937");
  EXPECT_EQ(file.profiles.size(), 6u);  // 2 realizations of 3 tracks
  // The file's recorded description keeps its stream: it makes the same
  // road again; the other stream makes another.
  ASSERT_EQ(run({"--road", scratch("given.csv"), "-o", scratch("again.csv")}).exitCode, 0);
  EXPECT_EQ(withoutCommandLine(readFile(scratch("again.csv"))), withoutCommandLine(readFile(scratch("given.csv"))));
  ASSERT_EQ(run({"--road", scratch("own.toml"), "--stream", "philox", "-o", scratch("counter.csv")}).exitCode, 0);
  EXPECT_NE(withoutComments(readFile(scratch("counter.csv"))), withoutComments(readFile(scratch("given.csv"))));
  // --jobs is no part of the road.
  ASSERT_EQ(run({"--road", scratch("own.toml"), "--jobs", "3", "-o", scratch("jobs.csv")}).exitCode, 0);
  EXPECT_EQ(withoutCommandLine(readFile(scratch("jobs.csv"))), withoutCommandLine(readFile(scratch("own.csv"))));
}

// A description without a seed: one is drawn and told, and giving it
// makes the same road.
TEST_F(GenerateRoadTest, ADrawnSeedIsToldAndRepeatsTheRun) {
  std::string text = SMALL;
  text.erase(text.find("seed = 11\n"), 10);
  writeFile(scratch("unseeded.toml"), text);
  const ToolRun r = run({"--road", scratch("unseeded.toml"), "-o", scratch("drawn.csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string told = "seed ";
  const auto at = r.err.find(told);
  ASSERT_NE(at, std::string::npos) << r.err;
  const std::string seed = r.err.substr(at + told.size(), r.err.find(' ', at + told.size()) - at - told.size());
  EXPECT_NE(r.err.find("(drawn; give --seed " + seed + " to repeat this run)"), std::string::npos) << r.err;
  const RoadInput drawn = readRoadInput(scratch("drawn.csv"));
  EXPECT_EQ(textFact(drawn.provenance, "seed"), seed);
  EXPECT_EQ(textFact(drawn.provenance, "seed_source"), "drawn");
  ASSERT_EQ(run({"--road", scratch("unseeded.toml"), "--seed", seed, "-o", scratch("given.csv")}).exitCode, 0);
  EXPECT_EQ(withoutComments(readFile(scratch("given.csv"))), withoutComments(readFile(scratch("drawn.csv"))));
}

TEST_F(GenerateRoadTest, TheRoadsOwnOptionsAreRefusedBesideIt) {
  const std::string description = small();
  const std::vector<std::vector<std::string>> refused = {
      {"--class", "6"},        {"--iso8608", "C"},      {"--level", "1e-5"},    {"--we", "2"},
      {"--step", "0.05"},      {"--points", "1024"},    {"--length", "100"},    {"--tracks", "2"},
      {"--band", "0.2,50"},    {"--tyre", "0.1"},       {"--coherence", "0.3"}, {"--kurtosis", "5"},
      {"--target-iri", "2"},   {"--target-rms", "0.01"}, {"--class-level", "random"},
      {"--lead-in", "10"},     {"--no-periodic"},       {"--fit", "fit.json"},  {"--like", "road.csv"},
      {"--spacing", "1"},
  };
  for (const auto& option : refused) {
    std::vector<std::string> args = {"--road", description, "-o", scratch("refused.csv")};
    args.insert(args.end(), option.begin(), option.end());
    const ToolRun r = run(args);
    EXPECT_EQ(r.exitCode, 2) << option[0];
    EXPECT_NE(r.err.find("cannot be given beside it"), std::string::npos) << r.err;
    struct stat st {};
    EXPECT_NE(stat(scratch("refused.csv").c_str(), &st), 0) << "nothing written for " << option[0];
  }
}

TEST_F(GenerateRoadTest, WhatCannotBeMadeIsRefusedWithTheFileAndTheKey) {
  writeFile(scratch("typo.toml"), "seed = 1\n[[section]]\nlength = 10\nclas = 6\n");
  ToolRun r = run({"--road", scratch("typo.toml"), "-o", scratch("out.csv")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(scratch("typo.toml") + ":4: section 1: unknown key 'clas'"), std::string::npos) << r.err;

  // A file of a road made from options records no description.
  generate("plain.csv", {"--class", "6", "--points", "64", "--seed", "1"});
  r = run({"--road", scratch("plain.csv"), "-o", scratch("out.csv")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("records no road description"), std::string::npos) << r.err;

  // A format that cannot hold the road is refused before it is made: the
  // wyn layout holds periodic roads only, and a composed road is not one.
  r = run({"--road", small(), "--format", "wyn", "-o", scratch("lead.wyn")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("periodic"), std::string::npos) << r.err;
  struct stat st {};
  EXPECT_NE(stat(scratch("lead.wyn").c_str(), &st), 0);
}

// info shows a composed road's sections and events from the description
// its file records, in whatever format; other files show none.
TEST_F(GenerateRoadTest, InfoShowsTheSectionsAndEvents) {
  const std::string description = small();
  for (const char* format : {"csv", "npy", "crg"}) {
    SCOPED_TRACE(format);
    const std::string path = scratch(std::string("info.") + format);
    ASSERT_EQ(run({"--road", description, "--format", format, "-o", path}).exitCode, 0);
    const ToolRun r = runTool({"info", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> expected = {
        "  description  2 sections over 100 m, 2 events;",
        "  section 1    x = 0 to 60 m: ISO 8608 class C, Gd(n0) = 0.000256 m^3, waviness 2; band 0.1 to 100 m, "
        "WKO 0.2, kurtosis 3 (Gaussian); a transition of 6 m into the next\n",
        "  section 2    x = 60 to 100 m: catalogue code 6, ",
        "kurtosis 5 (Laplace, local variance held over WU)\n",
        // Tracks at v = -0.8, 0 and 0.8 m: the pothole 0.4 m across about
        // -0.8 reaches the first only.
        "  event 1      at x = 20 m: pothole 0.5 m long, 0.03 m deep, 0.4 m across about v = -0.8 m; on track 1\n",
        "  event 2      at x = 70 m: cleat 0.2 m long, 0.01 m high, edges chamfered over 0.05 m; on every track\n",
    };
    for (const std::string& e : expected) EXPECT_NE(r.out.find(e), std::string::npos) << e << "\n" << r.out;
  }
  generate("plain.csv", {"--class", "6", "--points", "64", "--seed", "1"});
  const ToolRun plain = runTool({"info", scratch("plain.csv")});
  ASSERT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out.find("description"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("section 1"), std::string::npos) << plain.out;
}

TEST_F(GenerateRoadTest, HelpSaysWhatOverridesTheDescription) {
  const ToolRun r = runTool({"generate", "--help"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--road"), std::string::npos);
  // The help's words, wherever its lines break.
  std::string words;
  for (char c : r.out) {
    if (c == '\n' || c == ' ') {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += c;
    }
  }
  EXPECT_NE(words.find("--seed, --stream, --realizations and --jobs override the description's"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace niwelak::internal::testing
