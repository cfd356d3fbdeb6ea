#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>

#include "tool/analysis/block_summary.h"
#include "tool/analysis/track_summary.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"
#include "tool/inputs/road_input.h"

namespace niwelak::tool {

// The number by which `iri` and `psd --track` name a profile of a file of
// heights alone (the tool's CSV, OpenCRG, npy): its height column, long
// section or track, counted on through the realizations.
std::string trackTitle(const RoadProfile& p, std::size_t index) {
  return fmt::format("Track {} ({})", index + 1, p.name);
}

int runInfo(const std::string& path) {
  const RoadInput in = readRoadInput(path);
  if (in.error) {
    printMessage(*in.error);
    return EXIT_BAD_INPUT;
  }
  if (in.kind != RoadInput::Kind::Results) {
    for (const std::string& u : in.unusable) printMessage("{}: {}; it is left out", path, u);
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
  CLI::App* info = addCommand(
      app, "info",
      "summary of every block (or every track of a CSV, OpenCRG or npy file): parameters, statistics, ISO 8608 "
      "class, IRI",
      {{"info NIWZBIOR.WYN", "one summary per block of the program's results file"},
       {"info roads.wyn", "the same for roads written by generate --format wyn"},
       {"info road.csv", "one summary per track of the tool's CSV"},
       {"info roads.npy", "one summary per track and realization of generate's NumPy array file"}});
  addFileArgument(*info, *path, "results file (the program's NIWZBIOR.WYN or generate's wyn), the tool's CSV, an OpenCRG file (text or binary) or a NumPy .npy file");
  return {info, [path] { return runInfo(*path); }};
}

}  // namespace niwelak::tool
