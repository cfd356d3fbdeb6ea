// Every subcommand that writes a file, onto every kind of path: what stands
// at the path stays what it was (a link stays a link, a device a device),
// the output arrives whole, and an interrupted run leaves nothing behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "provenance_lines.h"
#include "run_tool.h"
#include "tool_fixtures.h"

extern char** environ;

namespace niwelak::internal {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runCommand;
using testing::runTool;
using testing::ToolRun;
using testing::writeFile;

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Writer {
  const char* name;
  std::vector<std::string> command;  // without -o
};

const std::string FIXTURE = std::string(TOOL_FIXTURES) + "/two_blocks.wyn";
const Writer WRITERS[] = {
    {"export", {"export", FIXTURE, "--format", "csv"}},
    {"export-crg", {"export", FIXTURE, "--format", "crg"}},
    {"plot", {"plot", FIXTURE}},
    {"generate", {"generate", "--class", "4", "--points", "1024", "--band", "0.25,100", "--seed", "5"}},
};

// Reads everything a writer sends to `path` (a FIFO or a listening
// socket) on a thread of its own, since the writer blocks until it does.
class Receiver {
 public:
  explicit Receiver(std::function<std::string()> receive) : thread_([this, receive] { received_ = receive(); }) {}
  std::string take() {
    thread_.join();
    return received_;
  }

 private:
  std::string received_;
  std::thread thread_;
};

std::string readAll(int fd) {
  std::string out;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return out;
}

class OutputPath : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/niwelak-output-path-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // What the writer sends to standard output: the bytes every path must
  // receive, but for the command line its provenance records, which names
  // the path.
  static std::string expected(const Writer& w) {
    const ToolRun run = runTool(join(w.command, {"-o", "-"}));
    EXPECT_EQ(run.exitCode, 0) << w.name << ": " << run.err;
    EXPECT_FALSE(run.out.empty()) << w.name;
    return testing::withoutCommandLine(run.out);
  }
  static ToolRun write(const Writer& w, const std::string& output) { return runTool(join(w.command, {"-o", output})); }

  std::string dir_;
};

TEST_F(OutputPath, NewAndExistingRegularFilesHoldTheWholeOutput) {
  for (const Writer& w : WRITERS) {
    const std::string text = expected(w);
    ASSERT_EQ(write(w, path("new.out")).exitCode, 0) << w.name;
    EXPECT_EQ(testing::withoutCommandLine(readFile(path("new.out"))), text) << w.name;

    // Replaced, as command-line tools do, with the permissions it had.
    writeFile(path("old.out"), "old\n");
    chmod(path("old.out").c_str(), 0640);
    ASSERT_EQ(write(w, path("old.out")).exitCode, 0) << w.name;
    EXPECT_EQ(testing::withoutCommandLine(readFile(path("old.out"))), text) << w.name;
    struct stat s {};
    ASSERT_EQ(stat(path("old.out").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0640u) << w.name;
    EXPECT_EQ(entries(), (std::vector<std::string>{"new.out", "old.out"})) << w.name << ": a temporary file is left";
    fs::remove(path("new.out"));
    fs::remove(path("old.out"));
  }
}

// The link is followed to the file it ends at, through relative targets
// and chains of links in other directories; a dangling link makes its
// target.  The links themselves stay as they were.
TEST_F(OutputPath, SymbolicLinksAreFollowedAndKept) {
  for (const Writer& w : WRITERS) {
    const std::string text = expected(w);
    fs::create_directories(path("data"));
    fs::create_directories(path("links"));
    writeFile(path("data/target.out"), "old\n");
    const struct {
      const char* link;
      std::vector<std::pair<std::string, std::string>> chain;  // link, its target as written
      const char* target;                                       // where the output must land
    } cases[] = {
        {"relative", {{"relative.out", "data/target.out"}}, "data/target.out"},
        {"absolute", {{"absolute.out", path("data/target.out")}}, "data/target.out"},
        {"chain", {{"chain.out", "links/step.out"}, {"links/step.out", "../data/target.out"}}, "data/target.out"},
        {"dangling", {{"dangling.out", "data/made.out"}}, "data/made.out"},
        {"dangling chain", {{"far.out", "links/near.out"}, {"links/near.out", "../data/made-too.out"}},
         "data/made-too.out"},
    };
    for (const auto& c : cases) {
      for (const auto& [link, target] : c.chain) fs::create_symlink(target, path(link));
      const ToolRun run = write(w, path(c.chain.front().first));
      EXPECT_EQ(run.exitCode, 0) << w.name << ", " << c.link << ": " << run.err;
      EXPECT_EQ(testing::withoutCommandLine(readFile(path(c.target))), text) << w.name << ", " << c.link;
      for (const auto& [link, target] : c.chain) {
        EXPECT_TRUE(fs::is_symlink(path(link))) << w.name << ", " << c.link << ": " << link;
        EXPECT_EQ(fs::read_symlink(path(link)).string(), target) << w.name << ", " << c.link;
      }
      for (const auto& [link, target] : c.chain) fs::remove(path(link));
      writeFile(path("data/target.out"), "old\n");
    }
    for (const char* folder : {"data", "links"}) {
      for (const auto& e : fs::directory_iterator(path(folder))) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << w.name << ": " << name << " left";
      }
    }
    fs::remove_all(path("data"));
    fs::remove_all(path("links"));
  }
}

