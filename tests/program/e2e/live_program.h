#pragma once
// The built program as a live process: its standard input and output are
// pipes that the test drives while it runs, so a test can answer questions
// one at a time, stop reading, close either end, send signals and look at the
// process in /proc.  Standard error and the working directory are files.
//
// Header-only, for the tests that need more control than runProgram gives.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace niwelak::e2e {

struct LiveOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;      // added to the environment
  std::map<std::string, std::string> files;    // created in the directory first
  int pipeSize = 0;                            // capacity of the output pipe (0: the system's)
  bool outputReaderGone = false;               // the output pipe's reader is closed before the start
  rlim_t fileSizeLimit = RLIM_INFINITY;        // largest file the program may write
};

class LiveProgram {
 public:
  explicit LiveProgram(const LiveOptions& options = {}) {
    char pattern[] = "/tmp/niwelak-live-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    for (const auto& [name, content] : options.files) {
      std::ofstream(directory_ + "/" + name, std::ios::binary) << content;
    }
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    if (options.pipeSize > 0) fcntl(out[1], F_SETPIPE_SZ, options.pipeSize);

    std::vector<std::string> argStrings{NIWELAK_BINARY};
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    // The message file is out of reach unless the test names one.
    std::map<std::string, std::string> environment{{"NIWELAK_MSG", "/nonexistent/niwelak.msg"}, {"PATH", "/usr/bin:/bin"}};
    for (const auto& [name, value] : options.env) environment[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& a : argStrings) argv.push_back(a.data());
    for (auto& e : envStrings) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string errPath = directory_ + "/.stderr";

    if (options.outputReaderGone) close(out[0]);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      if (chdir(directory_.c_str()) != 0) _exit(120);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err, 2);
      for (int fd = 3; fd < 256; ++fd) close(fd);
      // The signals as a shell leaves them to a command it starts: what the
      // program does about them it must do itself.
      signal(SIGPIPE, SIG_DFL);
      signal(SIGINT, SIG_DFL);
      signal(SIGXFSZ, SIG_DFL);
      if (options.fileSizeLimit != RLIM_INFINITY) {
        const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execve(argv[0], argv.data(), envp.data());
      _exit(121);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = options.outputReaderGone ? -1 : out[0];
    if (output_ >= 0) fcntl(output_, F_SETFL, O_NONBLOCK);
    // A program that stopped reading must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
  }

  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  ~LiveProgram() {
    if (!exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    std::filesystem::remove_all(directory_);
  }

  pid_t pid() const { return pid_; }
  const std::string& directory() const { return directory_; }

  // Hands bytes to the program's standard input; false when it no longer reads.
  bool type(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  void closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  void closeOutput() {
    if (output_ >= 0) close(output_);
    output_ = -1;
  }

  // Reads output until `needle` has appeared `times` times in all output so
  // far, or the time is up.  Returns whether it appeared.
  bool readUntil(const std::string& needle, std::size_t times = 1, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (countFrom(needle, times)) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return countFrom(needle, times);
    }
  }

  // Waits for the end of the process, reading its output meanwhile.
  // Returns the exit code (128 + signal), or -1 if it is still running when
  // the time is up.
  int wait(int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!exited_) {
      int status = 0;
      rusage usage{};
      const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) {
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        peakKilobytes_ = usage.ru_maxrss;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      if (!readSome(10)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    while (readSome(0)) {
    }
    return exitCode_;
  }

  const std::string& out() const { return out_; }
  std::string err() const { return fileText(".stderr"); }
  std::string fileText(const std::string& name) const {
    std::ifstream in(directory_ + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool fileExists(const std::string& name) const { return std::filesystem::exists(directory_ + "/" + name); }
  long peakKilobytes() const { return peakKilobytes_; }

  // A line of /proc/<pid>/status, such as "VmHWM", as its number (kB).
  long procStatus(const std::string& key) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    }
    return -1;
  }

  // The open descriptors of the process, as their targets.
  std::vector<std::string> openDescriptors() const {
    std::vector<std::string> targets;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
      std::error_code ec;
      targets.push_back(e.path().filename().string() + " -> " + std::filesystem::read_symlink(e.path(), ec).string());
    }
    return targets;
  }

  // Whether the process sleeps in a read of its standard input.
  bool waitingForInput() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/wchan");
    std::string wchan;
    in >> wchan;
    return wchan.find("pipe_read") != std::string::npos || wchan.find("wait_woken") != std::string::npos;
  }

  // Waits up to `timeoutMs` until the process sleeps in a read of its
  // standard input, reading its output meanwhile.  Returns whether it does.
  bool awaitInputRead(int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!waitingForInput()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!readSome(2)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 private:
  bool countFrom(const std::string& needle, std::size_t times) const {
    std::size_t n = 0;
    for (std::size_t p = out_.find(needle); p != std::string::npos; p = out_.find(needle, p + needle.size())) {
      if (++n >= times) return true;
    }
    return false;
  }

  // Waits up to `timeoutMs` for output and takes what is there; false when
  // nothing came (or the pipe is closed).
  bool readSome(int timeoutMs) {
    if (output_ < 0) return false;
    pollfd p{output_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    out_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  std::string directory_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string out_;
  bool exited_ = false;
  int exitCode_ = -1;
  long peakKilobytes_ = 0;
};

}  // namespace niwelak::e2e
