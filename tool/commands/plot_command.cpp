#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <filesystem>
#include <memory>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/reports.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

struct PlotArguments {
  std::string path, output;
  int block = 1, track = 1;
  bool blockGiven = false, trackGiven = false;
  InputOptions input;
};

}  // namespace

// Any file the tool reads: a block of a results file, a track of the others.
int runPlotOf(const PlotArguments& a) {
  const std::optional<niwelak::RoadFile> read = readInput(a.path, &a.input);
  if (!read) return EXIT_BAD_INPUT;
  const niwelak::RoadFile& in = *read;
  const std::string source = std::filesystem::path(a.path).filename().string();
  if (in.kind == niwelak::RoadFile::Kind::Results) {
    if (a.trackGiven) {
      printMessage("{} is a results file, whose blocks hold one track each: choose one with --block", a.path);
      return EXIT_BAD_INPUT;
    }
    const niwelak::ResultsBlock* b = selectBlock(in.results, a.block, a.path);
    if (!b) return EXIT_BAD_INPUT;
    std::string origin;
    for (const niwelak::RoadProfile& p : in.profiles) {
      if (p.block == a.block) origin = p.origin;
    }
    std::string svg;
    try {
      svg = niwelak::plotSvg(*b, a.block, source, origin);
    } catch (const niwelak::Error& e) {
      printMessage("{}: block {}: {}", a.path, a.block, e.what());
      return EXIT_BAD_INPUT;
    }
    return writeOutput(a.output, svg);
  }
  if (a.blockGiven) {
    printMessage("{} is {}: choose its profile with --track", a.path, in.kindName());
    return EXIT_BAD_INPUT;
  }
  for (const std::string& u : in.unusable) printMessage("{}: {}; it is left out", a.path, u);
  if (a.track < 1 || a.track > static_cast<int>(in.profiles.size())) {
    printMessage("{} holds {} usable track{}; there is no track {}", a.path, in.profiles.size(),
                 in.profiles.size() == 1 ? "" : "s", a.track);
    return EXIT_BAD_INPUT;
  }
  const niwelak::RoadProfile& p = in.profiles[static_cast<std::size_t>(a.track - 1)];
  std::string svg;
  try {
    svg = niwelak::plotSvg(p, source);
  } catch (const niwelak::Error& e) {
    printMessage("{}: {}: {}", a.path, p.name, e.what());
    return EXIT_BAD_INPUT;
  }
  return writeOutput(a.output, svg);
}

Subcommand addPlotCommand(CLI::App& app) {
  auto a = std::make_shared<PlotArguments>();
  CLI::App* plot = addCommand(app, "plot", "draw the profile and its spectrum of one block or track as SVG",
                              {{"plot NIWZBIOR.WYN -o road.svg", "the first block, for any browser"},
                               {"plot roads.wyn --block 3 -o road3.svg", "the third block of a generated file"},
                               {"plot long.crg --track 2 -o long2.svg", "the second long section of an OpenCRG file"}});
  addFileArgument(*plot, a->path,
                  "results file (the program's NIWZBIOR.WYN or generate's wyn), the tool's CSV, an OpenCRG file "
                  "(text or binary) or a NumPy .npy file");
  addInputOptions(*plot, a->input);
  CLI::Option* block = addCountOption(*plot, "--block", a->block, "block of a results file, from 1");
  CLI::Option* track = addCountOption(*plot, "--track", a->track,
                                      "track of the tool's CSV, OpenCRG or npy file, from 1, counted on through "
                                      "the realizations (realization r, column t of T is (r - 1) T + t)");
  addOutputOption(*plot, a->output, "SVG file", true);
  return {plot, [a, block, track] {
            a->blockGiven = block->count() > 0;
            a->trackGiven = track->count() > 0;
            return runPlotOf(*a);
          }};
}

}  // namespace niwelak::tool