TEST_F(OutputPath, LinksThatLeadNowhereAreRefused) {
  fs::create_symlink("loop-b.out", path("loop-a.out"));
  fs::create_symlink("loop-a.out", path("loop-b.out"));
  fs::create_symlink("no/such/folder/road.out", path("astray.out"));
  for (const char* name : {"loop-a.out", "astray.out"}) {
    const ToolRun run = write(WRITERS[0], path(name));
    EXPECT_EQ(run.exitCode, 2) << name;
    EXPECT_NE(run.err.find(path(name)), std::string::npos) << run.err;
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"astray.out", "loop-a.out", "loop-b.out"}));
}

TEST_F(OutputPath, FifoAndSocketReceiveTheOutputAndStayWhatTheyWere) {
  for (const Writer& w : WRITERS) {
    const std::string text = expected(w);
    // Both ends are open before the tool runs, so that neither the tool nor
    // the reader waits for the other to open the FIFO: the reading end
    // (opened without waiting for a writer, then read with waiting), and a
    // writing end held until the tool is done, so that the reader sees the
    // end of the output only then, whatever the tool did.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    const int reading = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reading, 0) << std::strerror(errno);
    ASSERT_EQ(fcntl(reading, F_SETFL, fcntl(reading, F_GETFL) & ~O_NONBLOCK), 0);
    const int held = open(path("fifo").c_str(), O_WRONLY);
    ASSERT_GE(held, 0) << std::strerror(errno);
    Receiver fromFifo([reading] { return readAll(reading); });
    EXPECT_EQ(write(w, path("fifo")).exitCode, 0) << w.name;
    close(held);
    EXPECT_EQ(testing::withoutCommandLine(fromFifo.take()), text) << w.name;
    struct stat s {};
    ASSERT_EQ(lstat(path("fifo").c_str(), &s), 0);
    EXPECT_TRUE(S_ISFIFO(s.st_mode)) << w.name;

    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path("socket").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(listen(listener, 4), 0);
    Receiver fromSocket([listener] {
      const int connection = accept(listener, nullptr, nullptr);
      return connection < 0 ? std::string() : readAll(connection);
    });
    const ToolRun run = write(w, path("socket"));
    EXPECT_EQ(run.exitCode, 0) << w.name << ": " << run.err;
    // Should the tool not have connected, an empty connection after its
    // own, or failing that the end of listening, releases the receiver.
    const bool stillSocket = lstat(path("socket").c_str(), &s) == 0 && S_ISSOCK(s.st_mode);
    if (stillSocket) {
      const int empty = socket(AF_UNIX, SOCK_STREAM, 0);
      connect(empty, reinterpret_cast<sockaddr*>(&address), sizeof address);
      close(empty);
    } else {
      shutdown(listener, SHUT_RDWR);
    }
    EXPECT_EQ(testing::withoutCommandLine(fromSocket.take()), text) << w.name;
    close(listener);
    EXPECT_TRUE(stillSocket) << w.name;

    EXPECT_EQ(entries(), (std::vector<std::string>{"fifo", "socket"})) << w.name;
    fs::remove(path("fifo"));
    fs::remove(path("socket"));
  }
}

// Devices are written where they stand: a null device takes everything,
// a full one refuses it with the reason; both stay character devices.  The
// superuser, who could replace /dev/null itself were the tool wrong, is
// given devices of the same numbers in the test's own directory.
TEST_F(OutputPath, DevicesAreWrittenAndStayDevices) {
  std::string null = "/dev/null", full = "/dev/full";
  if (geteuid() == 0) {
    null = path("null");
    full = path("full");
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
      GTEST_SKIP() << "no device nodes of our own: " << std::strerror(errno);
    }
  }
  for (const Writer& w : WRITERS) {
    const ToolRun toNull = write(w, null);
    EXPECT_EQ(toNull.exitCode, 0) << w.name << ": " << toNull.err;
    const ToolRun toFull = write(w, full);
    EXPECT_EQ(toFull.exitCode, 2) << w.name;
    EXPECT_NE(toFull.err.find(full), std::string::npos) << toFull.err;
    EXPECT_NE(toFull.err.find(std::strerror(ENOSPC)), std::string::npos) << toFull.err;
    for (const std::string& device : {null, full}) {
      struct stat s {};
      ASSERT_EQ(lstat(device.c_str(), &s), 0);
      EXPECT_TRUE(S_ISCHR(s.st_mode)) << w.name << " made " << device << " something else";
    }
  }
}

