// The tool at the edges of its outputs: a standard output or standard
// error that does not take what is written to it, a sidecar path that is
// not a file, a file system without room.  A run either delivers the whole
// output and exits 0 (or 1 for a failed check), or says what failed and
// exits 2; it never dies of a signal and never reports success for output
// that did not arrive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tool/run_tool.h"

namespace niwelak::internal::testing {
namespace {

namespace fs = std::filesystem;

const std::string WYN = std::string(TOOL_FIXTURES) + "/two_blocks.wyn";

// What becomes of the tool's standard output or standard error.
enum class Stream {
  Captured,    // a pipe the test reads to its end
  Closed,      // no descriptor at all
  FullDevice,  // a node of the full device (writes fail with ENOSPC)
  ReaderGone,  // a pipe whose reader has closed it, SIGPIPE ignored (EPIPE)
};

const char* nameOf(Stream s) {
  switch (s) {
    case Stream::Captured: return "captured";
    case Stream::Closed: return "closed";
    case Stream::FullDevice: return "full device";
    case Stream::ReaderGone: return "reader gone";
  }
  return "?";
}

// What strerror says for each way a standard stream can refuse.
const char* reasonOf(Stream s) {
  switch (s) {
    case Stream::Closed: return std::strerror(EBADF);
    case Stream::FullDevice: return std::strerror(ENOSPC);
    case Stream::ReaderGone: return std::strerror(EPIPE);
    case Stream::Captured: break;
  }
  return "";
}

struct Spawned {
  int exitCode = -1;
  int signal = 0;
  std::string err;
};

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "niwelak-output-edges-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A node of the full device in `dir`; empty when this process may not
// make device nodes.
std::string fullDevice(const ScratchDirectory& dir) {
  const std::string node = dir / "full";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return {};
  return node;
}

// Runs the tool with `out` as its standard output; standard error is
// captured unless `err` says otherwise.
Spawned spawnTool(const std::vector<std::string>& args, Stream out, Stream err, const std::string& device,
                  const std::string& directory = "") {
  std::vector<std::string> words = {NIWELAK_TOOL_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int errPipe[2] = {-1, -1};
  if (pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int gonePipe[2] = {-1, -1};
  if ((out == Stream::ReaderGone || err == Stream::ReaderGone)) {
    if (pipe2(gonePipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    close(gonePipe[0]);  // the reader is gone before the tool starts
  }
  int outPipe[2] = {-1, -1};
  if (out == Stream::Captured && pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  const pid_t pid = fork();
  if (pid == 0) {
    const auto place = [&](Stream s, int fd, int captured) {
      switch (s) {
        case Stream::Captured: dup2(captured, fd); break;
        case Stream::Closed: close(fd); break;
        case Stream::FullDevice: {
          const int d = open(device.c_str(), O_WRONLY);
          dup2(d, fd);
          close(d);
          break;
        }
        case Stream::ReaderGone:
          signal(SIGPIPE, SIG_IGN);  // an ignored signal stays ignored across exec
          dup2(gonePipe[1], fd);
          break;
      }
    };
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    place(out, 1, outPipe[1]);
    place(err, 2, errPipe[1]);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(errPipe[1]);
  if (gonePipe[1] >= 0) close(gonePipe[1]);
  if (outPipe[1] >= 0) close(outPipe[1]);
  Spawned s;
  // Both pipes are read to their ends; the captured output is small.
  std::string discard;
  for (int fd : {outPipe[0], errPipe[0]}) {
    if (fd < 0) continue;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      (fd == errPipe[0] ? s.err : discard).append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) s.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) s.signal = WTERMSIG(status);
  return s;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A road of heights for the analyses: 2048 points of 0.1 m.
std::string writeRoad(const ScratchDirectory& dir) {
  const std::string road = dir / "road.csv";
  const ToolRun made = runTool({"generate", "--class", "6", "--points", "2048", "--seed", "5", "-o", road});
  if (made.exitCode != 0) throw std::runtime_error("generate: " + made.err);
  return road;
}

// Every subcommand that prints to standard output, and the two options
// that do, each with a standard output that refuses its text in the three
// ways it can: every one of them fails with exit 2 and names standard
// output, whatever it exits with when its text arrives (check exits 1 on
// this fixture, whose second block does not check out).
TEST(StandardOutput, EverySubcommandFailsWhenItsTextDoesNotArrive) {
  ScratchDirectory dir;
  const std::string road = writeRoad(dir);
  const std::string device = fullDevice(dir);
  const std::vector<std::vector<std::string>> commands = {
      {"info", WYN},
      {"info", road},
      {"check", WYN},
      {"help"},
      {"help", "generate"},
      {"--version"},
      {"--help"},
      {"export", WYN},
      {"plot", road, "-o", "-"},
      {"classes"},
      {"iri", road},
      {"psd", road},
      {"excite", road, "--speed", "20"},
      {"generate", "--class", "6", "--points", "256", "--seed", "1"},
      {"generate", "--class", "6", "--points", "256", "--seed", "1", "--format", "npy", "-o", "-"},
  };
  for (const Stream out : {Stream::Closed, Stream::FullDevice, Stream::ReaderGone}) {
    if (out == Stream::FullDevice && device.empty()) continue;  // said at the end
    for (const std::vector<std::string>& args : commands) {
      std::string shown;
      for (const std::string& a : args) shown += " " + (a.size() > 30 ? fs::path(a).filename().string() : a);
      SCOPED_TRACE(std::string(nameOf(out)) + ":" + shown);
      const Spawned s = spawnTool(args, out, Stream::Captured, device);
      EXPECT_EQ(s.signal, 0);
      EXPECT_EQ(s.exitCode, 2) << s.err;
      EXPECT_TRUE(contains(s.err, "standard output")) << s.err;
      EXPECT_TRUE(contains(s.err, reasonOf(out))) << s.err;
      EXPECT_FALSE(contains(s.err, "cannot write :")) << s.err;
    }
  }
  if (device.empty()) GTEST_SKIP() << "cannot make a node of the full device here (mknod): those cases did not run";
}

// With its text delivered the same subcommands succeed: the failures
// above come from the standard output, not from the arguments.
TEST(StandardOutput, TheSameSubcommandsSucceedWhenTheirTextArrives) {
  ScratchDirectory dir;
  const std::string road = writeRoad(dir);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"info", road}, {"help", "generate"}, {"--version"}, {"export", WYN}, {"iri", road}}) {
    SCOPED_TRACE(args.front());
    const Spawned s = spawnTool(args, Stream::Captured, Stream::Captured, "");
    EXPECT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(s.err, "");
  }
}

// A closed standard output must not become the output file: the file is
// opened as the lowest free descriptor, which would be 1.
TEST(StandardOutput, ClosedDoesNotLendItsDescriptorToTheOutputFile) {
  ScratchDirectory dir;
  const Spawned s = spawnTool({"generate", "--class", "6", "--points", "256", "--seed", "1", "-o", dir / "x.csv"},
                              Stream::Closed, Stream::Captured, "");
  EXPECT_EQ(s.exitCode, 0) << s.err;
  const std::string text = readFile(dir / "x.csv");
  // 256 rows after the header and the comment lines, every one complete.
  std::size_t rows = 0;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    if (text[at] != '#' && text.compare(at, 3, "x_m") != 0) ++rows;
  }
  EXPECT_EQ(rows, 256u);
  EXPECT_EQ(text.back(), '\n');
}

// A note that cannot be shown does not stop the run: the road is written
// in full, as with a standard error that takes it.  An error still exits
// 2, said or not.
TEST(StandardError, ANoteThatCannotBeShownDoesNotStopTheRun) {
  ScratchDirectory dir;
  const std::string device = fullDevice(dir);
  // Each run in a directory of its own, with the same relative path, so
  // that the command line each file records is the same.
  const std::vector<std::string> seeded = {"generate", "--class", "6", "--points", "256", "--seed", "7", "-o",
                                           "road.csv"};
  fs::create_directory(dir / "shown");
  const Spawned shown = spawnTool(seeded, Stream::Captured, Stream::Captured, device, dir / "shown");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  ASSERT_TRUE(contains(shown.err, "note: ")) << "the run must have a note to lose";
  const std::string expected = readFile(dir / "shown/road.csv");
  for (const Stream err : {Stream::Closed, Stream::FullDevice, Stream::ReaderGone}) {
    if (err == Stream::FullDevice && device.empty()) continue;
    SCOPED_TRACE(nameOf(err));
    const std::string here = dir / nameOf(err);
    fs::create_directory(here);
    const Spawned s = spawnTool(seeded, Stream::Captured, err, device, here);
    EXPECT_EQ(s.signal, 0);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_TRUE(readFile(here + "/road.csv") == expected) << "the road differs from the one written with its notes";
    // Without --seed the seed is drawn, and told on standard error too.
    const Spawned drawn = spawnTool({"generate", "--class", "6", "--points", "256", "-o", "drawn.csv"},
                                    Stream::Captured, err, device, here);
    EXPECT_EQ(drawn.signal, 0);
    EXPECT_EQ(drawn.exitCode, 0);
    EXPECT_TRUE(fs::is_regular_file(here + "/drawn.csv"));
    const Spawned failed = spawnTool({"info", "missing.csv"}, Stream::Captured, err, device, here);
    EXPECT_EQ(failed.signal, 0);
    EXPECT_EQ(failed.exitCode, 2);
  }
}

// Whatever stands where the sidecar of a wyn file goes, if it is not a
// regular file the run is refused before anything is written, and it is
// left as it was.  Each kind is tested with what would let the old way of
// writing it go through (a reader on the FIFO, a listening socket), so
// that only a refusal passes.
TEST(WynSidecar, ATargetThatIsNotARegularFileIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* kind;
    const char* said;  // in the message
  };
  const Case cases[] = {{"fifo", "a FIFO, not a regular file"},
                        {"socket", "a socket, not a regular file"},
                        {"device", "a character device, not a regular file"},
                        {"directory", "it is a directory"},
                        {"link to a fifo", "a FIFO, not a regular file"}};
  bool noDevice = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ScratchDirectory dir;
    const std::string wyn = dir / "road.wyn";
    const std::string sidecar = wyn + ".json";
    int reader = -1, listener = -1;
    const std::string kind = c.kind;
    if (kind == "fifo" || kind == "link to a fifo") {
      const std::string fifo = kind == "fifo" ? sidecar : dir / "elsewhere";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
      reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
      if (kind != "fifo") fs::create_symlink(fifo, sidecar);
    } else if (kind == "socket") {
      listener = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(sidecar.size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, sidecar.c_str());
      ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(listen(listener, 4), 0);
    } else if (kind == "device") {
      if (mknod(sidecar.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        noDevice = true;  // said at the end
        continue;
      }
    } else {
      fs::create_directory(sidecar);
    }
    const ToolRun run =
        runTool({"generate", "--class", "6", "--points", "256", "--seed", "1", "--format", "wyn", "-o", wyn});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(contains(run.err, "cannot write " + sidecar)) << run.err;
    EXPECT_TRUE(contains(run.err, c.said)) << run.err;
    EXPECT_TRUE(contains(run.err, "nothing was written to " + wyn)) << run.err;
    EXPECT_FALSE(fs::exists(wyn));
    // Nothing but what the test made stands in the directory.
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "road.wyn.json" || name == "elsewhere") << name;
    }
    if (reader >= 0) {
      char byte;
      EXPECT_EQ(read(reader, &byte, 1), 0) << "something was written into the FIFO";
      close(reader);
    }
    if (listener >= 0) close(listener);
  }
  if (noDevice) GTEST_SKIP() << "cannot make a device node here (mknod): the device case did not run";
}

// A file system of 64 kB, mounted for the test; empty when this process
// may not mount one (the tests that need it are then skipped).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const ScratchDirectory& dir) : mountPoint_(dir / "small") {
    fs::create_directory(mountPoint_);
    mounted_ = mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
    why_ = mounted_ ? "" : std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  std::string operator/(const std::string& name) const { return mountPoint_ + "/" + name; }
  const std::string& path() const { return mountPoint_; }

