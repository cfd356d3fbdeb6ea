// What the tool's files say of themselves, through the built tool: the
// facts in a generated CSV are those of the run and enough to make it
// again; a wyn file's sidecar goes through info, export and excite, and is
// ignored, with a note, when it does not describe the file; the command
// line is recorded as data.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "crg_file.h"
#include "provenance_lines.h"
#include "run_tool.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::commentFact;
using testing::readFile;
using testing::runCommand;
using testing::runTool;
using testing::ToolRun;
using testing::withoutComments;
using testing::writeFile;

bool havePython() { return runCommand("/usr/bin/python3", {"-c", "import json"}).exitCode == 0; }

class Provenance : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-provenance-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  std::string generate(const std::string& name, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"generate"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", path(name)});
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return path(name);
  }

  std::string directory_;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// --------------------------------------------------- generated files

// Code 6 of the first catalogue is WE = 2.18, GWM0 = 6e-6 m^3/rad; its
// level per spatial frequency at n0 = 0.1 cycles/m is 2 pi GWM0 (2 pi
// n0)^-WE, between the limits 32e-6 and 128e-6 m^3 of ISO 8608 class B.
// Four tracks 0.5 m apart, centred on the road, lie at v = -0.75, -0.25,
// 0.25 and 0.75 m.
TEST_F(Provenance, GeneratedCsvSaysWhatTheRunWasAndMakesItAgain) {
  const std::vector<std::string> options = {"--class", "6", "--step", "0.05", "--points", "512", "--tracks", "4",
                                            "--track-spacing", "0.5", "--band", "0.2,40", "--tyre", "0.12",
                                            "--coherence", "0.3", "--realizations", "2", "--seed", "314159"};
  const std::string text = readFile(generate("road.csv", options));
  EXPECT_EQ(commentFact(text, "subcommand"), "generate");
  EXPECT_EQ(commentFact(text, "seed"), "314159");
  EXPECT_EQ(commentFact(text, "seed_source"), "given");
  EXPECT_EQ(commentFact(text, "road_class_code"), "6");
  EXPECT_EQ(commentFact(text, "road_class_label"), "Asfaltobeton dobry");
  EXPECT_EQ(commentFact(text, "we"), "2.18");
  EXPECT_EQ(commentFact(text, "gwm0_m3_per_rad"), "6e-06");
  const double level = 2 * std::numbers::pi * 6e-6 * std::pow(2 * std::numbers::pi * 0.1, -2.18);
  EXPECT_NEAR(std::stod(commentFact(text, "gd_n0_m3")), level, 1e-11 * level);
  EXPECT_GT(level, 32e-6);
  EXPECT_LT(level, 128e-6);
  EXPECT_EQ(commentFact(text, "iso8608_class"), "B");
  EXPECT_EQ(commentFact(text, "step_m"), "0.05");
  EXPECT_EQ(commentFact(text, "points"), "512");
  EXPECT_EQ(commentFact(text, "length_m"), "25.55");
  EXPECT_EQ(commentFact(text, "band_wl_m"), "0.2");
  EXPECT_EQ(commentFact(text, "band_wu_m"), "40");
  EXPECT_EQ(commentFact(text, "tyre_sla_m"), "0.12");
  EXPECT_EQ(commentFact(text, "coherence_wko"), "0.3");
  EXPECT_EQ(commentFact(text, "tracks"), "4");
  EXPECT_EQ(commentFact(text, "track_spacing_m"), "0.5");
  EXPECT_EQ(commentFact(text, "track_positions_m"), "-0.75,-0.25,0.25,0.75");
  EXPECT_EQ(commentFact(text, "realizations"), "2");
  EXPECT_EQ(commentFact(text, "realization_numbers"), "1 to 2");
  EXPECT_EQ(commentFact(text, "lead_in_m"), "0");
  EXPECT_EQ(commentFact(text, "periodic"), "yes");
  // The facts follow the header row, before the first row of numbers.
  const auto lines = linesOf(text);
  EXPECT_EQ(lines[0], "realization,x_m,track1_m,track2_m,track3_m,track4_m");
  EXPECT_EQ(lines[1].rfind("# tool_version: ", 0), 0u) << lines[1];

  // The facts alone, not the command line, make the same road again.
  const std::vector<std::string> again = {
      "--class", commentFact(text, "road_class_code"), "--step", commentFact(text, "step_m"), "--points",
      commentFact(text, "points"), "--tracks", commentFact(text, "tracks"), "--track-spacing",
      commentFact(text, "track_spacing_m"), "--band",
      commentFact(text, "band_wl_m") + "," + commentFact(text, "band_wu_m"), "--tyre", commentFact(text, "tyre_sla_m"),
      "--coherence", commentFact(text, "coherence_wko"), "--realizations", commentFact(text, "realizations"), "--seed",
      commentFact(text, "seed")};
  EXPECT_EQ(withoutComments(readFile(generate("again.csv", again))), withoutComments(text));
}

