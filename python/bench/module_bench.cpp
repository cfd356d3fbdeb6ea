// The Python module beside what it stands for, measured by Google Benchmark
// in one process with the interpreter embedded:
//  - generate: the library's own call, niwelak.generate through the module,
//    and the tool's whole `generate` process writing npy to /dev/null
//    (start-up, planning and writing included), for two tracks of ISO 8608
//    class C, seed 1, 2^16, 2^20 and 2^24 points;
//  - reading a delimited text of 2^22 points of two tracks (x,left,right):
//    niwelak.read_roads beside pandas.read_csv (its C engine), both ending
//    with the heights in memory as float64 arrays.
//
//   build/bin/module_bench [--benchmark_filter=...] [--benchmark_repetitions=N]
//
// Repetitions interleaved (--benchmark_enable_random_interleaving) let a
// change in the machine's load fall on every side alike.
//
// glibc adapts its thresholds for giving memory back to the system to what
// a process has freed before, so two processes that make the same road can
// pay very different page faults for its buffer.  They are fixed here, and
// for the tool's processes, so that every side pays the same.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pybind11/embed.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "niwelak/generate.h"

namespace py = pybind11;

extern char** environ;

namespace {

constexpr const char* MMAP_THRESHOLD = "33554432";
constexpr const char* TRIM_THRESHOLD = "268435456";

void libraryGenerate(benchmark::State& state) {
  niwelak::GenerateOptions options;
  options.roadClass = niwelak::iso8608Class("C");
  options.points = static_cast<std::uint64_t>(state.range(0));
  options.tracks = 2;
  options.seed = 1;
  for (auto _ : state) {
    const niwelak::Road road = niwelak::generate(options);
    benchmark::DoNotOptimize(road.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void moduleGenerate(benchmark::State& state) {
  const py::object generate = py::module_::import("niwelak").attr("generate");
  py::dict options;
  options["iso8608"] = "C";
  options["points"] = state.range(0);
  options["tracks"] = 2;
  options["seed"] = 1;
  generate(**options);  // the first call loads numpy's parts it uses
  for (auto _ : state) {
    const py::object road = generate(**options);
    benchmark::DoNotOptimize(road.ptr());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void toolGenerate(benchmark::State& state) {
  const std::string points = std::to_string(state.range(0));
  std::vector<std::string> words = {NIWELAK_TOOL, "generate", "--iso8608", "C", "--points", points,
                                    "--tracks", "2", "--seed", "1", "--format", "npy", "-o", "/dev/null"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawn(&child, NIWELAK_TOOL, nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the tool");
      return;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the tool failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

// Where the profile lies once written; removed at the end.
std::string written;

// A profile of 2^22 points written once, as a measuring system's export
// gives it: x to the centimetre, heights in shortest round-trip digits.
const std::string& profilePath() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / ("niwelak-bench-" + std::to_string(getpid()) +
                                                                    ".csv")).string();
    py::dict scope;
    scope["path"] = p;
    py::exec(R"(
import numpy as np
points = 2**22
rng = np.random.default_rng(1)
left = np.cumsum(rng.normal(0.0, 1e-4, points))
right = left + rng.normal(0.0, 1e-4, points)
with open(path, "w") as f:
    f.write("x,left,right\n")
    np.savetxt(f, np.column_stack([np.arange(points) * 0.05, left, right]), delimiter=",",
               fmt=["%.2f", "%.9g", "%.9g"])
)",
             scope);
    written = p;
    return p;
  }();
  return path;
}

// Both readers must give the same heights, or their times say nothing.
void checkReadersAgree() {
  py::dict scope;
  scope["path"] = profilePath();
  py::exec(R"(
import numpy as np, pandas, niwelak
roads = niwelak.read_roads(path)
frame = pandas.read_csv(path, engine="c")
assert np.array_equal(roads[0]["heights"], frame["left"].to_numpy())
assert np.array_equal(roads[1]["heights"], frame["right"].to_numpy())
)",
           scope);
}

void readRoads(benchmark::State& state) {
  static const bool checked = (checkReadersAgree(), true);
  benchmark::DoNotOptimize(checked);
  const py::object read = py::module_::import("niwelak").attr("read_roads");
  const py::str path(profilePath());
  for (auto _ : state) benchmark::DoNotOptimize(read(path).ptr());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(profilePath())));
}

void pandasReadCsv(benchmark::State& state) {
  const py::object read = py::module_::import("pandas").attr("read_csv");
  const py::str path(profilePath());
  for (auto _ : state) benchmark::DoNotOptimize(read(path, py::arg("engine") = "c").ptr());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(profilePath())));
}

void sizes(benchmark::internal::Benchmark* b) {
  for (const long long points : {1LL << 16, 1LL << 20, 1LL << 24}) b->Arg(points);
  b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(libraryGenerate)->Apply(sizes);
BENCHMARK(moduleGenerate)->Apply(sizes);
BENCHMARK(toolGenerate)->Apply(sizes);
BENCHMARK(readRoads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pandasReadCsv)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The allocator's thresholds for this process, and through the
  // environment for the tool's.
  mallopt(M_MMAP_THRESHOLD, std::atoi(MMAP_THRESHOLD));
  mallopt(M_TRIM_THRESHOLD, std::atoi(TRIM_THRESHOLD));
  setenv("MALLOC_MMAP_THRESHOLD_", MMAP_THRESHOLD, 1);
  setenv("MALLOC_TRIM_THRESHOLD_", TRIM_THRESHOLD, 1);

  py::scoped_interpreter interpreter;
  py::module_::import("sys").attr("path").attr("insert")(0, NIWELAK_PYTHON_DIR);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!written.empty()) std::filesystem::remove(written);
  return 0;
}
