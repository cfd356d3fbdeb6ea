// generate --again FILE: the road a generated file records, made again from
// its provenance alone, bit for bit, in every format; and the files it
// cannot be made from, refused by the fact that is wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "provenance_lines.h"
#include "run_tool.h"
#include "scratch_test.h"

namespace niwelak::internal::testing {
namespace {

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The bytes of a file without the line of its command (and, in npy, the
// padding of the header, whose length follows the command's): all else of
// two runs of the same road must agree.
std::string withoutCommand(const std::string& bytes, const std::string& format) {
  if (format == "npy") {
    const std::size_t length = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    std::string header = bytes.substr(10, length);
    const std::size_t at = header.find("\"command\": \"");
    const std::size_t end = header.find("\", \"", at);
    if (at != std::string::npos && end != std::string::npos) header.erase(at, end + 4 - at);
    while (!header.empty() && (header.back() == ' ' || header.back() == '\n')) header.pop_back();
    return header + '\n' + bytes.substr(10 + length);
  }
  std::string out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string line = bytes.substr(at, end - at);
    if (line.rfind("NIWELAK command: ", 0) != 0) out += line;
    at = end;
  }
  return withoutCommandLine(out);
}

struct AgainCase {
  const char* name;
  const char* format;
  std::vector<std::string> options;
};

// Every format, with a spread of what makes a road: each way of naming a
// class (the drawn level among them), the band, the tyre filter, WKO, a
// Laplace road's kurtosis and hold, tracks and spacing, step, lead-in and
// blend, a road cut out of a longer one, targets, several realizations,
// a seed drawn rather than given.
const AgainCase CASES[] = {
    {"csv, ISO class of a drawn level, Laplace, lead-in, not periodic, target rms",
     "csv",
     {"--iso8608", "C", "--class-level", "random", "--points", "700", "--step", "0.05", "--tracks", "3",
      "--spacing", "0.4", "--kurtosis", "5", "--variance-hold", "3", "--lead-in", "2", "--blend", "0.6",
      "--no-periodic", "--target-rms", "0.004", "--realizations", "3", "--seed", "77"}},
    {"csv, drawn seed", "csv", {"--class", "6", "--points", "256"}},
    {"npy, explicit class, target IRI of each track, lead-in",
     "npy",
     {"--we", "2.5", "--gwm0", "3e-6", "--points", "512", "--band", "0.2,50", "--coherence", "0.5", "--lead-in",
      "1", "--target-iri", "3", "--target-iri-of", "each", "--realizations", "2", "--seed", "5"}},
    {"crg text double, a level and waviness, one track, tyre filter",
     "crg",
     {"--double", "--level", "256e-6", "--waviness", "2.5", "--tracks", "1", "--spacing", "0.9", "--tyre", "0.1",
      "--length", "80", "--seed", "12"}},
    {"crg binary, Laplace, not periodic",
     "crg-binary",
     {"--class", "31", "--kurtosis", "4", "--no-periodic", "--points", "900", "--seed", "3"}},
    {"wyn, several realizations and tracks",
     "wyn",
     {"--class", "12", "--realizations", "2", "--tracks", "4", "--spacing", "0.5", "--tyre", "0.1", "--points",
      "400", "--seed", "9"}},
    {"erd, ISO class, lead-in, target IRI of the mean",
     "erd",
     {"--iso8608", "B", "--lead-in", "3", "--target-iri", "2", "--points", "600", "--tracks", "2", "--seed",
      "2024"}},
};

class GenerateAgain : public ScratchTest {
 protected:
  std::string file(const std::string& format) const { return format == "crg-binary" ? "road.crg" : "road." + format; }
};

TEST_F(GenerateAgain, MakesTheSameBytesButForTheCommandInEveryFormat) {
  for (const AgainCase& c : CASES) {
    const std::string first = generate("first_" + file(c.format), join({"--format", c.format}, c.options));
    for (const char* jobs : {"1", "7"}) {
      const std::string again = scratch(std::string("again_") + jobs + "_" + file(c.format));
      // The format as the first run wrote it: its precision is no fact of the road.
      std::vector<std::string> args = {"generate", "--again", first, "--format", c.format, "--jobs", jobs, "-o", again};
      for (const std::string& o : c.options) {
        if (o == "--double") args.push_back(o);
      }
      const ToolRun run = runTool(args);
      ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
      EXPECT_EQ(run.err.find("drawn; give --seed"), std::string::npos) << c.name << ": the seed is the file's";
      const std::string a = readFile(first), b = readFile(again);
      ASSERT_FALSE(a.empty()) << c.name;
      EXPECT_TRUE(withoutCommand(a, c.format) == withoutCommand(b, c.format)) << c.name << ", --jobs " << jobs;
      if (std::string(c.format) != "wyn") {
        EXPECT_TRUE(a != b) << c.name << ": the command that made each is recorded";
      } else {
        EXPECT_TRUE(a == b) << "a wyn file records its command in the sidecar alone";
        EXPECT_EQ(withoutCommandLine(readFile(first + ".json")), withoutCommandLine(readFile(again + ".json")));
      }
    }
  }
}

// The heights are the file's, in whatever format they are written again:
// the CSV of a road first written as npy is the CSV of the same run.
TEST_F(GenerateAgain, WritesTheRoadInTheFormatAskedFor) {
  const std::vector<std::string> options = {"--class", "6", "--points", "300", "--lead-in", "1", "--seed", "8",
                                            "--realizations", "2"};
  const std::string npy = generate("road.npy", join({"--format", "npy"}, options));
  const std::string csv = generate("road.csv", join({"--format", "csv"}, options));
  const std::string again = scratch("again.csv");
  const ToolRun run = runTool({"generate", "--again", npy, "-o", again});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(withoutCommand(readFile(csv), "csv"), withoutCommand(readFile(again), "csv"));
}

// Facts taken out or changed, each one the road's or one that follows from
// them; the message names the fact.
TEST_F(GenerateAgain, RefusesAProvenanceThatLacksAFactOrWasEdited) {
  const std::string road =
      readFile(generate("road.csv", {"--iso8608", "C", "--class-level", "random", "--kurtosis", "4", "--lead-in",
                                     "2", "--points", "256", "--seed", "31"}));
  struct Edit {
    const char* line;         // the start of the line changed
    const char* replacement;  // empty: the line taken out
    const char* named;        // what the message names
  };
  const Edit edits[] = {
      {"# seed: ", "", "'seed'"},
      {"# seed: ", "# seed: 12x", "'seed'"},
      {"# step_m: ", "", "'step_m'"},
      {"# tracks: ", "", "'tracks'"},
      {"# kurtosis: ", "", "'kurtosis'"},
      {"# lead_in_m: ", "# lead_in_m: two", "'lead_in_m'"},
      {"# periodic: ", "# periodic: maybe", "'periodic'"},
      {"# gd_n0_drawn_m3: ", "# gd_n0_drawn_m3: 0.0002", "'gd_n0_drawn_m3'"},
      {"# road_class_label: ", "# road_class_label: inny", "'road_class_label'"},
      {"# synthesized_points: ", "# synthesized_points: 512", "'synthesized_points'"},
      {"# iso8608_class: ", "# iso8608_class: D", "'iso8608_class'"},
      {"# random_stream: ", "# random_stream: pcg", "'random_stream'"},
      {"# subcommand: ", "# subcommand: filter", "filter, not by generate"},
      {"# periodic: ", "# periodic: yes\n# road_description: {}", "generate --road"},
  };
  for (const Edit& e : edits) {
    std::string text = road;
    std::size_t at = text.find(std::string("\n") + e.line);
    ASSERT_NE(at, std::string::npos) << e.line;
    const std::size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at, *e.replacement ? std::string(e.replacement) + "\n" : std::string());
    writeFile(scratch("edited.csv"), text);
    const ToolRun run = runTool({"generate", "--again", scratch("edited.csv"), "-o", scratch("out.csv")});
    EXPECT_EQ(run.exitCode, 2) << e.line << " -> " << e.replacement;
    EXPECT_NE(run.err.find(e.named), std::string::npos) << e.line << " -> " << e.replacement << ": " << run.err;
    EXPECT_NE(run.err.find("edited.csv"), std::string::npos) << run.err;
  }
  // A file that names no stream was made before there was a choice, by
  // the Mersenne Twister: its road is made again by that stream.
  const std::string twister =
      readFile(generate("twister.csv", {"--iso8608", "C", "--points", "256", "--seed", "31", "--stream", "mt19937"}));
  std::string unnamed = twister;
  const std::size_t line = unnamed.find("\n# random_stream: mt19937\n");
  ASSERT_NE(line, std::string::npos);
  unnamed.erase(line + 1, std::string("# random_stream: mt19937\n").size());
  writeFile(scratch("unnamed.csv"), unnamed);
  const ToolRun run = runTool({"generate", "--again", scratch("unnamed.csv"), "-o", scratch("out.csv")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(withoutCommand(readFile(scratch("out.csv")), "csv"), withoutCommand(twister, "csv"));
}

// Heights with no provenance, or another subcommand's: nothing says how
// they were made.
TEST_F(GenerateAgain, RefusesAFileNotMadeByGenerate) {
  std::string survey;
  for (int i = 0; i < 200; ++i) survey += std::to_string(0.1 * i) + " " + std::to_string(0.001 * (i % 7)) + "\n";
  writeFile(scratch("survey.txt"), survey);
  const std::string road = generate("road.csv", {"--class", "6", "--points", "256", "--seed", "1"});
  const std::string withoutSidecar =
      generate("road.wyn", {"--format", "wyn", "--class", "6", "--points", "256", "--seed", "1"});
  std::filesystem::remove(withoutSidecar + ".json");
  const std::string exported = scratch("exported.csv");
  ASSERT_EQ(runTool({"export", road, "--format", "csv", "-o", exported}).exitCode, 0);
  struct Case {
    std::string path;
    const char* said;
  };
  const Case cases[] = {{scratch("survey.txt"), "records no provenance"},
                        {std::string(TOOL_FIXTURES) + "/two_blocks.wyn", "two_blocks.wyn.json beside it, which is not there"},
                        {withoutSidecar, "road.wyn.json beside it, which is not there"},
                        {exported, "made by niwelak-tool export, not by generate"}};
  for (const Case& c : cases) {
    const ToolRun run = runTool({"generate", "--again", c.path, "-o", scratch("out.csv")});
    EXPECT_EQ(run.exitCode, 2) << c.path;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(scratch("out.csv")).good()) << "nothing is written";
  }
  const ToolRun missing = runTool({"generate", "--again", scratch("none.csv"), "-o", scratch("out.csv")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("none.csv"), std::string::npos) << missing.err;
}

// Every choice of the road is the file's: beside --again only where and
// how to write it, and the jobs.
TEST_F(GenerateAgain, TakesOnlyTheOutputFormatAndJobsBesideIt) {
  const std::string road = generate("road.csv", {"--class", "6", "--points", "256", "--seed", "1"});
  const std::vector<std::vector<std::string>> others = {
      {"--seed", "2"}, {"--tracks", "2"}, {"--class", "6"}, {"--points", "256"}, {"--kurtosis", "3"},
      {"--lead-in", "1"}, {"--realizations", "1"}, {"--no-periodic"}, {"--fit", road}, {"--target-rms", "0.01"}};
  for (const auto& other : others) {
    const ToolRun run = runTool(join({"generate", "--again", road, "-o", scratch("out.csv")}, other));
    EXPECT_EQ(run.exitCode, 2) << other[0];
    EXPECT_NE(run.err.find("not " + other[0]), std::string::npos) << run.err;
  }
  const ToolRun run = runTool(
      {"generate", "--again", road, "--format", "crg", "--binary", "--double", "--jobs", "3", "-o", scratch("out.crg")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
}  // namespace niwelak::internal::testing