// A Laplace road records its kurtosis, model and hold, and its facts make
// the same road again; a Gaussian road names none of them.
TEST_F(Provenance, LaplaceRoadIsMadeAgainFromItsFacts) {
  const std::string text = readFile(generate(
      "road.csv", {"--iso8608", "C", "--points", "2048", "--tracks", "2", "--kurtosis", "6.5", "--variance-hold", "12",
                   "--seed", "21"}));
  EXPECT_EQ(commentFact(text, "kurtosis"), "6.5");
  EXPECT_EQ(commentFact(text, "variance_hold_m"), "12");
  EXPECT_EQ(commentFact(text, "height_model").rfind("Laplace moving average", 0), 0u);
  const std::vector<std::string> again = {
      "--iso8608", commentFact(text, "iso8608_class"), "--points", commentFact(text, "points"), "--tracks",
      commentFact(text, "tracks"), "--kurtosis", commentFact(text, "kurtosis"), "--variance-hold",
      commentFact(text, "variance_hold_m"), "--seed", commentFact(text, "seed")};
  EXPECT_EQ(withoutComments(readFile(generate("again.csv", again))), withoutComments(text));
  // Without the kurtosis the same seed is another road.
  const std::string gaussian =
      readFile(generate("gaussian.csv", {"--iso8608", "C", "--points", "2048", "--tracks", "2", "--seed", "21"}));
  EXPECT_NE(withoutComments(gaussian), withoutComments(text));
  EXPECT_EQ(gaussian.find("kurtosis"), std::string::npos);
  EXPECT_EQ(gaussian.find("height_model"), std::string::npos);
}

