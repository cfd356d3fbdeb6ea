#pragma once
// The subcommands of niwelak-tool.  What they compute and write comes from
// the library's public API (include/niwelak/); they add the command line,
// the messages and the exit codes.  Each returns the process exit code:
// 0 success, 1 a check that does not hold, 2 a file that cannot be read or
// written, or an argument that does not fit it.
//
// How a subcommand is added, so that all of them read and fail alike:
// - its own file NAME_command.cpp with `Subcommand addNameCommand(CLI::App&)`
//   (declared below), which keeps its options in a shared_ptr that its `run`
//   captures; main.cpp lists it in its one vector;
// - the command line from the helpers of command_line.h: addCommand with a
//   one-line description and two or three examples that run as printed
//   (the tests run every example of every help text); addFileArgument for
//   the input (FILE), addOutputOption for -o,--output FILE,
//   addLengthOption for metres (LENGTH), addCountOption for whole numbers
//   (N, or SEED), addBandOption for --band WL,WU (default 0.1,100),
//   addFormatOption for --format FORMAT, addNumberOption for anything else
//   under the program's own name for it (WE, GWM0, WKO);
// - every option shows its default: the helpers show the variable's value
//   after "=" (as --step LENGTH=0.1); where there is none, the text says
//   what happens without the option ("(default: standard output)");
// - options that go together or exclude each other are checked in `run`
//   and the message says so in words, as generate's road class does;
// - every message to standard error goes through printMessage
//   (tool_messages.h), which begins it with "niwelak-tool SUBCOMMAND: ";
//   readInput, selectBlock and writeOutput already do;
// - the texts spell tyre, metres, realization; quantities keep the
//   program's names (DEX, DEY, SLA, WE, GWM0, WKO, WL, WU) beside the words.
#include <functional>
#include <optional>
#include <string>

#include "niwelak/files.h"
#include "niwelak/results.h"

namespace CLI {
class App;
}

namespace niwelak::tool {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_CHECK_FAILED = 1;
inline constexpr int EXIT_BAD_INPUT = 2;

// How every -o option treats its path, for the help texts.
inline constexpr const char* OUTPUT_PATH_RULES =
    "an existing regular file is replaced once the output is complete, a symbolic link is followed to the file "
    "it leads to, a device, FIFO or socket is written as it stands; - is standard output";

struct InputOptions;

// Whatever file of roads `path` names, read as the input options say
// (command_line.h: addInputOptions), its notes told (what the reader
// repaired or assumed), or nothing after the reader's message: the input
// of every subcommand that reads one.
std::optional<niwelak::RoadFile> readInput(const std::string& path, const InputOptions* input = nullptr);

// The block numbered `block` (1-based), or nothing after a message.
const niwelak::ResultsBlock* selectBlock(const niwelak::ResultsFile& file, int block, const std::string& path);

// Writes `text` to `output` as OutputFile opens it (standard output when it
// is empty or "-"; a regular file is replaced only when the text is
// complete).  Returns the exit code.
int writeOutput(const std::string& output, const std::string& text);

// A subcommand: its options are set up on the parser by its add...Command
// function, which keeps them; `run` carries it out once they are parsed.
struct Subcommand {
  CLI::App* app = nullptr;
  std::function<int()> run;
};

// Each in its own file, beside what the subcommand does.
Subcommand addInfoCommand(CLI::App& app);
Subcommand addCheckCommand(CLI::App& app);
Subcommand addExportCommand(CLI::App& app);
Subcommand addPlotCommand(CLI::App& app);
Subcommand addGenerateSubcommand(CLI::App& app);
Subcommand addIriCommand(CLI::App& app);
Subcommand addPsdCommand(CLI::App& app);
Subcommand addExciteCommand(CLI::App& app);
Subcommand addFilterCommand(CLI::App& app);
Subcommand addClassesCommand(CLI::App& app);
Subcommand addFitCommand(CLI::App& app);
Subcommand addHelpCommand(CLI::App& app);

int runInfo(const std::string& path, const InputOptions* input = nullptr);
int runCheck(const std::string& path, const InputOptions* input = nullptr);

struct GenerateArguments;
int runGenerate(const GenerateArguments& arguments);

}  // namespace niwelak::tool
