// niwelak-tool: reads the results file NIWZBIOR.WYN of the interactive
// program and checks, summarises, exports or plots what it holds, and
// generates seeded roads from the same road classes.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <exception>
#include <new>
#include <vector>

#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/invocation.h"
#include "tool/commands/memory_shortage.h"
#include "tool/commands/tool_messages.h"

int main(int argc, char** argv) {
  using namespace niwelak::tool;
  recordInvocation(argc, argv);
  CLI::App app{
      "Companion of NIWELAK: reads, checks, exports and plots its results file NIWZBIOR.WYN, and generates roads",
      "niwelak-tool"};
  // Set before the subcommands are added: they take the parent's.
  app.formatter(helpFormatter());
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("-V,--version", std::string("niwelak-tool ") + NIWELAK_VERSION, "print the version and exit");
  app.require_subcommand(1);
  app.footer("niwelak-tool SUBCOMMAND --help (or niwelak-tool help SUBCOMMAND) shows the options of a subcommand,\n"
             "their defaults and examples; niwelak-tool classes lists the road classes.");

  // Every subcommand, in the order the usage lists them.
  const std::vector<Subcommand> subcommands = {
      addInfoCommand(app),        addCheckCommand(app), addExportCommand(app),  addPlotCommand(app),
      addGenerateSubcommand(app), addIriCommand(app),   addPsdCommand(app),     addExciteCommand(app),
      addClassesCommand(app),     addHelpCommand(app),
  };

  // Alone, the tool says how to use it; as a mistake, since a script that
  // calls it with nothing has lost its arguments.
  if (argc <= 1) {
    fmt::print(stderr, "{}", app.help());
    return EXIT_BAD_INPUT;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e) == 0 ? EXIT_OK : EXIT_BAD_INPUT;  // --help, --version
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    if (!parsed.empty()) setCommandName(parsed.front()->get_name());
    printMessage(describeParseError(app, e));
    return EXIT_BAD_INPUT;
  }

  for (const Subcommand& s : subcommands) {
    if (!app.got_subcommand(s.app)) continue;
    setCommandName(s.app->get_name());
    try {
      return s.run();
    } catch (const std::bad_alloc&) {
      printMessage(memoryShortageMessage(s.app->get_name()));
      return EXIT_BAD_INPUT;
    } catch (const std::exception& e) {
      printMessage(e.what());
      return EXIT_BAD_INPUT;
    }
  }
  return EXIT_BAD_INPUT;
}
