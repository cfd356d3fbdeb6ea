#pragma once
// Every message niwelak-tool writes to standard error begins with
// "niwelak-tool SUBCOMMAND: " (or "niwelak-tool: " before a subcommand is
// known), whichever part of the tool it comes from, so that in a script's
// log it is clear which step complained.
#include <fmt/core.h>

#include <cstdio>
#include <string>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace niwelak::tool {

// Set once by main, when the command line names the subcommand.
void setCommandName(const std::string& subcommand);

// "niwelak-tool generate: ", or "niwelak-tool: ".
std::string messagePrefix();

// One message line on standard error, after the prefix.  A message that
// cannot be shown (standard error closed, on a full disk) does not stop
// the run it reports on: the exit code still says how the run went.
void printMessage(const std::string& text);

// `text` as it stands on standard error, on the same terms.
void printToStandardError(const std::string& text);

// Gives each of the descriptors 0, 1 and 2 that the process was started
// without a stand-in, before anything else is opened (see the .cpp).
void holdStandardDescriptors();

// Empty when everything written to standard output reached it, else the
// message that says it did not ("cannot write standard output: ...").
// `error` is the errno of a failed write already seen, or 0.
std::string standardOutputFailure(int error = 0);

template <typename... Args>
void printMessage(fmt::format_string<Args...> format, Args&&... args) {
  printMessage(fmt::format(format, std::forward<Args>(args)...));
}

// What the parser found wrong with the command line, in words, without
// the prefix.  `app` is the whole command line's parser.
std::string describeParseError(const CLI::App& app, const CLI::ParseError& error);

}  // namespace niwelak::tool
