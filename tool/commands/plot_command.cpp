#include <fmt/core.h>

#include <filesystem>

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

}  // namespace niwelak::tool
