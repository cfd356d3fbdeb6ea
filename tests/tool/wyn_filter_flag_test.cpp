// The summary of every block of `generate --format wyn` says whether the
// tyre filter was on: the record " IFILTR =" with I5 right after the IST
// record " IST    =    0", then the SLA record "   SLA =" F15.7 " [m]"
// after the contact-patch heading.  The records are the results file's
// layout, written here from its edit descriptors by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

TEST(WynFilterFlag, IfiltrIsOneWithTheTyreFilterAndZeroWithout) {
  struct Case {
    std::vector<std::string> options;
    std::string ifiltr, sla;  // I5 of IFILTR, F15.7 of SLA
  };
  const Case cases[] = {
      {{"--tyre", "0.1"}, "    1", "      0.1000000"},
      {{"--tyre", "0.25"}, "    1", "      0.2500000"},
      {{}, "    0", "      0.0000000"},
      {{"--tyre", "0"}, "    0", "      0.0000000"},
  };
  char pattern[] = "/tmp/niwelak-ifiltr-test-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  for (const Case& c : cases) {
    const std::string out = directory + "/road.wyn";
    std::vector<std::string> args = {"generate", "--class", "6", "--points", "256", "--tracks", "3",
                                     "--realizations", "2", "--format", "wyn", "--seed", "3", "-o", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testing::ToolRun run = testing::runTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = records(testing::readFile(out));
    std::size_t ist = 0, ifiltr = 0, sla = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == " IST    =    0") {
        ++ist;
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(lines[i + 1], " IFILTR =" + c.ifiltr) << "after IST, record " << i + 2;
      }
      if (lines[i].rfind(" IFILTR =", 0) == 0) ++ifiltr;
      if (lines[i] == "   SLA =" + c.sla + " [m]") ++sla;
    }
    // One block per track of each realization.
    EXPECT_EQ(ist, 6u);
    EXPECT_EQ(ifiltr, 6u);
    EXPECT_EQ(sla, 6u);
    fs::remove(out);
    fs::remove(out + ".json");
  }
  fs::remove_all(directory);
}

}  // namespace
}  // namespace niwelak::internal