 private:
  std::string mountPoint_;
  bool mounted_ = false;
  std::string why_;
};

std::uint64_t figureAfter(const std::string& text, const std::string& lead) {
  const std::regex figure(lead + "([0-9]+) bytes");
  std::smatch m;
  if (!std::regex_search(text, m, figure)) return 0;
  return std::stoull(m[1].str());
}

// Every writer that knows how much it writes refuses a file system
// without that much room before it writes, says both figures, and leaves
// nothing there; the figure it gives is the size of the file it writes
// where there is room: to the byte for the binary and fixed-width formats,
// within 2 % for a generated CSV (its heights' texts are estimated from the
// road's variance), and the least it can be for the excitation.  What fits
// is written.
TEST(FreeSpace, AnOutputThatCannotFitIsRefusedWithTheFiguresAndLeavesNothing) {
  ScratchDirectory dir;
  const SmallFileSystem small(dir);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << small.why() << ")";
  const std::string road = writeRoad(dir);
  enum class Figure { Exact, About, AtLeast };
  struct Case {
    std::vector<std::string> args;  // the output path follows -o
    Figure figure;                  // what the figure says of the size
  };
  const std::vector<Case> cases = {
      {{"generate", "--class", "6", "--points", "16384", "--seed", "1", "-o"}, Figure::About},
      {{"generate", "--class", "6", "--points", "4096", "--realizations", "12", "--seed", "1", "-o"}, Figure::About},
      {{"generate", "--class", "6", "--points", "8192", "--seed", "1", "--format", "npy", "-o"}, Figure::Exact},
      {{"generate", "--class", "6", "--points", "2048", "--realizations", "3", "--seed", "1", "--format", "wyn",
        "-o"},
       Figure::Exact},
      {{"generate", "--class", "6", "--points", "8192", "--seed", "1", "--format", "crg", "-o"}, Figure::Exact},
      {{"generate", "--class", "6", "--points", "8192", "--seed", "1", "--format", "crg-binary", "--double", "-o"},
       Figure::Exact},
      {{"export", dir / "big.wyn", "--format", "crg", "--double", "-o"}, Figure::Exact},
      {{"excite", road, "--speed", "10", "--rate", "1000", "-o"}, Figure::AtLeast},
  };
  fs::create_directory(dir / "large");
  ASSERT_EQ(runTool({"generate", "--class", "6", "--points", "4096", "--seed", "2", "--format", "wyn", "-o",
                     dir / "big.wyn"})
                .exitCode,
            0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[c.args.size() - 2]);
    // The files record their command line: the path written where there
    // is room is as long as the one refused.
    std::vector<std::string> there = c.args, here = c.args;
    there.push_back(small / "out");
    here.push_back(dir / "large/out");
    const ToolRun refused = runTool(there);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(contains(refused.err, "not enough room for " + small / "out" + ": the output takes ")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "and the file system of " + small.path() + " has ")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "nothing was written to " + small / "out")) << refused.err;
    EXPECT_TRUE(fs::is_empty(small.path()));

    const ToolRun written = runTool(here);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const std::uint64_t size = fs::file_size(dir / "large/out");
    const char* lead = c.figure == Figure::Exact ? "takes " : c.figure == Figure::About ? "takes about " : "takes at least ";
    const std::uint64_t figure = figureAfter(refused.err, lead);
    const std::uint64_t free = figureAfter(refused.err, "has ");
    EXPECT_LT(free, figure);
    EXPECT_LE(free, 64u * 1024);
    switch (c.figure) {
      case Figure::Exact:
        EXPECT_EQ(figure, size);
        break;
      case Figure::About:
        EXPECT_NEAR(static_cast<double>(figure), static_cast<double>(size), 0.02 * static_cast<double>(size));
        break;
      case Figure::AtLeast:
        EXPECT_GT(figure, 0u);
        EXPECT_LE(figure, size);
        break;
    }
    fs::remove(dir / "large/out");
  }
  // A file that is replaced keeps its room until the rename, so that room
  // is not free: 40000 bytes of it leave too little for 3100 heights of 8
  // bytes, which would fit without it.  The old file stays as it was.
  const std::vector<std::string> npy = {"generate", "--class", "6", "--points", "3100", "--seed", "1", "--format",
                                        "npy", "-o", small / "road.npy"};
  writeFile(small / "road.npy", std::string(40000, 'x'));
  const ToolRun kept = runTool(npy);
  EXPECT_EQ(kept.exitCode, 2);
  EXPECT_TRUE(contains(kept.err, "not enough room for " + small / "road.npy")) << kept.err;
  EXPECT_TRUE(contains(kept.err, small / "road.npy is left as it was")) << kept.err;
  EXPECT_EQ(readFile(small / "road.npy"), std::string(40000, 'x'));
  fs::remove(small / "road.npy");
  const ToolRun replaced = runTool(npy);
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  fs::remove(small / "road.npy");

  // What fits is written, there as anywhere.
  const ToolRun fits =
      runTool({"generate", "--class", "6", "--points", "256", "--seed", "1", "--format", "npy", "-o", small / "a.npy"});
  EXPECT_EQ(fits.exitCode, 0) << fits.err;
  EXPECT_GT(fs::file_size(small / "a.npy"), 256u * 8u);
}

// excite says what it is about to write before it computes the rows.
TEST(FreeSpace, ExciteTellsThePlannedSizeUpFront) {
  ScratchDirectory dir;
  const std::string road = writeRoad(dir);
  const ToolRun run = runTool({"excite", road, "--speed", "10", "--rate", "100", "-o", dir / "e.csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Two tracks: t and a height and a velocity under each front wheel.
  const std::regex planned("note: the excitation has ([0-9]+) rows of 5 values: at least ([0-9]+) bytes");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.err, m, planned)) << run.err;
  const std::string text = readFile(dir / "e.csv");
  std::size_t rows = 0;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    if (text[at] >= '0' && text[at] <= '9') ++rows;
  }
  EXPECT_EQ(std::stoull(m[1].str()), rows);
  EXPECT_LE(std::stoull(m[2].str()), text.size());
}

}  // namespace
}  // namespace niwelak::internal::testing
