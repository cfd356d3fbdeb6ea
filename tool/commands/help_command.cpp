// `niwelak-tool help [SUBCOMMAND]`: the usage, or one subcommand's help,
// on standard output, for those who try `help` before `--help`.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>

#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

Subcommand addHelpCommand(CLI::App& app) {
  auto name = std::make_shared<std::string>();
  CLI::App* help = addCommand(app, "help", "this usage, or the options and examples of one subcommand",
                              {{"help", "the usage and the list of subcommands"},
                               {"help generate", "the options of generate, their defaults and examples"}});
  help->add_option("SUBCOMMAND", *name, "the subcommand to explain");
  CLI::App* tool = &app;
  // The subcommands are looked up when the callback runs, so those added after help are found too.
  // app is held by plain pointer and must outlive the callback.
  return {help, [tool, name] {
            if (name->empty()) {
              // The formatter is called directly because App::help() passes on to the subcommand
              // that was parsed, which here is help itself.
              fmt::print("{}", tool->get_formatter()->make_help(tool, tool->get_name(), CLI::AppFormatMode::Normal));
              return EXIT_OK;
            }
            // Without a filter CLI11 returns the subcommands parsed in this run; the filter that
            // accepts everything gives the full list.
            for (const CLI::App* sub : tool->get_subcommands([](const CLI::App*) { return true; })) {
              if (sub->get_name() == *name) {
                fmt::print("{}", sub->help(tool->get_name()));
                return EXIT_OK;
              }
            }
            printMessage("there is no subcommand '{}'; niwelak-tool help lists them", *name);
            return EXIT_BAD_INPUT;
          }};
}

}  // namespace niwelak::tool
