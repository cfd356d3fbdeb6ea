// Every subcommand under an address-space limit (ulimit -v, which is
// RLIMIT_AS) too small for its work: the tool's own message with the
// figures, exit 2 and no output file, never an abort inside FFTW (exit
// 134) nor a bare "std::bad_alloc".
//
// AddressSanitizer reserves terabytes of address space for its shadow
// memory, so a sanitized build cannot start under such a limit at all:
// there these cases are skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "run_tool.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;
using testing::runTool;
using testing::ToolRun;

// The tool under `ulimit -v kib`, set by the shell that then becomes it.
ToolRun underAddressLimit(long kib, const std::vector<std::string>& args) {
  std::vector<std::string> shell = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                                    NIWELAK_TOOL_BINARY};
  shell.insert(shell.end(), args.begin(), args.end());
  return runCommand("/bin/bash", shell);
}

class MemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef NIWELAK_UNDER_ASAN
    GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
#endif
    char pattern[] = "/tmp/niwelak-memory-test-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!directory_.empty()) fs::remove_all(directory_);
  }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  // Exit 2, the message with its figures and the bound that set them, and
  // nothing left where the output was to go.
  void expectRefused(const ToolRun& run, const std::string& what, const std::string& output) {
    EXPECT_EQ(run.exitCode, 2) << what << run.err;
    // Refused when it runs short, or up front when its input alone is more
    // than the tool may hold.
    const bool shortage = run.err.find("not enough memory: ") != std::string::npos;
    const bool inputTooLarge = run.err.find(" the tool may hold of one input (half the ") != std::string::npos;
    EXPECT_TRUE(shortage || inputTooLarge) << what << run.err;
    EXPECT_NE(run.err.find(" MiB "), std::string::npos) << what << run.err;
    EXPECT_NE(run.err.find("the address-space limit of "), std::string::npos) << what << run.err;
    EXPECT_EQ(run.err.find("std::bad_alloc"), std::string::npos) << what << run.err;
    if (!output.empty()) {
      EXPECT_FALSE(fs::exists(output)) << what << ": " << output << " left behind";
    }
    for (const auto& entry : fs::directory_iterator(directory_)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name, "road.npy") << what << ": left " << name;
    }
  }

  std::string directory_;
};

// 2^25 points of two tracks are 512 MiB of heights: far beyond 290 MiB of
// address space, whatever the format, one realization or several.
TEST_F(MemoryLimit, GenerateRefusesWhatTheAddressSpaceCannotHold) {
  const std::vector<std::vector<std::string>> cases = {
      {"--points", "33554432", "--format", "csv"},
      {"--points", "33554432", "--format", "npy"},
      {"--points", "33554432", "--format", "wyn"},
      {"--points", "8388608", "--realizations", "4", "--format", "npy"},
      {"--points", "16777216", "--no-periodic", "--tyre", "0.1", "--format", "crg"},
  };
  for (const auto& c : cases) {
    const std::string out = path("out");
    std::vector<std::string> args = {"generate", "--class", "6", "--seed", "1", "-o", out};
    args.insert(args.end(), c.begin(), c.end());
    std::string what;
    for (const std::string& a : c) what += a + " ";
    const ToolRun run = underAddressLimit(300000, args);
    expectRefused(run, what, out);
    EXPECT_NE(run.err.find("points x 2 tracks need"), std::string::npos) << what << run.err;
  }
}

// Where the limit leaves room for the heights but not for the transform's
// own tables, FFTW's allocation would fail inside it and end the process:
// the plan counts them.  A run that the plan lets through completes.
TEST_F(MemoryLimit, GenerateEitherCompletesOrRefusesAtEveryLimit) {
  int completed = 0, refused = 0;
  for (long kib : {120000L, 200000L, 280000L, 330000L, 400000L, 450000L, 500000L, 600000L}) {
    const std::string out = path("out.npy");
    const ToolRun run = underAddressLimit(
        kib, {"generate", "--class", "6", "--points", "4194304", "--seed", "1", "--format", "npy", "-o", out});
    if (run.exitCode == 0) {
      EXPECT_TRUE(fs::exists(out)) << kib;
      fs::remove(out);
      ++completed;
    } else {
      expectRefused(run, "ulimit -v " + std::to_string(kib), out);
      ++refused;
    }
  }
  // Both outcomes were met: the limits span the run's needs.
  EXPECT_GT(completed, 0);
  EXPECT_GT(refused, 0);
}

// The analyses of a 64 MiB file of roads under 120 MB of address space:
// the roads in memory, their transform and their tables do not fit.
// (export and plot read results files, not these.)
TEST_F(MemoryLimit, AnalysesReportTheShortageWithTheirFigures) {
  const std::string input = path("road.npy");
  const ToolRun made =
      runTool({"generate", "--class", "6", "--points", "4194304", "--format", "npy", "--seed", "2", "-o", input});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string out = path("out.csv");
  const std::vector<std::vector<std::string>> cases = {
      {"info", input},
      {"check", input},
      {"psd", input, "-o", out},
      {"psd", input, "--method", "welch", "-o", out},
      {"iri", input, "-o", out},
      {"excite", input, "--speed", "20", "-o", out},
  };
  for (const auto& c : cases) {
    for (long kib : {120000L, 150000L}) {
      std::string what = "ulimit -v " + std::to_string(kib) + ": ";
      for (const std::string& a : c) what += a + " ";
      const ToolRun run = underAddressLimit(kib, c);
      // At the larger limit some fit (the IRI holds no transform); the
      // smaller holds none of them.
      if (kib > 120000 && run.exitCode == 0) {
        fs::remove(out);
        continue;
      }
      expectRefused(run, what, out);
    }
  }
}

}  // namespace
}  // namespace niwelak::internal
