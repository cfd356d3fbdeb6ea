// The tool's exit codes and messages on hand-written files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "provenance_lines.h"
#include "run_tool.h"
#include "tool_fixtures.h"

namespace niwelak::internal {
namespace {

using testing::runTool;

std::string fixturePath(const std::string& name) { return std::string(TOOL_FIXTURES) + "/" + name; }

TEST(ToolCommands, MalformedFileExitsWithTwoAndNamesTheLine) {
  const std::string path =
      std::filesystem::temp_directory_path() / ("niwelak-tool-damaged-" + std::to_string(::getpid()) + ".wyn");
  testing::writeFile(path, testing::firstLines(testing::fixture("two_blocks.wyn"), 29));
  for (const char* command : {"info", "check"}) {
    const auto run = runTool({command, path});
    EXPECT_EQ(run.exitCode, 2) << command;
    EXPECT_NE(run.err.find(path + ":30: the file ends here; expected two numbers XOD(3) and X(3), the abscissa and "
                                  "height of node 3 of 4 of the profile"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(runTool({"export", path, "-o", path + ".csv"}).exitCode, 2);
  EXPECT_EQ(runTool({"plot", path, "-o", path + ".svg"}).exitCode, 2);
  EXPECT_EQ(runTool({"info", "/nonexistent/NIWZBIOR.WYN"}).exitCode, 2);
  std::filesystem::remove(path);
}

// The fixture's spline table was made up, not computed: the check must
// see that, and must say it cannot check what the asterisks hide.
TEST(ToolCommands, CheckOfInconsistentFixtureFails) {
  const auto run = runTool({"check", fixturePath("two_blocks.wyn")});
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("FAILS"), std::string::npos);
  EXPECT_NE(run.out.find("NOT RUN"), std::string::npos);
  EXPECT_NE(run.out.find("X(2) on line 112 is asterisks"), std::string::npos) << run.out;
}

TEST(ToolCommands, InfoListsFieldsWithoutANumber) {
  const auto run = runTool({"info", fixturePath("two_blocks.wyn")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("line 112, column 17: X(2) is asterisks"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("line 128, column 10: ALX is asterisks"), std::string::npos);
}

// Replacing a file is no surprise: every subcommand that writes one says so.
TEST(ToolCommands, HelpSaysExistingFilesAreReplaced) {
  for (const char* command : {"export", "plot", "generate", "classes"}) {
    const auto run = runTool({command, "--help"});
    EXPECT_EQ(run.exitCode, 0) << command;
    EXPECT_NE(run.out.find("existing regular file is replaced"), std::string::npos) << command << run.out;
  }
}

TEST(ToolCommands, ExportWritesMissingHeightsAsNaN) {
  const auto run = runTool({"export", fixturePath("two_blocks.wyn"), "--block", "2"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testing::withoutComments(run.out), "x_m,z_m\n0,0.01\n0.1,NaN\n0.2,-0.005\n0.3,0\n");
  EXPECT_NE(run.err.find("X(2) is asterisks"), std::string::npos);
}

}  // namespace
}  // namespace niwelak::internal
