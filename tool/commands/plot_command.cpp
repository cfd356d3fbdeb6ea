#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <filesystem>
#include <memory>

#include "niwelak/error.h"
#include "niwelak/reports.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

int runPlot(const std::string& path, int block, const std::string& output) {
  const auto file = loadResults(path);
  if (!file) return EXIT_BAD_INPUT;
  const niwelak::ResultsBlock* b = selectBlock(*file, block, path);
  if (!b) return EXIT_BAD_INPUT;
  std::string svg;
  try {
    svg = niwelak::plotSvg(*b, block, std::filesystem::path(path).filename().string());
  } catch (const niwelak::Error& e) {
    printMessage("{}: block {}: {}", path, block, e.what());
    return EXIT_BAD_INPUT;
  }
  return writeOutput(output, svg);
}

Subcommand addPlotCommand(CLI::App& app) {
  struct Options {
    std::string path, output;
    int block = 1;
  };
  auto o = std::make_shared<Options>();
  CLI::App* plot = addCommand(app, "plot", "draw the profile and its spectrum of one block as SVG",
                              {{"plot NIWZBIOR.WYN -o road.svg", "the first block, for any browser"},
                               {"plot roads.wyn --block 3 -o road3.svg", "the third block of a generated file"}});
  addFileArgument(*plot, o->path, "results file, the program's NIWZBIOR.WYN or one generate --format wyn wrote");
  addCountOption(*plot, "--block", o->block, "block number, from 1");
  addOutputOption(*plot, o->output, "SVG file", true);
  return {plot, [o] { return runPlot(o->path, o->block, o->output); }};
}

}  // namespace niwelak::tool
