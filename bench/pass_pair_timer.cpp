// Times a program pass and its I/O floor side by side, for
// scripts/bench-pass.sh.
//
//   pass_pair_timer PAIRS ANSWERS PROGRAM FLOOR CONSOLE RESULTS
//
// In the working directory, PAIRS times: PROGRAM with ANSWERS on standard
// input, and FLOOR with the arguments CONSOLE RESULTS, one right after the
// other (which one goes first alternates from pair to pair, so that a drift
// in the load of the machine favours neither).  Each is started with
// posix_spawn and timed from the start to its end, so the measurement adds
// as little as a measurement can; the results file each leaves is removed
// between the runs, outside the timing.  Prints one line per pair: the
// microseconds of the program, then those of the floor, both wall time;
// then the processor time (user and system) of each, which a loaded machine
// disturbs less than the wall time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Times {
  long long wallUs = -1;  // -1 when the run did not end with exit code 0
  long long cpuUs = -1;
};

long long microseconds(const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; }

// Runs argv with stdin from `input` and stdout, stderr to files of the
// working directory; returns its wall and processor times in microseconds.
Times timedRun(const std::vector<std::string>& args, const char* input) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return {};
  const auto end = std::chrono::steady_clock::now();
  unlink("NIWZBIOR.WYN");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {std::chrono::duration_cast<std::chrono::microseconds>(end - start).count(),
          microseconds(usage.ru_utime) + microseconds(usage.ru_stime)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: pass_pair_timer PAIRS ANSWERS PROGRAM FLOOR CONSOLE RESULTS\n");
    return 2;
  }
  const int pairs = std::atoi(argv[1]);
  const std::vector<std::string> program{argv[3]};
  const std::vector<std::string> floor{argv[4], argv[5], argv[6]};
  unlink("NIWZBIOR.WYN");
  for (int i = 0; i < pairs; ++i) {
    Times programTimes, floorTimes;
    if (i % 2 == 0) {
      programTimes = timedRun(program, argv[2]);
      floorTimes = timedRun(floor, "/dev/null");
    } else {
      floorTimes = timedRun(floor, "/dev/null");
      programTimes = timedRun(program, argv[2]);
    }
    if (programTimes.wallUs < 0 || floorTimes.wallUs < 0) {
      std::fprintf(stderr, "pass_pair_timer: a run did not end normally (pair %d)\n", i + 1);
      return 1;
    }
    std::printf("%lld %lld %lld %lld\n", programTimes.wallUs, floorTimes.wallUs, programTimes.cpuUs, floorTimes.cpuUs);
  }
  return 0;
}
