#pragma once
// The pieces every subcommand builds its command line from, so that the
// help texts read alike: the same value names (FILE, LENGTH, N, SEED,
// WL,WU ...), the default of every option after its value name or in its
// text, and a few examples at the foot of each subcommand's help.  The
// rules they follow are written out in commands.h.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "niwelak/files.h"

namespace niwelak::tool {

// Value names, as the help texts show them.
inline constexpr const char* FILE_VALUE = "FILE";      // a path: input file or -o output
inline constexpr const char* LENGTH_VALUE = "LENGTH";  // a distance in metres
inline constexpr const char* COUNT_VALUE = "N";        // a whole number: points, tracks, block ...
inline constexpr const char* SEED_VALUE = "SEED";
inline constexpr const char* BAND_VALUE = "WL,WU";
inline constexpr const char* FORMAT_VALUE = "FORMAT";

// The band of wavelengths every subcommand starts from [m].
inline constexpr const char* DEFAULT_BAND = "0.1,100";

// One line of a help footer: the command as typed, after "niwelak-tool",
// and what it does.  Every example must run as printed, given the input
// files it names (the tests run them).
struct Example {
  std::string arguments;  // e.g. "info NIWZBIOR.WYN"
  std::string what;
};

// A subcommand with its one-line description and examples; `note` (may be
// empty) is a paragraph shown above the examples.
CLI::App* addCommand(CLI::App& app, const std::string& name, const std::string& description,
                     const std::vector<Example>& examples, const std::string& note = "");

// The required positional FILE: `what` says what it must be ("results
// file").
CLI::Option* addFileArgument(CLI::App& command, std::string& path, const std::string& what);

// --resample linear|spline and --max-gap LENGTH: how the profiles of a
// file that are uneven or have gaps are made even (niwelak/profile_repair.h).
void addRepairOptions(CLI::App& command, niwelak::RepairOptions& repair);

// -o,--output FILE.  `what` names the output ("SVG file"); without
// `required` it defaults to standard output, and the help says so.
CLI::Option* addOutputOption(CLI::App& command, std::string& output, const std::string& what, bool required = false);

// A distance in metres: `what` ends in its unit, "[m]".  With a plain
// double the default is the variable's value; with an optional one the
// text must say what happens without it.
CLI::Option* addLengthOption(CLI::App& command, const std::string& names, double& value, const std::string& what);
CLI::Option* addLengthOption(CLI::App& command, const std::string& names, std::optional<double>& value,
                             const std::string& what);

// A count N: whole numbers only, for 64-bit counts from 0 to 2^64 - 1
// (a minus sign is refused rather than wrapped round).
CLI::Option* addCountOption(CLI::App& command, const std::string& names, int& value, const std::string& what);
CLI::Option* addCountOption(CLI::App& command, const std::string& names, unsigned& value, const std::string& what);
// --jobs N: the threads that compute and format a long output, 0 (the
// default) for one per hardware thread; the bytes do not depend on it.
CLI::Option* addJobsOption(CLI::App& command, unsigned& jobs);
// The threads --jobs asks for: `jobs`, or one per hardware thread for 0.
unsigned threadsFor(unsigned jobs);
CLI::Option* addCountOption(CLI::App& command, const std::string& names, std::uint64_t& value,
                            const std::string& what);
CLI::Option* addCountOption(CLI::App& command, const std::string& names, std::optional<std::uint64_t>& value,
                            const std::string& what, const std::string& valueName = COUNT_VALUE);

// Any other number, under the program's own name for it (WE, WKO ...).
CLI::Option* addNumberOption(CLI::App& command, const std::string& names, double& value, const std::string& valueName,
                             const std::string& what);
CLI::Option* addNumberOption(CLI::App& command, const std::string& names, std::optional<double>& value,
                             const std::string& valueName, const std::string& what);

// --band WL,WU, kept as typed; parseBand reads it once the options are in.
CLI::Option* addBandOption(CLI::App& command, std::string& band, const std::string& what);
bool parseBand(const std::string& text, double& low, double& high);

// --format FORMAT, one of `choices`.
CLI::Option* addFormatOption(CLI::App& command, std::string& format, const std::vector<std::string>& choices,
                             const std::string& what);

// Any other option that takes one word of `choices` (--method METHOD ...).
CLI::Option* addChoiceOption(CLI::App& command, const std::string& names, std::string& value,
                             const std::string& valueName, const std::vector<std::string>& choices,
                             const std::string& what);

// The options of every subcommand that reads a file of roads, as typed:
// what a file of heights alone does not say (the step, which columns hold
// what and in which unit, the separator, the tracks' places).
struct InputOptions {
  std::optional<double> step;
  std::string xColumn, columns, xUnit, zUnit, separator, trackPositions;
  bool decimalComma = false;
  niwelak::RepairOptions repair;  // --resample, --max-gap
};
// The options of every subcommand that reads a file: how a file of heights
// alone is laid out, and how an uneven or gappy profile is made even.
void addInputOptions(CLI::App& command, InputOptions& input);
// The reader's options they make, or why they do not make any ("--columns:
// ...").
std::string readOptionsOf(const InputOptions& input, niwelak::ReadOptions& options);

// Help texts without the parser's own type names and option cross
// references: value names as set above, the default after "=", the rules
// between options in words in the descriptions.
std::shared_ptr<CLI::Formatter> helpFormatter();

}  // namespace niwelak::tool
