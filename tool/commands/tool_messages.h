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

// One message line on standard error, after the prefix.
void printMessage(const std::string& text);

template <typename... Args>
void printMessage(fmt::format_string<Args...> format, Args&&... args) {
  printMessage(fmt::format(format, std::forward<Args>(args)...));
}

// What the parser found wrong with the command line, in words, without
// the prefix.  `app` is the whole command line's parser.
std::string describeParseError(const CLI::App& app, const CLI::ParseError& error);

}  // namespace niwelak::tool
