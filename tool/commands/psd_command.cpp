#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <cmath>
#include <memory>

#include "tool/analysis/block_psd.h"
#include "tool/analysis/psd_table.h"
#include "tool/analysis/welch_psd.h"
#include "tool/commands/commands.h"
#include "tool/inputs/road_input.h"

namespace niwelak::tool {
namespace {

struct PsdArguments {
  std::string path, output, method = "bands";
  int block = 1, track = 1;
  double windowLength = 0.0;
  bool blockGiven = false, trackGiven = false;
};

}  // namespace

int runPsd(const PsdArguments& a) {
  const RoadInput in = readRoadInput(a.path);
  if (in.error) {
    fmt::print(stderr, "niwelak-tool: {}\n", *in.error);
    return EXIT_BAD_INPUT;
  }
  // The profile: a block of a results file, a track of a CSV.
  const RoadProfile* profile = nullptr;
  const ResultsBlock* block = nullptr;
  if (in.kind == RoadInput::Kind::Results) {
    if (a.trackGiven) {
      fmt::print(stderr, "niwelak-tool: {} is a results file, whose blocks hold one track each: choose one with --block\n",
                 a.path);
      return EXIT_BAD_INPUT;
    }
    block = selectBlock(in.results, a.block, a.path);
    if (!block) return EXIT_BAD_INPUT;
    for (const RoadProfile& p : in.profiles) {
      if (p.block == a.block) profile = &p;
    }
    if (!profile) {
      for (const std::string& u : in.unusable) {
        if (u.rfind("block " + std::to_string(a.block) + ":", 0) == 0) fmt::print(stderr, "niwelak-tool: {}: {}\n", a.path, u);
      }
      return EXIT_BAD_INPUT;
    }
  } else {
    if (a.blockGiven) {
      fmt::print(stderr, "niwelak-tool: {} is the tool's CSV: choose its profile with --track\n", a.path);
      return EXIT_BAD_INPUT;
    }
    if (a.track < 1 || a.track > static_cast<int>(in.profiles.size())) {
      fmt::print(stderr, "niwelak-tool: {} holds {} track{}; there is no track {}\n", a.path, in.profiles.size(),
                 in.profiles.size() == 1 ? "" : "s", a.track);
      return EXIT_BAD_INPUT;
    }
    profile = &in.profiles[static_cast<std::size_t>(a.track - 1)];
  }
  const std::string label = a.path + ": " + profile->name;

  PsdTable table;
  std::string why;
  if (a.method == "welch") {
    WelchOptions options;
    if (a.windowLength > 0) {
      const double points = 2 * std::round(a.windowLength / (2 * profile->step));
      const double length = static_cast<double>(profile->heights.size()) * profile->step;
      if (!(points <= static_cast<double>(profile->heights.size()))) {
        fmt::print(stderr, "niwelak-tool: {}: a window of {:g} m does not fit the profile, {:g} m long\n", label,
                   a.windowLength, length);
        return EXIT_BAD_INPUT;
      }
      options.segmentPoints = static_cast<std::size_t>(points);
    }
    const auto welch = welchPsd(profile->heights, profile->step, options, why);
    if (!welch) {
      fmt::print(stderr, "niwelak-tool: {}: {}\n", label, why);
      return EXIT_BAD_INPUT;
    }
    fmt::print(stderr, "niwelak-tool: note: {}: {} segments of {} points ({:g} m), {:.4g} degrees of freedom a line\n",
               label, welch->segments, welch->segmentPoints, static_cast<double>(welch->segmentPoints) * profile->step,
               welch->dof);
    if (block) {
      const auto lines = blockPsd(*block, why);
      if (lines && !lines->model.randomAmplitudes) {
        fmt::print(stderr,
                   "niwelak-tool: note: {}: its lines have the fixed amplitudes of the program's road PSD; Welch's "
                   "interval, made for random roads, does not describe the error of its estimate\n",
                   label);
      }
    }
    table = welch->table;
  } else {
    if (a.windowLength > 0) {
      fmt::print(stderr, "niwelak-tool: --window-length applies to --method welch only\n");
      return EXIT_BAD_INPUT;
    }
    const auto psd = block ? blockPsd(*block, why) : profilePsd(profile->heights, profile->step, why);
    if (!psd) {
      fmt::print(stderr, "niwelak-tool: {}: {}\n", label, why);
      return EXIT_BAD_INPUT;
    }
    if (!psd->model.randomAmplitudes) {
      fmt::print(stderr,
                 "niwelak-tool: note: {}: its lines have the fixed amplitudes of the program's road PSD, so the "
                 "estimate has no sampling error: the bounds equal it and dof is Inf\n",
                 label);
    }
    table = bandRows(psd->estimate, psd->model.randomAmplitudes);
  }
  if (table.rows.empty()) {
    fmt::print(stderr, "niwelak-tool: {}: no line of its periodogram carries anything to estimate\n", label);
    return EXIT_BAD_INPUT;
  }
  return writeOutput(a.output, psdCsv(table, block ? blockClassDensity(*block) : std::function<double(double)>{}));
}

Subcommand addPsdCommand(CLI::App& app) {
  auto a = std::make_shared<PsdArguments>();
  CLI::App* psd = app.add_subcommand("psd", "smoothed PSD of one profile with its confidence interval, as CSV");
  psd->footer(
      "One row per band (or per line for welch), columns named with their units: the spatial frequency n "
      "[cycles/m] with the band's edges, the estimate Gd(n) [m^3] and its interval, the same per angular frequency "
      "OMEGA = 2 pi n [rad/m] as G(OMEGA) = Gd(n) / (2 pi) [m^3/rad], what the row's lines hold of the profile's "
      "variance [m^2], the periodogram lines averaged, the degrees of freedom of the chi-square interval and its confidence, the block's class PSD (NaN when the input does "
      "not carry it) and the ISO 8608 class limits A/B to G/H at n (waviness 2 through n0 = 0.1 cycles/m), in "
      "both conventions. bands: the estimate of plot and info, averages over 1/6-octave bands of the periodogram "
      "after the slope of a road of waviness 2 is divided out. welch: Hann-windowed segments overlapping by "
      "half, averaged line by line.");
  psd->add_option("FILE", a->path, "results file, generate's wyn file, or the tool's CSV")->required();
  CLI::Option* block = psd->add_option("--block", a->block, "block of a results file, from 1 (default 1)");
  CLI::Option* track = psd->add_option("--track", a->track,
                                       "track of the tool's CSV, from 1, counted on through the realizations "
                                       "(realization r, column t of T is (r - 1) T + t; default 1)");
  psd->add_option("--method", a->method, "bands or welch")
      ->check(CLI::IsMember({"bands", "welch"}))
      ->capture_default_str();
  psd->add_option("--window-length", a->windowLength,
                  "welch: length of each segment [m], rounded to an even number of points (default: an eighth of "
                  "the profile)")
      ->check(CLI::PositiveNumber);
  psd->add_option("-o,--output", a->output,
                  std::string("output CSV file (default: standard output); ") + OUTPUT_PATH_RULES);
  return {psd, [a, block, track] {
            a->blockGiven = block->count() > 0;
            a->trackGiven = track->count() > 0;
            return runPsd(*a);
          }};
}

}  // namespace niwelak::tool
