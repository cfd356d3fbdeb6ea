// niwelak-tool: reads the results file NIWZBIOR.WYN of the interactive
// program and checks, summarises, exports or plots what it holds, and
// generates seeded roads from the same road classes.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <exception>
#include <vector>

#include "tool/commands/commands.h"

int main(int argc, char** argv) {
  using namespace niwelak::tool;
  CLI::App app{
      "Companion of NIWELAK: reads, checks, exports and plots its results file NIWZBIOR.WYN, and generates roads"};
  app.require_subcommand(1);

  // Every subcommand, in the order the usage lists them.
  const std::vector<Subcommand> subcommands = {
      addInfoCommand(app), addCheckCommand(app), addExportCommand(app), addPlotCommand(app),
      addGenerateSubcommand(app),
      addIriCommand(app), addPsdCommand(app),
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? EXIT_OK : EXIT_BAD_INPUT;
  }

  try {
    for (const Subcommand& s : subcommands) {
      if (app.got_subcommand(s.app)) return s.run();
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "niwelak-tool: {}\n", e.what());
    return EXIT_BAD_INPUT;
  }
  return EXIT_BAD_INPUT;
}
