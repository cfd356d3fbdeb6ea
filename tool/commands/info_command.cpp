#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>

#include "tool/analysis/block_summary.h"
#include "tool/analysis/track_summary.h"
#include "tool/commands/commands.h"
#include "tool/inputs/road_input.h"

namespace niwelak::tool {

// The number by which `iri` and `psd --track` name a profile of the
// tool's CSV: its height column, counted on through the realizations.
std::string trackTitle(const RoadProfile& p, std::size_t index) {
  return fmt::format("Track {} ({})", index + 1, p.name);
}

int runInfo(const std::string& path) {
  const RoadInput in = readRoadInput(path);
  if (in.error) {
    fmt::print(stderr, "niwelak-tool: {}\n", *in.error);
    return EXIT_BAD_INPUT;
  }
  if (in.kind == RoadInput::Kind::Csv) {
    fmt::print("{}: {} track{}\n", path, in.profiles.size(), in.profiles.size() == 1 ? "" : "s");
    for (std::size_t i = 0; i < in.profiles.size(); ++i) {
      const RoadProfile& p = in.profiles[i];
      fmt::print("\n{}", describeTrack(trackTitle(p, i), p.x0, p.step, p.heights));
    }
    return EXIT_OK;
  }
  const ResultsFile& file = in.results;
  fmt::print("{}: {} block{}\n", path, file.blocks.size(), file.blocks.size() == 1 ? "" : "s");
  for (std::size_t i = 0; i < file.blocks.size(); ++i) {
    fmt::print("\n{}", describeBlock(file.blocks[i], static_cast<int>(i + 1)));
  }
  if (!file.unreadable.empty()) {
    fmt::print("\nFields without a number:\n");
    for (const UnreadableField& u : file.unreadable) {
      fmt::print("  line {}, column {}: {} is {}\n", u.line, u.column, u.name, describeState(u.state));
    }
  }
  return EXIT_OK;
}

Subcommand addInfoCommand(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  CLI::App* info = app.add_subcommand(
      "info", "summary of every block (or every track of a CSV): parameters, statistics, ISO 8608 class, IRI");
  info->add_option("FILE", *path, "results file, generate's wyn file, or the tool's CSV")->required();
  return {info, [path] { return runInfo(*path); }};
}

}  // namespace niwelak::tool
