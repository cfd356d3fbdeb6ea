// Every CSV the tool writes, read by numpy and pandas with the calls the
// docs/formats.md gives, comment lines and all: the values they read are the
// values written, as Python's own float() reads each cell of the rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program/e2e/run_program.h"
#include "run_tool.h"

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;
using testing::runTool;
using testing::ToolRun;

// The calls of docs/formats.md, then the rows as written: the header, the
// comment lines after it, the rows of numbers; a column of text (the
// classes table) is read by genfromtxt as text and compared as text.
const char* const READ_CSV = R"py(
import sys, math, numpy as np, pandas as pd

def written(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    assert lines[-1] == "", "the file ends with a line feed"
    header = lines[0].split(",")
    comments = [l for l in lines[1:-1] if l.startswith("#")]
    rows = [l.split(",") for l in lines[1:-1] if not l.startswith("#")]
    return header, comments, rows

def number(cell):
    try:
        return float(cell)
    except ValueError:
        return None

def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b

for path in sys.argv[1:]:
    header, comments, rows = written(path)
    numeric = [all(number(r[c]) is not None for r in rows) for c in range(len(header))]
    frame = pd.read_csv(path, comment="#", float_precision="round_trip")
    assert list(frame.columns) == header, (path, list(frame.columns))
    assert frame.shape == (len(rows), len(header)), (path, frame.shape)
    if all(numeric):
        plain = np.loadtxt(path, delimiter=",", comments="#", skiprows=1, ndmin=2)
        named = np.genfromtxt(path, delimiter=",", names=True, comments="#")
        assert plain.shape == (len(rows), len(header)), (path, plain.shape)
        assert list(named.dtype.names) == header, (path, named.dtype.names)
        for c, name in enumerate(header):
            for i, r in enumerate(rows):
                v = float(r[c])
                assert same(plain[i, c], v), (path, i, name, plain[i, c], r[c])
                assert same(named[name][i], v), (path, i, name, named[name][i], r[c])
                assert same(frame[name].iloc[i], v), (path, i, name, frame[name].iloc[i], r[c])
        # pandas' own default parser is close, not exact.
        default = pd.read_csv(path, comment="#").to_numpy(dtype=float)
        assert np.allclose(default, plain, rtol=2e-12, atol=0, equal_nan=True), path
    else:
        named = np.genfromtxt(path, delimiter=",", names=True, dtype=None, encoding="utf-8", comments="#")
        assert list(named.dtype.names) == header, (path, named.dtype.names)
        for c, name in enumerate(header):
            for i, r in enumerate(rows):
                if numeric[c]:
                    assert same(float(named[name][i]), float(r[c])), (path, i, name)
                    assert same(float(frame[name].iloc[i]), float(r[c])), (path, i, name)
                else:
                    assert str(named[name][i]) == r[c], (path, i, name, named[name][i], r[c])
                    shown = frame[name].iloc[i]
                    assert (r[c] == "" and pd.isna(shown)) or str(shown) == r[c], (path, i, name, shown, r[c])
    print("read", path, len(rows), "rows", len(comments), "comment lines")
)py";

bool havePythonReaders() {
  return runCommand("/usr/bin/python3", {"-c", "import numpy, pandas"}).exitCode == 0;
}

TEST(CsvReaders, NumpyAndPandasReadEveryCsvAsWritten) {
  if (!havePythonReaders()) GTEST_SKIP() << "python3 with numpy and pandas is not installed";
  char pattern[] = "/tmp/niwelak-csv-readers-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const auto at = [&](const std::string& name) { return dir + "/" + name; };
  const std::string fixture = std::string(TOOL_FIXTURES) + "/two_blocks.wyn";
  const std::vector<std::string> road = {"--class", "6", "--points", "128", "--seed", "11"};
  const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::vector<std::string>> runs = {
      join(join({"generate"}, road), {"-o", at("generated.csv")}),
      join(join({"generate"}, road), {"--realizations", "3", "--tracks", "3", "-o", at("realizations.csv")}),
      join(join({"generate"}, road), {"--lead-in", "3", "--no-periodic", "-o", at("lead-in.csv")}),
      join(join({"generate"}, road), {"--format", "wyn", "-o", at("roads.wyn")}),
      {"export", at("roads.wyn"), "--block", "2", "-o", at("export.csv")},
      // Its second block holds a height printed as asterisks: NaN.
      {"export", fixture, "--block", "2", "-o", at("export-nan.csv")},
      {"excite", at("lead-in.csv"), "--speed", "15", "--wheelbase", "2.5", "-o", at("excite.csv")},
      {"classes", "--format", "csv", "-o", at("classes.csv")},
      {"psd", at("roads.wyn"), "--block", "1", "-o", at("psd.csv")},
      {"psd", at("realizations.csv"), "--track", "5", "--method", "welch", "-o", at("welch.csv")},
      {"iri", at("realizations.csv"), "--segment", "5", "-o", at("iri.csv")},
  };
  std::vector<std::string> files;
  for (const auto& args : runs) {
    const ToolRun run = runTool(args);
    ASSERT_EQ(run.exitCode, 0) << args[0] << ": " << run.err;
    const std::string output = args.back();
    if (output.ends_with(".csv")) files.push_back(output);
  }
  testing::writeFile(at("read.py"), READ_CSV);
  std::vector<std::string> args = {at("read.py")};
  args.insert(args.end(), files.begin(), files.end());
  const ToolRun read = runCommand("/usr/bin/python3", args);
  EXPECT_EQ(read.exitCode, 0) << read.out << read.err;
  EXPECT_EQ(e2e::countOf(read.out, "read "), files.size()) << read.out;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace niwelak::internal
