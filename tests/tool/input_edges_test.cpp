// The tool's inputs at their edges: files that change while they are read,
// streams and devices that never end, tiny steps and huge heights, lines
// of megabytes and names with control characters.  Whatever the input,
// the tool ends with its own message and exit 2, never a signal, and
// never prints an infinity or a NaN as a result.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "address_sanitizer.h"
#include "run_tool.h"
#include "library/analysis/height_range.h"
#include "library/analysis/cubic_interpolant.h"
#include "library/analysis/iri.h"
#include "library/analysis/road_path.h"
#include "library/analysis/wheel_excitation.h"
#include "library/formats/shown_text.h"
#include "library/formats/input_bytes.h"
#include "library/formats/quoted_excerpt.h"

extern char** environ;

namespace niwelak::internal {
namespace {

using testing::readFile;
using testing::runCommand;
using testing::runTool;
using testing::runToolIn;
using testing::writeFile;

// A scratch directory of the test's own, removed with what it holds.
struct Scratch {
  std::string path;
  Scratch() {
    char pattern[] = "/tmp/niwelak-input-edges-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Scratch() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A CSV of `rows` heights at a step of 0.1 m.
std::string csvOf(std::size_t rows, double step = 0.1, double height = 0.001) {
  std::string s = "x_m,z_m\n";
  char line[64];
  for (std::size_t i = 0; i < rows; ++i) {
    std::snprintf(line, sizeof line, "%.17g,%.17g\n", static_cast<double>(i) * step,
                  height * static_cast<double>(i % 7));
    s += line;
  }
  return s;
}

// Feeds `bytes` to a FIFO from a thread.  A reading end of the test's own
// is held from the start, so the writer's open never waits for a reader
// that may never come (a reader that failed to start); once the reader is
// done, done() lets that end go, and the writer, left without a reader,
// stops at its next write.
class FifoFeed {
 public:
  FifoFeed(const std::string& path, std::size_t bytes) : held_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
    writer_ = std::thread([path, bytes] {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      const std::vector<char> piece(1 << 20, '0');
      for (std::size_t sent = 0; sent < bytes;) {
        const ssize_t n = ::write(fd, piece.data(), std::min(piece.size(), bytes - sent));
        if (n <= 0) break;  // EPIPE: no reader is left
        sent += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
  }
  FifoFeed(const FifoFeed&) = delete;
  FifoFeed& operator=(const FifoFeed&) = delete;
  ~FifoFeed() { done(); }

  void done() {
    if (held_ >= 0) ::close(held_);
    held_ = -1;
    if (writer_.joinable()) writer_.join();
  }

 private:
  int held_;
  std::thread writer_;
};

class IgnoreSigpipe : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, previous_); }

 private:
  void (*previous_)(int) = SIG_DFL;
};

// A zero device of the test's own at `path`; empty, or why there is none.
std::string makeZeroDevice(const std::string& path) {
  if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
    return std::string("cannot make a device node here: ") + std::strerror(errno);
  }
  const int probe = ::open(path.c_str(), O_RDONLY);
  if (probe < 0) return std::string("cannot open a device node here: ") + std::strerror(errno);
  ::close(probe);
  return {};
}

// --- InputBytes -----------------------------------------------------------

using InputBytesTest = IgnoreSigpipe;

TEST_F(InputBytesTest, ReadsARegularFileWholeAcrossManyPieces) {
  // More than one of the reader's pieces, and a size that is none of
  // their multiples.
  const Scratch dir;
  std::string content(std::size_t{17} << 20 | 12345, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  writeFile(dir / "big", content);
  const InputBytes in(dir / "big");
  ASSERT_EQ(in.error(), "");
  EXPECT_EQ(in.bytes().size(), content.size());
  EXPECT_TRUE(in.bytes() == content);
}

TEST_F(InputBytesTest, RefusesWhatExceedsTheLimitWhateverKindOfFile) {
  const Scratch dir;
  const std::uint64_t limit = std::uint64_t{1} << 20;  // 1 MiB
  writeFile(dir / "regular", std::string((1 << 20) + 1, 'x'));
  {
    const InputBytes in(dir / "regular", limit);
    EXPECT_NE(in.error().find("is 2 MiB, more than the 1 MiB the tool may hold of one input"), std::string::npos)
        << in.error();
    EXPECT_TRUE(in.bytes().empty());
  }
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  FifoFeed writer(dir / "fifo", 3 << 20);
  {
    const InputBytes in(dir / "fifo", limit);
    EXPECT_NE(in.error().find("fifo: gives more than the 1 MiB the tool may hold of one input"), std::string::npos)
        << in.error();
    EXPECT_NE(in.error().find("not a regular file"), std::string::npos) << in.error();
  }
  writer.done();
}

TEST_F(InputBytesTest, ReadsAStreamUpToTheLimitWhole) {
  const Scratch dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::size_t bytes = (std::size_t{1} << 20) + 777;  // past the first pieces of the buffer
  FifoFeed writer(dir / "fifo", bytes);
  const InputBytes in(dir / "fifo", 2 * bytes);
  writer.done();
  ASSERT_EQ(in.error(), "");
  EXPECT_EQ(in.bytes(), std::string(bytes, '0'));
}

TEST_F(InputBytesTest, AFileOfProcWhoseSizeReadsZeroIsReadToItsEnd) {
  const InputBytes in("/proc/self/status");
  ASSERT_EQ(in.error(), "");
  EXPECT_NE(in.bytes().find("Name:"), std::string_view::npos);
}

TEST_F(InputBytesTest, ADeviceThatNeverEndsIsRefusedAtTheLimit) {
  // A zero device of our own, in the scratch directory.
  const Scratch dir;
  if (const std::string why = makeZeroDevice(dir / "zero"); !why.empty()) GTEST_SKIP() << why;
  const InputBytes in(dir / "zero", std::uint64_t{4} << 20);
  EXPECT_NE(in.error().find("gives more than the 4 MiB the tool may hold of one input"), std::string::npos)
      << in.error();
}

TEST(InputLimit, IsHalfTheMemoryPlanAndShrinksUnderAnAddressSpaceLimit) {
  if (niwelak::testing::UNDER_ADDRESS_SANITIZER) GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer";
  // Measured in a child that lowers its own limit: 200 MB of address
  // space leave at most 200 MB, of which the plan takes four fifths and
  // an input half of that.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 200ull << 20;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    _exit(inputLimitBytes() <= (200ull << 20) / 10 * 8 / 2 && inputLimitBytes() > (20ull << 20) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --- the tool on streams and devices, under an address-space limit --------

// The tool run under `ulimit -v KIB` by the shell.
// The tool of a sanitizer build cannot start under such a limit: the
// tests that use it are left out there.
testing::ToolRun runToolLimited(const std::string& kib, const std::vector<std::string>& args) {
  std::string command = "ulimit -v " + kib + " && exec \"$0\"";
  for (std::size_t i = 0; i < args.size(); ++i) command += " \"$" + std::to_string(i + 1) + "\"";
  std::vector<std::string> shellArgs{"-c", command, NIWELAK_TOOL_BINARY};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return runCommand("/bin/sh", shellArgs);
}

using StreamInput = IgnoreSigpipe;

TEST_F(StreamInput, AFifoFedMoreThanTheLimitIsRefusedWithTheLimit) {
  if (niwelak::testing::UNDER_ADDRESS_SANITIZER) GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer";
  // 200 MB of address space give an input limit below 80 MiB; the FIFO
  // brings 120 MiB.  Before, the tool read until its allocation failed.
  const Scratch dir;
  ASSERT_EQ(::mkfifo((dir / "heights").c_str(), 0600), 0);
  FifoFeed writer(dir / "heights", std::size_t{120} << 20);
  const testing::ToolRun run = runToolLimited("200000", {"info", dir / "heights"});
  writer.done();
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("heights: gives more than the "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" MiB the tool may hold of one input"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(DeviceInput, AZeroDeviceIsRefusedOnceItGaveTheLimit) {
  if (niwelak::testing::UNDER_ADDRESS_SANITIZER) GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer";
  const Scratch dir;
  if (const std::string why = makeZeroDevice(dir / "zero"); !why.empty()) GTEST_SKIP() << why;
  const testing::ToolRun run = runToolLimited("200000", {"info", dir / "zero"});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("zero: gives more than the "), std::string::npos) << run.err;
}

// --- a file truncated while it is read -----------------------------------

// Runs `argv` on `path` and truncates the file to half once the reader
// has begun to read it and before it has read it all.  The reader is
// stopped at its first read of the file (an IN_ACCESS event), or, for a
// reader that maps the file rather than reading it (its pages fault in
// without events), once the mapping shows in /proc/PID/maps; it is let go
// once the file is shorter.  Nothing rests on time: a run in which the
// reader had already read the whole file when it stopped does not count,
// and is run again.
struct TruncatedRun {
  int exitCode = -1;  // 128 + signal when a signal ended it
  std::string err;
  bool midRead = false;  // the truncation came while the file was being read
};

std::optional<std::size_t> readerPosition(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(entry.path(), linkError) != std::filesystem::path(path)) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
    std::string key;
    std::size_t pos = 0;
    while (info >> key) {
      if (key == "pos:" && info >> pos) return pos;
    }
  }
  return std::nullopt;
}

TruncatedRun truncateWhileRead(const std::vector<std::string>& argv, const std::string& path, std::size_t size) {
  TruncatedRun result;
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_ACCESS) < 0) {
    ADD_FAILURE() << "inotify: " << std::strerror(errno);
    return result;
  }
  const std::string errPath = path + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = argv;
  std::vector<char*> cargv;
  for (std::string& a : args) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ::close(watch);
    ADD_FAILURE() << "cannot run " << argv[0];
    return result;
  }
  // Its opening of the file, then its first read of it or its mapping.
  alignas(inotify_event) char buffer[4096];
  bool began = ::read(watch, buffer, sizeof buffer) > 0, reading = false, mapped = false;
  const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
  int status = 0;
  bool ended = false;
  while (began && !reading && !mapped) {
    pollfd p{watch, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) {
      const ssize_t got = ::read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        reading = reading || (event->mask & IN_ACCESS) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    mapped = readFile(maps).find(path) != std::string::npos;
    if (!reading && !mapped && waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
  }
  ::close(watch);
  if (!ended) {
    kill(pid, SIGSTOP);
    waitpid(pid, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      const auto pos = readerPosition(pid, path);
      result.midRead = mapped || (pos && *pos < size);
      if (::truncate(path.c_str(), static_cast<off_t>(size / 2)) != 0) ADD_FAILURE() << std::strerror(errno);
      kill(pid, SIGCONT);
      waitpid(pid, &status, 0);
    }
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.err = readFile(errPath);
  return result;
}

// The whole file again, then the run; until one run truncates it while
// it is read (the first, but for a reader far faster than this test).
TruncatedRun truncatedRun(const std::vector<std::string>& argv, const std::string& path, const std::string& content) {
  TruncatedRun run;
  for (int attempt = 0; attempt < 20 && !run.midRead; ++attempt) {
    writeFile(path, content);
    run = truncateWhileRead(argv, path, content.size());
  }
  return run;
}

TEST(ChangedInput, AFileTruncatedWhileTheToolReadsItIsRefusedAsChanged) {
  // 48 MiB of CSV: a read of several pieces, and a parse far longer than
  // the test's reaction.  Before, the tool mapped the file and died of
  // SIGBUS (exit 135) on the pages the truncation took away.
  const Scratch dir;
  const std::string content = csvOf(3'000'000);
  const std::string path = dir / "road.csv";
  for (const char* command : {"info", "iri", "psd", "excite"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> argv{NIWELAK_TOOL_BINARY, command, path};
    if (std::string(command) == "excite") argv.insert(argv.end(), {"--speed", "20", "-o", dir / "e.csv"});
    if (std::string(command) != "excite") argv.insert(argv.end(), {"-o", dir / "out.csv"});
    if (std::string(command) == "info") argv.resize(3);
    const TruncatedRun run = truncatedRun(argv, path, content);
    ASSERT_TRUE(run.midRead) << "no run was stopped while it read the file";
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(path + ": changed while it was read"), std::string::npos) << run.err;
  }
}

// --- the IRI at tiny steps ------------------------------------------------

TEST(IriStart, EveryProfileShorterThanTheStartLengthIsRefusedWhateverItsStep) {
  // 200 heights: at these steps the profile is far shorter than 11 m,
  // and 11 m over the step is beyond any count (1.1e20 steps, or an
  // infinity).  Before, 1e-19 crashed and 3e-298 gave an index of 0.
  const std::vector<double> z = [] {
    std::vector<double> v(200);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 0.001 * static_cast<double>(i % 7);
    return v;
  }();
  for (const double step : {1e-19, 3e-298, 4.9e-324, 1e-3, 0.05}) {
    SCOPED_TRACE(step);
    std::string why;
    EXPECT_FALSE(roughnessIndex(z, step, 0.0, 0.0, why));
    EXPECT_NE(why.find("shorter than the 11 m"), std::string::npos) << why;
  }
}

TEST(IriStart, TheStartFitsExactlyAtElevenMetres) {
  // 111 points at 0.1 m span 11 m: the start's slope is there; 110 points
  // fall a step short.
  std::string why;
  EXPECT_TRUE(roughnessIndex(std::vector<double>(111, 0.0), 0.1, 0.0, 0.0, why)) << why;
  EXPECT_FALSE(roughnessIndex(std::vector<double>(110, 0.0), 0.1, 0.0, 0.0, why));
}

TEST(IriStart, TheToolRefusesATinyStepWithoutASignal) {
  const Scratch dir;
  for (const double step : {1e-19, 3e-300}) {
    SCOPED_TRACE(step);
    writeFile(dir / "tiny.csv", csvOf(200, step));
    const testing::ToolRun iri = runTool({"iri", dir / "tiny.csv"});
    EXPECT_EQ(iri.exitCode, 2) << iri.err;
    EXPECT_NE(iri.err.find("shorter than the 11 m"), std::string::npos) << iri.err;
    const testing::ToolRun info = runTool({"info", dir / "tiny.csv"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("IRI          not computed: the profile is"), std::string::npos) << info.out;
    for (const std::string& printed : {iri.out, info.out}) {
      EXPECT_EQ(printed.find("nan"), std::string::npos) << printed;
      EXPECT_EQ(printed.find("inf"), std::string::npos) << printed;
    }
  }
}

TEST(IriStep, AStepTooLongForTheQuarterCarIsRefused) {
  // 1e307 m at 80 km/h is a travel time whose product with the car's
  // rates overflows.  Before, the transition's exception escaped the IRI.
  std::string why;
  EXPECT_FALSE(roughnessIndex(std::vector<double>{0.0, 0.01, 0.0}, 1e307, 0.0, 0.0, why));
  EXPECT_NE(why.find("at a step of 1e+307 m the quarter car's motion over one step leaves the range"),
            std::string::npos)
      << why;
  // A long step that is still a travel time: the car settles over it.
  EXPECT_TRUE(roughnessIndex(std::vector<double>{0.0, 0.01, 0.0}, 1e3, 0.0, 0.0, why)) << why;
}

// --- the excitation at extreme steps, speeds and rates ---------------------

TEST(ExcitationRange, FiguresBeyondTheRangeOfADoubleAreRefused) {
  struct Case {
    const char* what;
    double step, height, speed, rate;
    const char* refusal;  // nullptr: made
  };
  const Case cases[] = {
      {"ordinary", 0.1, 0.01, 20.0, 800.0, nullptr},
      {"curvatures overflow at a tiny step", 3e-300, 0.001, 20.0, 800.0, "the slopes and curvatures between"},
      {"slopes times the speed overflow", 1.0, 1e150, 1e160, 1e160, "the rate of change of the heights"},
      {"times of the samples overflow", 0.1, 0.01, 1e-311, 1e-310, "the times of the samples leave the range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> z(20);
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = c.height * std::sin(static_cast<double>(i));
    std::string why;
    std::optional<PiecewiseCubic> curve;
    try {
      curve = notAKnotSpline(0.0, c.step, z);
    } catch (const std::invalid_argument& e) {
      why = e.what();
    }
    std::optional<Excitation> made;
    if (curve) {
      auto path = RoadPath::make(std::move(*curve), {}, why);
      ASSERT_TRUE(path) << why;
      std::vector<WheelTrack> tracks;
      tracks.push_back({"1", std::move(*path)});
      made = Excitation::make(std::move(tracks), ExcitationSettings{c.speed, c.rate, std::nullopt}, why);
    }
    if (c.refusal == nullptr) {
      ASSERT_TRUE(made) << why;
      std::vector<double> row(made->columns());
      made->row(made->samples() - 1, row);
      for (const double v : row) EXPECT_TRUE(std::isfinite(v));
    } else {
      EXPECT_FALSE(made);
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
  }
}

// --- heights too large to sum ---------------------------------------------

TEST(HeightRange, NamesTheFirstHeightFromWhichTheSumsOverflow) {
  // The bound is DBL_MAX / (64 N) on the running sum of squares.  With
  // 4 heights that is 7.02e305: 1e150 each sums to 4e300, within it;
  // 1e153 alone squares to 1e306, beyond it.
  struct Case {
    std::vector<double> heights;
    std::optional<std::size_t> first;
  };
  const double big = std::sqrt(DBL_MAX / 256.0);  // two of these reach the bound for N = 4 exactly
  const std::vector<Case> cases{
      {{0.1, -0.2, 0.3, 0.0}, std::nullopt},
      {{1e150, 1e150, -1e150, 1e150}, std::nullopt},
      {{0.0, 1e153, 0.0, 0.0}, 1},
      {{0.0, 0.0, 1e308, 0.0}, 2},
      {{1.0, -DBL_MAX, 0.0, 0.0}, 1},
      {{big * 0.7, big * 0.7, big * 0.7, 0.0}, 2},  // 0.49 + 0.49 within, 1.47 beyond
      {{1.0, NAN, 0.0, 0.0}, 1},
      {{1.0, 2.0, INFINITY, 0.0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.heights));
    EXPECT_EQ(firstUnsummableHeight(c.heights), c.first);
  }
  const auto why = unsummableHeights(std::vector<double>{0.0, 0.0, 1e308, 0.0});
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("height 3 (1e+308 m) is too large"), std::string::npos) << *why;
}

TEST(HeightRange, EveryAnalysisOfTheToolRefusesHeightsItCannotSum) {
  // Before, info printed "standard deviation = inf" and iri "nan", exit 0.
  const Scratch dir;
  std::string csv = "x_m,z_m\n";
  for (int i = 0; i < 200; ++i) csv += std::to_string(i) + ".5," + (i == 3 ? "1e308" : "0.001") + "\n";
  writeFile(dir / "huge.csv", csv);
  const std::vector<std::vector<std::string>> commands{{"info"}, {"iri"}, {"psd"}, {"excite", "--speed", "20"},
                                                        {"check"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args{command[0], dir / "huge.csv"};
    args.insert(args.end(), command.begin() + 1, command.end());
    const testing::ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("height 4 (1e+308 m) is too large"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("inf"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("nan"), std::string::npos) << run.out;
  }
}

// --- excerpts of long lines ----------------------------------------------

TEST(QuotedExcerpt, ShortTextWholeLongTextCutAroundThePlace) {
  using generate::shownText;
  EXPECT_EQ(quotedExcerpt("0.5,abc", 0, shownText), "\"0.5,abc\"");
  EXPECT_EQ(quotedExcerpt("a\x1b" "b", 0, shownText, '\''), "'a\\x1Bb'");
  EXPECT_EQ(quotedExcerpt("plain", 0, shownText, '\0'), "plain");

  std::string line(10'000'000, 'a');
  line[5'000'000] = 'X';
  const std::string e = quotedExcerpt(line, 5'000'000, shownText);
  const std::size_t close = e.find('"', 1);
  ASSERT_NE(close, std::string::npos) << e;
  EXPECT_LE(close + 1, QUOTED_EXCERPT_CHARACTERS + 2) << e;  // the excerpt and its quotes
  EXPECT_EQ(e.substr(0, 4), "\"...");
  EXPECT_EQ(e.substr(close - 3, 4), "...\"");
  EXPECT_NE(e.find('X'), std::string::npos) << e;
  // The position given is that of the bytes shown.
  const std::size_t x = e.find('X');
  const std::size_t from = std::stoul(e.substr(e.find("(bytes ") + 7));
  EXPECT_EQ(from + (x - 4), 5'000'001u) << e;  // 1-based byte of X
  EXPECT_NE(e.find(" of 10000000)"), std::string::npos) << e;

  // Escapes count in the length, and a character is never cut in two.
  const std::string controls(1000, '\x07');
  EXPECT_LE(quotedExcerpt(controls, 0, shownText).find('"', 1), QUOTED_EXCERPT_CHARACTERS + 1);
  std::string accents;
  for (int i = 0; i < 1000; ++i) accents += "\xC3\xA9";
  const std::string a = quotedExcerpt(accents, 501, shownText);
  EXPECT_EQ(a.find("\\x"), std::string::npos) << a;
}

TEST(QuotedExcerpt, AHundredMegabyteLineGivesAMessageOfOneShortLine) {
  // A results file whose first line is 100 MB, a CSV whose one cell is,
  // an OpenCRG record: each message quotes an excerpt, not the line.
  const Scratch dir;
  const std::string longText(100'000'000, 'Q');
  writeFile(dir / "results.wyn", longText + "\n");
  writeFile(dir / "cell.csv", "x_m,z_m\n0," + longText + "\n0.1,0\n");
  for (const char* name : {"results.wyn", "cell.csv"}) {
    SCOPED_TRACE(name);
    const testing::ToolRun run = runTool({"info", dir / name});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 400);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 400);
    EXPECT_NE(run.err.find("QQQ...\" (bytes 1-"), std::string::npos) << run.err.substr(0, 400);
    EXPECT_NE(run.err.find(" of 100000000)"), std::string::npos) << run.err.substr(0, 400);
  }
}

// --- names with control characters ---------------------------------------

TEST(ShownNames, APathWithControlCharactersIsEscapedInEveryMessage) {
  // An escape sequence and a line feed in the name: the message shows
  // them as escapes and stays one line.
  const Scratch dir;
  const std::string name = "a\x1b[31mb\nc.csv";
  writeFile(dir / name, csvOf(20));
  const struct {
    std::vector<std::string> args;
  } runs[] = {{{"iri", name}}, {{"info", "missing\x1b]0;title\x07"}}, {{"generate", "--level", "1e-6", "--points",
                                                                          "64", "-o", "no\x1b/such/x.csv"}}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.args[0]);
    const testing::ToolRun run = runToolIn(dir.path, r.args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\\x1B"), std::string::npos) << run.err;
    // One message per line: every line starts with the tool's prefix.
    std::size_t at = 0;
    while (at < run.err.size()) {
      EXPECT_EQ(run.err.compare(at, 13, "niwelak-tool "), 0) << run.err;
      at = run.err.find('\n', at);
      at = at == std::string::npos ? run.err.size() : at + 1;
    }
  }
  const testing::ToolRun iri = runToolIn(dir.path, {"iri", name});
  EXPECT_NE(iri.err.find("a\\x1B[31mb\\x0Ac.csv"), std::string::npos) << iri.err;
}

}  // namespace
}  // namespace niwelak::internal
