// A replaced file reaches the disk before its name does: the calls that
// make it so are watched by wrapping fsync and rename in this test
// program, which the code under test calls as it would the C library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "library/formats/output_file.h"

namespace {

std::mutex watched;
bool watching = false;
std::vector<std::string> calls;

std::string pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  return n < 0 ? "?" : std::string(target, static_cast<std::size_t>(n));
}

void note(const std::string& call) {
  std::lock_guard lock(watched);
  if (watching) calls.push_back(call);
}

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  note("fsync " + pathOf(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  note(std::string("rename ") + from + " " + to);
  return real(from, to);
}

namespace niwelak::generate {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> watchedCalls(const std::function<void()>& run) {
  {
    std::lock_guard lock(watched);
    calls.clear();
    watching = true;
  }
  run();
  std::lock_guard lock(watched);
  watching = false;
  return calls;
}

// For a new file and for one that is replaced: the temporary file is
// synced, then renamed onto the name, then the directory that holds the
// name is synced, and nothing else is synced or renamed.
TEST(DurableReplace, TheFileIsSyncedBeforeTheRenameAndItsDirectoryAfter) {
  char pattern[] = "/tmp/niwelak-durable-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = fs::canonical(pattern);
  const std::string target = (dir / "road.csv").string();
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "replacing a file" : "a new file");
    if (exists) std::ofstream(target) << "old\n";
    std::string temporary;
    const std::vector<std::string> seen = watchedCalls([&] {
      OutputFile out(target);
      ASSERT_NE(out.stream(), nullptr) << out.error();
      ASSERT_EQ(out.kind(), OutputFile::Kind::Replaced);
      std::fputs("x_m,track1_m\n0,0\n", out.stream());
      temporary = pathOf(fileno(out.stream()));
      EXPECT_EQ(out.commit(), "");
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "fsync " + temporary);
    EXPECT_EQ(seen[1], "rename " + temporary + " " + target);
    EXPECT_EQ(seen[2], "fsync " + dir.string());
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "x_m,track1_m\n0,0\n");
  }
  fs::remove_all(dir);
}

// Written where it stands (a FIFO, a device, standard output), an output
// has no name to replace, and a descriptor that cannot be synced is not
// asked to be.
TEST(DurableReplace, ADeviceIsWrittenWithoutSyncOrRename) {
  const std::vector<std::string> seen = watchedCalls([] {
    OutputFile out("/dev/null");
    ASSERT_NE(out.stream(), nullptr) << out.error();
    EXPECT_EQ(out.kind(), OutputFile::Kind::Direct);
    std::fputs("text\n", out.stream());
    EXPECT_EQ(out.commit(), "");
  });
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace niwelak::generate
