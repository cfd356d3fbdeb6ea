#include "run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace niwelak::internal::testing {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

ToolRun runCommand(const std::string& program, const std::vector<std::string>& args, const std::string& directory) {
  char pattern[] = "/tmp/niwelak-tool-run-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string outPath = dir + "/out", errPath = dir + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  ToolRun run;
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    run.exitCode = 127;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  rmdir(dir.c_str());
  return run;
}

ToolRun runTool(const std::vector<std::string>& args) { return runCommand(NIWELAK_TOOL_BINARY, args); }

ToolRun runToolIn(const std::string& directory, const std::vector<std::string>& args) {
  return runCommand(NIWELAK_TOOL_BINARY, args, directory);
}

std::vector<std::string> isoParagraphs(const std::string& output) {
  std::vector<std::string> out;
  const std::string start = "  ISO 8608     ", continued(15, ' ');
  for (std::size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
    std::size_t end = output.find('\n', at);
    while (end != std::string::npos && output.compare(end + 1, continued.size(), continued) == 0) {
      end = output.find('\n', end + 1);
    }
    out.push_back(output.substr(at, end - at));
  }
  return out;
}

}  // namespace niwelak::internal::testing
