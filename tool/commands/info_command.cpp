#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>

#include "tool/analysis/block_summary.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"

namespace niwelak::tool {

int runInfo(const std::string& path) {
  const auto file = loadResults(path);
  if (!file) return EXIT_BAD_INPUT;
  fmt::print("{}: {} block{}\n", path, file->blocks.size(), file->blocks.size() == 1 ? "" : "s");
  for (std::size_t i = 0; i < file->blocks.size(); ++i) {
    fmt::print("\n{}", describeBlock(file->blocks[i], static_cast<int>(i + 1)));
  }
  if (!file->unreadable.empty()) {
    fmt::print("\nFields without a number:\n");
    for (const UnreadableField& u : file->unreadable) {
      fmt::print("  line {}, column {}: {} is {}\n", u.line, u.column, u.name, describeState(u.state));
    }
  }
  return EXIT_OK;
}

Subcommand addInfoCommand(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  CLI::App* info = addCommand(
      app, "info", "summary of every block: parameters, statistics, ISO 8608 class",
      {{"info NIWZBIOR.WYN", "one summary per block of the program's results file"},
       {"info roads.wyn", "the same for roads written by generate --format wyn"}});
  addFileArgument(*info, *path, "results file, the program's NIWZBIOR.WYN or one generate --format wyn wrote");
  return {info, [path] { return runInfo(*path); }};
}

}  // namespace niwelak::tool