TEST_F(OutputPath, DirectoriesAndUnwritableFilesAreRefused) {
  fs::create_directories(path("folder"));
  writeFile(path("locked.out"), "keep me\n");
  chmod(path("locked.out").c_str(), 0444);
  for (const Writer& w : WRITERS) {
    const ToolRun run = write(w, path("folder"));
    EXPECT_EQ(run.exitCode, 2) << w.name;
    EXPECT_NE(run.err.find(path("folder") + ": " + std::strerror(EISDIR)), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(path("folder"))) << w.name;
    // A file the user may not write stays as it is, as with a shell
    // redirection; the superuser may write any.
    if (geteuid() != 0) {
      const ToolRun locked = write(w, path("locked.out"));
      EXPECT_EQ(locked.exitCode, 2) << w.name;
      EXPECT_NE(locked.err.find(std::strerror(EACCES)), std::string::npos) << locked.err;
      EXPECT_EQ(readFile(path("locked.out")), "keep me\n") << w.name;
    }
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "locked.out"}));
}

// "-" is standard output, not a file of that name, also for generate.
TEST_F(OutputPath, DashIsStandardOutput) {
  for (const Writer& w : WRITERS) {
    std::string line = "cd '" + dir_ + "' && exec '" + NIWELAK_TOOL_BINARY + "'";
    for (const std::string& a : join(w.command, {"-o", "-"})) line += " '" + a + "'";
    const ToolRun run = runCommand("/bin/sh", {"-c", line});
    EXPECT_EQ(run.exitCode, 0) << w.name << ": " << run.err;
    EXPECT_EQ(testing::withoutCommandLine(run.out), expected(w)) << w.name;
    EXPECT_TRUE(entries().empty()) << w.name;
  }
}

// ------------------------------------------------------ interrupted runs

// A generate run far longer than the test waits: 400 realizations of
// 262144 points on four workers, each realization about 20 MB of csv.
const std::string LONG_RUN =
    "generate --class 4 --points 262144 --tracks 2 --realizations 400 --jobs 4 --seed 3 --format csv -o ";

class InterruptedRun : public OutputPath {
 protected:
  // Starts the tool through the shell (with `prefix` run first) so that a
  // test can set the limits and dispositions it inherits.
  pid_t start(const std::string& prefix, const std::string& output) {
    const std::string line = prefix + "exec '" + NIWELAK_TOOL_BINARY + "' " + LONG_RUN + "'" + output + "'";
    std::vector<std::string> argv = {"/bin/sh", "-c", line};
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &actions, &attributes, cargv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
  }

  // The size of the run's temporary file once it exceeds `beyond` bytes:
  // evidence that writing is under way.  -1 when the run ends first or
  // nothing comes within two minutes.
  long long writtenBeyond(pid_t pid, long long beyond) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& e : fs::directory_iterator(dir_)) {
        if (e.path().filename().string().find(".tmp-") == std::string::npos) continue;
        std::error_code error;
        const auto size = static_cast<long long>(fs::file_size(e.path(), error));
        if (!error && size > beyond) return size;
      }
      if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
  }

  static int stop(pid_t pid, int signal) {
    kill(pid, signal);
    return finished(pid);
  }

  // The run's wait status; a run still going after two minutes is killed.
  static int finished(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the run did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
  }
};

// The run ends by the signal itself, so its parent sees it (a shell
// reports 128 + the number: 130, 143, 129), and the name holds what it
// held before: nothing, or the old file untouched.
TEST_F(InterruptedRun, SignalLeavesNoFileAndNoTemporary) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool existing : {false, true}) {
      const std::string label = std::string(strsignal(signal)) + (existing ? ", over an existing file" : "");
      if (existing) writeFile(path("road.csv"), "keep me\n");
      const pid_t pid = start("", path("road.csv"));
      ASSERT_GT(pid, 0);
      if (writtenBeyond(pid, 0) < 0) {
        stop(pid, SIGKILL);
        FAIL() << label << ": the run wrote nothing";
      }
      const int status = stop(pid, signal);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << label << ": status " << status;
      if (existing) {
        EXPECT_EQ(entries(), std::vector<std::string>{"road.csv"}) << label;
        EXPECT_EQ(readFile(path("road.csv")), "keep me\n") << label;
        fs::remove(path("road.csv"));
      } else {
        EXPECT_TRUE(entries().empty()) << label << ": " << (entries().empty() ? "" : entries().front()) << " left";
      }
    }
  }
}

// A hangup that was ignored when the run started (nohup) stays ignored:
// the run goes on writing.
TEST_F(InterruptedRun, IgnoredHangupIsKeptIgnored) {
  const pid_t pid = start("trap '' HUP; ", path("road.csv"));
  const long long before = writtenBeyond(pid, 0);
  ASSERT_GT(before, 0);
  kill(pid, SIGHUP);
  EXPECT_GT(writtenBeyond(pid, before), before) << "the run stopped at a hangup it was told to ignore";
  const int status = stop(pid, SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(entries().empty());
}

// A write beyond the file size limit ends the process by SIGXFSZ, in the
// thread that writes: the temporary file goes as well.
TEST_F(InterruptedRun, FileSizeLimitLeavesNoTemporary) {
  const pid_t pid = start("ulimit -f 8192; ", path("road.csv"));
  ASSERT_GT(pid, 0);
  const int status = finished(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace niwelak::internal
