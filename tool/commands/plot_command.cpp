#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <filesystem>
#include <memory>

#include "tool/analysis/svg_plot.h"
#include "tool/commands/commands.h"

namespace niwelak::tool {

int runPlot(const std::string& path, int block, const std::string& output) {
  const auto file = loadResults(path);
  if (!file) return EXIT_BAD_INPUT;
  const ResultsBlock* b = selectBlock(*file, block, path);
  if (!b) return EXIT_BAD_INPUT;
  std::string svg;
  try {
    svg = profilePlotSvg(*b, block, std::filesystem::path(path).filename().string());
  } catch (const std::invalid_argument& e) {
    fmt::print(stderr, "niwelak-tool: {}: block {}: {}\n", path, block, e.what());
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
  CLI::App* plot = app.add_subcommand("plot", "draw the profile and its spectrum of one block as SVG");
  plot->add_option("FILE", o->path, "results file")->required();
  plot->add_option("--block", o->block, "block number, from 1")->capture_default_str();
  plot->add_option("-o,--output", o->output, std::string("output SVG file; ") + OUTPUT_PATH_RULES)->required();
  return {plot, [o] { return runPlot(o->path, o->block, o->output); }};
}

}  // namespace niwelak::tool
