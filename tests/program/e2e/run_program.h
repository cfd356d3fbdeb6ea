#pragma once
// Runs the built program as a user would: in a fresh temporary directory,
// with a scripted answer sequence on standard input, and collects standard
// output, standard error, the exit code and the results file.
#include <map>
#include <string>
#include <vector>

namespace niwelak::e2e {

struct ProgramRun {
  std::string out;        // standard output, byte for byte
  std::string err;        // standard error
  int exitCode = -1;      // exit status, or 128 + signal
  std::string directory;  // where it ran (kept until the ProgramRun is destroyed)
  std::string results;    // NIWZBIOR.WYN after the run ("" when absent)
  bool resultsExists = false;
  std::map<std::string, std::string> files;  // every file left in the directory, by name
};

struct Options {
  std::vector<std::string> args;               // command-line arguments
  std::map<std::string, std::string> env;      // added to (or replacing in) the environment
  std::vector<std::string> unsetEnv;           // removed from the environment
  std::map<std::string, std::string> files;    // files created in the directory before the run
  bool closeStdout = false;                    // start with standard output closed
  // Run by the superuser, the program loses the power to write where file
  // permissions forbid it, so that they bind it as they bind a user.  When
  // that power cannot be given up, the run ends at once with exit code
  // CANNOT_DROP_OVERRIDE.
  bool withoutPermissionOverride = false;
};

inline constexpr int CANNOT_DROP_OVERRIDE = 122;

// Inside a test body "Run" names the test's own method; say e2e::Run there.
using Run = ProgramRun;

using Answers = std::vector<std::string>;
Answers operator+(Answers head, const Answers& tail);

// The same options with the message file out of reach, so that reports
// carry no message line.
Options withoutMessages(Options options = {});

// Answers are joined with CR LF, one per line, each ended by CR LF.
std::string answers(const std::vector<std::string>& lines);

ProgramRun runProgram(const std::string& input, const Options& options = {});

// Splits `text` into records at CR LF (the terminators removed).
std::vector<std::string> records(const std::string& text);

// Number of non-overlapping occurrences of `needle` in `text`.
std::size_t countOf(const std::string& text, const std::string& needle);

}  // namespace niwelak::e2e
