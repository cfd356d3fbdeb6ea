/*
 * Each run gets its own directory under /tmp, into which the scripted input and the requested
 * files are written before a fork. The child redirects its three standard streams to hidden files
 * there and execs the program, while the parent waits and reads everything back before deleting
 * the directory. Using files instead of pipes means neither side can block on a full buffer. The
 * remaining helpers build the input text and take captured text apart.
 */
#include "program/e2e/run_program.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace niwelak::e2e {
namespace {

// A file that cannot be opened yields an empty string, which is why runProgram records the
// existence of the results file separately.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> buildEnvironment(const Options& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Names in options.env are dropped here and appended below, so each override replaces the
    // inherited entry instead of duplicating it. A name also listed in unsetEnv still ends up set.
    bool drop = options.env.count(name) > 0;
    for (const auto& u : options.unsetEnv) drop = drop || u == name;
    if (!drop) env.push_back(entry);
  }
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  return env;
}

}  // namespace

Answers operator+(Answers head, const Answers& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

Options withoutMessages(Options options) {
  options.env["NIWELAK_MSG"] = "/nonexistent/niwelak.msg";
  return options;
}

std::string answers(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

ProgramRun runProgram(const std::string& input, const Options& options) {
  ProgramRun run;
  char pattern[] = "/tmp/niwelak-e2e-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  run.directory = pattern;
  for (const auto& [name, content] : options.files) {
    std::ofstream(run.directory + "/" + name, std::ios::binary) << content;
  }
  const std::string inPath = run.directory + "/.stdin";
  const std::string outPath = run.directory + "/.stdout";
  const std::string errPath = run.directory + "/.stderr";
  std::ofstream(inPath, std::ios::binary) << input;

  // The pointer arrays below point into env and argStrings, so neither vector may change between
  // here and execve.
  const std::vector<std::string> env = buildEnvironment(options);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{NIWELAK_BINARY};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (chdir(run.directory.c_str()) != 0) _exit(120);
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The capture file has already been created by now, so run.out reads back as empty.
    if (options.closeStdout) close(1);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    // Ignored signals stay ignored across execve, so the defaults are restored explicitly.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    // The bounding set limits what the superuser's program gets at exec.
    if (options.withoutPermissionOverride && geteuid() == 0 &&
        (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
         prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)) {
      _exit(CANNOT_DROP_OVERRIDE);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails; _exit keeps the child from flushing stdio buffers copied
    // from the parent.
    _exit(121);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program killed by SIGKILL (9), for example, reports 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  const std::string resultsPath = run.directory + "/NIWZBIOR.WYN";
  run.resultsExists = std::filesystem::exists(resultsPath);
  if (run.resultsExists) run.results = readFile(resultsPath);
  for (const auto& entry : std::filesystem::directory_iterator(run.directory)) {
    const std::string name = entry.path().filename().string();
    if (name != ".stdin" && name != ".stdout" && name != ".stderr" && entry.is_regular_file()) {
      run.files[name] = readFile(entry.path().string());
    }
  }
  std::filesystem::remove_all(run.directory);
  return run;
}

std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Text ending in CR LF gives no extra empty record: "a\r\n" yields just "a", "\r\n" one empty
  // record, and empty text none. An unterminated tail is kept.
  while (start <= text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      if (start < text.size()) out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

std::size_t countOf(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  // The search resumes after the whole match, so "aaaa" contains "aa" twice, not three times.
  for (std::size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + needle.size())) ++n;
  return n;
}

}  // namespace niwelak::e2e