// Every generated file names its random stream, and the stream it names
// makes the same road again; the two streams make different roads of one
// seed, and no other stream is taken.
TEST_F(Provenance, RandomStreamIsAFactThatMakesTheRoadAgain) {
  const std::vector<std::string> road = {"--iso8608", "B", "--points", "4096", "--seed", "8"};
  struct Case {
    std::vector<std::string> given;
    const char* named;
  };
  const Case cases[] = {{{}, "philox"}, {{"--stream", "philox"}, "philox"}, {{"--stream", "mt19937"}, "mt19937"}};
  std::vector<std::string> heights;
  for (const Case& c : cases) {
    std::vector<std::string> options = road;
    options.insert(options.end(), c.given.begin(), c.given.end());
    const std::string text = readFile(generate("road.csv", options));
    EXPECT_EQ(commentFact(text, "random_stream"), c.named);
    std::vector<std::string> again = road;
    again.insert(again.end(), {"--stream", commentFact(text, "random_stream")});
    EXPECT_EQ(withoutComments(readFile(generate("again.csv", again))), withoutComments(text)) << c.named;
    heights.push_back(withoutComments(text));
  }
  EXPECT_EQ(heights[0], heights[1]);
  EXPECT_NE(heights[0], heights[2]);
  const ToolRun refused = runTool({"generate", "--class", "6", "--points", "16", "--seed", "1", "--stream", "pcg"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--stream takes philox or mt19937, not 'pcg'"), std::string::npos) << refused.err;
}

TEST_F(Provenance, LeadInAndCutOutAreFactsAsWell) {
  const std::string text = readFile(generate(
      "road.csv", {"--iso8608", "D", "--points", "100", "--tracks", "1", "--lead-in", "2", "--no-periodic", "--seed", "3"}));
  EXPECT_EQ(commentFact(text, "road_class"), "ISO 8608 class D");
  EXPECT_EQ(commentFact(text, "road_class_code"), "none");
  EXPECT_EQ(commentFact(text, "iso8608_class"), "D");
  EXPECT_EQ(commentFact(text, "track_positions_m"), "0");
  EXPECT_EQ(commentFact(text, "lead_in_m"), "2");
  EXPECT_EQ(commentFact(text, "lead_in_blend_m"), "1");
  EXPECT_EQ(commentFact(text, "periodic"), "no");
  EXPECT_EQ(commentFact(text, "points"), "100");
  EXPECT_EQ(commentFact(text, "synthesized_points"), "200");
}

// In OpenCRG the same facts are records of the comment block, and the
// positions are those the header gives the long sections.
TEST_F(Provenance, CrgCommentBlockHoldsTheFacts) {
  const std::string text = readFile(generate(
      "road.crg", {"--class", "6", "--points", "64", "--tracks", "3", "--track-spacing", "0.6", "--format", "crg",
                   "--seed", "42"}));
  const niwelak::testing::CrgFile crg = niwelak::testing::parseCrg(text);
  const auto has = [&](const std::string& record) {
    return std::find(crg.header.begin(), crg.header.end(), record) != crg.header.end();
  };
  EXPECT_TRUE(has("seed: 42"));
  EXPECT_TRUE(has("road_class_code: 6"));
  EXPECT_TRUE(has("track_positions_m: -0.6,0,0.6"));
  EXPECT_TRUE(has("periodic: yes"));
  EXPECT_DOUBLE_EQ(crg.sectionV(0), -0.6);
  EXPECT_DOUBLE_EQ(crg.sectionV(2), 0.6);
  for (const std::string& record : crg.header) {
    EXPECT_LE(record.size(), 72u) << record;
  }
  // The comment block ends at the first record that starts with $.
  std::size_t end = 1;
  while (crg.header[end].rfind('$', 0) != 0) ++end;
  EXPECT_EQ(crg.header[end], "$");
  EXPECT_EQ(crg.header[end + 1], "$ROAD_CRG");
}

// The command line is data: every word comes back from a shell exactly,
// and nothing in it runs.
TEST_F(Provenance, CommandLineIsRecordedQuotedAndNeverRun) {
  const std::string awkward = path("road $(touch RAN) 'q'\n\x01\xff.csv");
  const ToolRun run = runTool({"generate", "--class", "6", "--points", "16", "--seed", "1", "-o", awkward});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = readFile(awkward);
  const std::string command = commentFact(text, "command");
  for (const std::string& line : linesOf(text)) {
    if (line.rfind('#', 0) == 0) {
      EXPECT_EQ(line.find('\x01'), std::string::npos);
    }
  }
  const ToolRun words = runCommand("/bin/bash", {"-c", "printf '%s\\0' " + command}, directory_);
  ASSERT_EQ(words.exitCode, 0) << words.err;
  std::vector<std::string> expected = {NIWELAK_TOOL_BINARY, "generate", "--class", "6", "--points", "16", "--seed",
                                       "1", "-o", awkward};
  std::string joined;
  for (const std::string& w : expected) joined += w + '\0';
  EXPECT_EQ(words.out, joined) << command;
  EXPECT_FALSE(fs::exists(path("RAN")));
}

// ------------------------------------------------- the wyn's sidecar

// The sidecar, read by an independent JSON reader: the facts with their
// types, and the size and FNV-1a hash of the very bytes of the wyn file.
const char* const READ_SIDECAR = R"py(
import json, os, sys
wyn, sidecar = sys.argv[1], sys.argv[2]
facts = json.load(open(sidecar, encoding="utf-8"))
data = open(wyn, "rb").read()
h = 14695981039346656037
for b in data:
    h = ((h ^ b) * 1099511628211) % (1 << 64)
assert facts["file_bytes"] == len(data), facts["file_bytes"]
assert facts["file_fnv1a64"] == "%016x" % h, (facts["file_fnv1a64"], "%016x" % h)
assert facts["seed"] == "7" and facts["seed_source"] == "given"
assert facts["format"] == "wyn" and facts["blocks"] == 6 and facts["tracks"] == 3 and facts["realizations"] == 2
assert facts["track_positions_m"] == [-0.7, 0, 0.7], facts["track_positions_m"]
assert facts["periodic"] is True and facts["step_m"] == 0.1 and facts["points"] == 64
print("sidecar ok")
)py";

TEST_F(Provenance, SidecarOfAWynFileRoundTripsThroughInfoAndExport) {
  const std::string wyn = generate("roads.wyn", {"--iso8608", "C", "--points", "64", "--tracks", "3", "--realizations",
                                                 "2", "--format", "wyn", "--seed", "7"});
  ASSERT_TRUE(fs::is_regular_file(wyn + ".json"));
  if (havePython()) {
    writeFile(path("read.py"), READ_SIDECAR);
    const ToolRun read = runCommand("/usr/bin/python3", {path("read.py"), wyn, wyn + ".json"});
    EXPECT_EQ(read.exitCode, 0) << read.out << read.err;
  }

  const ToolRun info = runTool({"info", wyn});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_TRUE(info.err.empty()) << info.err;
  EXPECT_NE(info.out.find("made by      niwelak-tool " NIWELAK_VERSION " (from its sidecar " + wyn + ".json)"),
            std::string::npos)
      << info.out;
  // Block (r - 1) 3 + t is track t of realization r.
  const char* const positions[] = {"-0.7", "0", "0.7"};
  for (int block = 1; block <= 6; ++block) {
    const int r = (block - 1) / 3 + 1, t = (block - 1) % 3 + 1;
    const std::string origin = "Block " + std::to_string(block) + " (lines ";
    const std::size_t at = info.out.find(origin);
    ASSERT_NE(at, std::string::npos) << origin;
    const std::string line = linesOf(info.out.substr(at))[1];
    EXPECT_EQ(line, "  origin       generated: seed 7, realization " + std::to_string(r) + " of 2, track " +
                        std::to_string(t) + " of 3 at v = " + positions[t - 1] + " m; ISO 8608 class C");
  }

  // export carries where the block came from and the sidecar's facts.
  const ToolRun exported = runTool({"export", wyn, "--block", "5", "-o", path("b5.csv")});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const std::string csv = readFile(path("b5.csv"));
  EXPECT_EQ(commentFact(csv, "input_profiles"), "block 5");
  EXPECT_EQ(commentFact(csv, "origin"), "generated: seed 7, realization 2 of 2, track 2 of 3 at v = 0 m; ISO 8608 class C");
  EXPECT_EQ(commentFact(csv, "input.seed"), "7");
  EXPECT_EQ(commentFact(csv, "input.track_positions_m"), "-0.7,0,0.7");
  EXPECT_EQ(commentFact(csv, "periodic"), "yes");
  // The OpenCRG export in its comment block.
  const ToolRun crg = runTool({"export", wyn, "--block", "5", "--format", "crg", "-o", path("b5.crg")});
  ASSERT_EQ(crg.exitCode, 0) << crg.err;
  const niwelak::testing::CrgFile surface = niwelak::testing::parseCrg(readFile(path("b5.crg")));
  for (const char* record : {"input_profiles: block 5", "input.seed: 7", "input.track_positions_m: -0.7,0,0.7"}) {
    EXPECT_NE(std::find(surface.header.begin(), surface.header.end(), record), surface.header.end()) << record;
  }
  // And so does info on what export wrote.
  const ToolRun again = runTool({"info", path("b5.csv")});
  EXPECT_NE(again.out.find("  origin       written by export from " + wyn + " (block 5): generated: seed 7"),
            std::string::npos)
      << again.out;
}

struct SidecarDamage {
  const char* name;
  const char* from;  // replaced in the sidecar's text; empty: the sidecar is replaced by `to` whole
  const char* to;
  const char* says;
};

class SidecarThatDoesNotFit : public Provenance, public ::testing::WithParamInterface<SidecarDamage> {};

// Reported, ignored, and never used: info says each block's origin as for
// a file without one, and export records the block's own facts instead.
TEST_P(SidecarThatDoesNotFit, IsReportedAndIgnored) {
  const SidecarDamage& d = GetParam();
  const std::vector<std::string> road = {"--class", "6", "--points", "64", "--tracks", "2", "--realizations", "2",
                                         "--format", "wyn"};
  std::vector<std::string> first = road, second = road;
  first.insert(first.end(), {"--seed", "1"});
  second.insert(second.end(), {"--seed", "2"});
  const std::string wyn = generate("roads.wyn", first);
  std::string sidecar = readFile(wyn + ".json");
  const std::string name = d.name;
  if (name == "ForeignSidecar" || name == "ReplacedFile") {
    // Another run of the same shape: its sidecar beside this file, or its
    // file beside this sidecar.
    const std::string other = generate("other.wyn", second);
    if (name == "ForeignSidecar") {
      fs::copy_file(other + ".json", wyn + ".json", fs::copy_options::overwrite_existing);
    } else {
      fs::copy_file(other, wyn, fs::copy_options::overwrite_existing);
    }
  } else if (name == "Truncated") {
    writeFile(wyn + ".json", sidecar.substr(0, sidecar.find('\n', 2) + 8));
  } else if (name == "Directory") {
    fs::remove(wyn + ".json");
    fs::create_directory(wyn + ".json");
  } else if (*d.from == '\0') {
    writeFile(wyn + ".json", d.to);
  } else {
    const std::size_t at = sidecar.find(d.from);
    ASSERT_NE(at, std::string::npos) << d.from;
    writeFile(wyn + ".json", sidecar.replace(at, std::string(d.from).size(), d.to));
  }

  const ToolRun info = runTool({"info", wyn});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.err.rfind("niwelak-tool info: note: " + wyn + ".json: ", 0), 0u) << info.err;
  EXPECT_NE(info.err.find(d.says), std::string::npos) << info.err;
  EXPECT_NE(info.err.find("the sidecar is ignored"), std::string::npos) << info.err;
  EXPECT_EQ(info.out.find("generated: seed"), std::string::npos) << info.out;
  EXPECT_EQ(info.out.find("made by"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("  origin       pass 3 of the program (the sidecar beside the file does not describe it"),
            std::string::npos)
      << info.out;

  const ToolRun exported = runTool({"export", wyn, "--block", "3", "-o", path("b3.csv")});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_NE(exported.err.find(d.says), std::string::npos) << exported.err;
  const std::string csv = readFile(path("b3.csv"));
  EXPECT_EQ(commentFact(csv, "input.seed"), "(absent)");
  EXPECT_EQ(commentFact(csv, "input.pass"), "3");
  EXPECT_EQ(commentFact(csv, "input.road_class_code"), "6");
}

const SidecarDamage damages[] = {
    {"NotJson", "", "roads, seed 1\n", "it is not the JSON object of a sidecar: line 1"},
    {"Truncated", "", "", "it is not the JSON object of a sidecar: line 3: the string does not end"},
    {"NotWyn", "\"format\": \"wyn\"", "\"format\": \"csv\"", "it is not the sidecar of a wyn file"},
    {"WithoutSeed", "\"seed\": \"1\",", "", "it does not give seed"},
    {"BlockCount", "\"realizations\": 2,", "\"realizations\": 1,", "do not agree with each other"},
    {"Points", "\"points\": 64,", "\"points\": 128,", "it gives 128 points a track, block 1 holds 64"},
    {"Step", "\"step_m\": 0.1,", "\"step_m\": 0.2,", "it gives a step of 0.2 m, block 1 one of 0.100000001 m"},
    {"ForeignSidecar", "", "", "it was written for a file of other content"},
    {"ReplacedFile", "", "", "it was written for a file of other content"},
    {"Directory", "", "", "it is not a regular file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SidecarThatDoesNotFit, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

// A sidecar that describes more blocks than the file has is caught by the
// count before anything else.
TEST_F(Provenance, SidecarOfMoreBlocksThanTheFileHolds) {
  const std::string wyn = generate("roads.wyn", {"--class", "6", "--points", "64", "--tracks", "2", "--realizations",
                                                 "2", "--format", "wyn", "--seed", "1"});
  std::string sidecar = readFile(wyn + ".json");
  for (const auto& [from, to] : {std::pair{"\"realizations\": 2,", "\"realizations\": 3,"},
                                 std::pair{"\"blocks\": 4,", "\"blocks\": 6,"}}) {
    sidecar.replace(sidecar.find(from), std::string(from).size(), to);
  }
  sidecar.replace(sidecar.find("\"realization_numbers\": \"1 to 2\""), 31, "\"realization_numbers\": \"1 to 3\"");
  writeFile(wyn + ".json", sidecar);
  const ToolRun info = runTool({"info", wyn});
  EXPECT_NE(info.err.find("it describes 6 blocks, the file holds 4"), std::string::npos) << info.err;
}

// Beside a regular file only: standard output gets a note instead, a
// link gets its sidecar beside the link, and a sidecar path that cannot
// be written refuses the run before anything is written.
TEST_F(Provenance, SidecarIsWrittenBesideARegularFileOnly) {
  const std::vector<std::string> road = {"generate", "--class", "6", "--points", "64", "--format", "wyn", "--seed", "4"};
  std::vector<std::string> args = road;
  args.insert(args.end(), {"-o", "-"});
  const ToolRun toStdout = runCommand(NIWELAK_TOOL_BINARY, args, directory_);
  ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
  EXPECT_NE(toStdout.err.find("note: no sidecar: it is written only beside a regular file given with -o"),
            std::string::npos)
      << toStdout.err;
  EXPECT_TRUE(fs::is_empty(directory_));
  // Without its sidecar such a file still shows it is not the program's:
  // a class named by its level has code 0, in no catalogue.
  std::vector<std::string> byLevel = {"generate", "--level", "256e-6", "--points", "64", "--format", "wyn", "--seed",
                                      "4", "-o", "-"};
  writeFile(path("bare.wyn"), runTool(byLevel).out);
  const ToolRun bare = runTool({"info", path("bare.wyn")});
  EXPECT_NE(bare.out.find("  origin       generated, not by the program (road code 0 is in no catalogue of the "
                          "program), and without the sidecar that would say how\n"),
            std::string::npos)
      << bare.out;
  EXPECT_TRUE(bare.err.empty()) << bare.err;
  fs::remove(path("bare.wyn"));

  fs::create_directory(path("real"));
  fs::create_symlink("real/target.wyn", path("link.wyn"));
  args = road;
  args.insert(args.end(), {"-o", path("link.wyn")});
  ASSERT_EQ(runTool(args).exitCode, 0);
  EXPECT_TRUE(fs::is_regular_file(path("real/target.wyn")));
  EXPECT_TRUE(fs::is_symlink(path("link.wyn")));
  EXPECT_TRUE(fs::is_regular_file(path("link.wyn.json")));
  EXPECT_NE(runTool({"info", path("link.wyn")}).out.find("generated: seed 4"), std::string::npos);

  fs::create_directory(path("taken.wyn.json"));
  args = road;
  args.insert(args.end(), {"-o", path("taken.wyn")});
  const ToolRun refused = runTool(args);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("taken.wyn.json"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("the sidecar of"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(path("taken.wyn")));
  for (const auto& e : fs::directory_iterator(directory_)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

// ------------------------------------------------ files read by others

// A generated CSV says whether it repeats, and excite follows it; it
// records its track spacing, so --track-width needs no --track-spacing.
TEST_F(Provenance, ExciteTakesWhatTheCsvSaysOfItself) {
  const struct {
    const char* option;
    const char* spline;
  } cases[] = {{"--seed", "periodic cubic spline"}, {"--no-periodic", "not-a-knot cubic spline"}};
  for (const auto& c : cases) {
    std::vector<std::string> options = {"--class", "6", "--points", "64", "--tracks", "4", "--track-spacing", "0.5",
                                        "--seed", "8"};
    if (std::string(c.option) != "--seed") options.push_back(c.option);
    const std::string road = generate("road.csv", options);
    const ToolRun run = runTool({"excite", road, "--speed", "10", "--track-width", "1.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(c.spline), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("the file does not say"), std::string::npos) << run.err;
    EXPECT_EQ(linesOf(run.out)[0], "t_s,front1_z_m,front1_dzdt_m_per_s,front4_z_m,front4_dzdt_m_per_s");
    EXPECT_EQ(commentFact(run.out, "input_profiles"), "track1_m, track4_m");
    EXPECT_NE(commentFact(run.out, "origin").find("track 1 of 4 at v = -0.75 m"), std::string::npos);
    EXPECT_NE(commentFact(run.out, "origin").find("track 4 of 4 at v = 0.75 m"), std::string::npos);
    EXPECT_EQ(commentFact(run.out, "input.seed"), "8");
    EXPECT_EQ(commentFact(run.out, "speed_m_per_s"), "10");
  }
  // With a track taken out, the recorded spacing no longer says where the
  // others lie.
  std::string cut;
  for (const std::string& line : linesOf(readFile(path("road.csv")))) {
    cut += (line.rfind('#', 0) == 0 ? line : line.substr(0, line.rfind(','))) + "\n";
  }
  writeFile(path("cut.csv"), cut);
  const ToolRun three = runTool({"excite", path("cut.csv"), "--speed", "10", "--track-width", "1"});
  EXPECT_EQ(three.exitCode, 2);
  EXPECT_NE(three.err.find("give --track-spacing"), std::string::npos) << three.err;
  // A CSV that says nothing of itself still needs the spacing.
  writeFile(path("plain.csv"), "x_m,left_m,right_m\n0,0,0\n0.1,0.001,0.002\n0.2,0,0.001\n0.3,0.001,0\n");
  const ToolRun plain = runTool({"excite", path("plain.csv"), "--speed", "10", "--track-width", "1"});
  EXPECT_EQ(plain.exitCode, 2);
  EXPECT_NE(plain.err.find("which this CSV does not record: give --track-spacing"), std::string::npos) << plain.err;
}

TEST_F(Provenance, InfoShowsWhereEachTrackOfACsvCameFrom) {
  const std::string road = generate("road.csv", {"--class", "6", "--points", "64", "--tracks", "2", "--realizations",
                                                 "2", "--seed", "5"});
  const ToolRun info = runTool({"info", road});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("Track 3 (realization 2, track1_m)\n  origin       generated: seed 5, realization 2 of 2, "
                          "track 1 of 2 at v = -0.35 m; catalogue code 6, in ISO 8608 class B\n"),
            std::string::npos)
      << info.out;
  writeFile(path("plain.csv"), "x_m,z_m\n0,0\n0.1,0.001\n0.2,0\n");
  EXPECT_NE(runTool({"info", path("plain.csv")}).out.find("  origin       not recorded in the file\n"),
            std::string::npos);
  // A file handed over may say anything of itself: what info prints of it
  // holds no control sequence for the terminal.
  writeFile(path("hostile.csv"), "x_m,z_m\n# tool_version: 1\x1b]0;owned\x07\n# command: ls \x1b[2J\n0,0\n0.1,0.001\n");
  const ToolRun hostile = runTool({"info", path("hostile.csv")});
  ASSERT_EQ(hostile.exitCode, 0) << hostile.err;
  EXPECT_EQ(hostile.out.find('\x1b'), std::string::npos) << hostile.out;
  EXPECT_NE(hostile.out.find("made by      niwelak-tool 1\\x1B]0;owned\\x07"), std::string::npos) << hostile.out;
  EXPECT_NE(hostile.out.find("ls \\x1B[2J"), std::string::npos) << hostile.out;
  // The program writes one block a pass.
  const ToolRun program = runTool({"info", std::string(TOOL_FIXTURES) + "/two_blocks.wyn"});
  EXPECT_NE(program.out.find("Block 2 (lines 84-143)\n  origin       pass 2 of the program\n"), std::string::npos)
      << program.out;
}

}  // namespace
}  // namespace niwelak::internal
