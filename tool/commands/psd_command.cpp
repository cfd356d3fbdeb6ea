#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <functional>
#include <memory>
#include <optional>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/provenance.h"
#include "niwelak/psd.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/invocation.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

struct PsdArguments {
  std::string path, output, method = "bands";
  int block = 1, track = 1;
  std::optional<double> windowLength;
  bool blockGiven = false, trackGiven = false;
  unsigned jobs = 0;
  InputOptions input;
};

}  // namespace

int runPsd(const PsdArguments& a) {
  const std::optional<niwelak::RoadFile> read = readInput(a.path, &a.input);
  if (!read) return EXIT_BAD_INPUT;
  const niwelak::RoadFile& in = *read;
  // The profile: a block of a results file, a track of the other kinds.
  const niwelak::RoadProfile* profile = nullptr;
  const niwelak::ResultsBlock* block = nullptr;
  if (in.kind == niwelak::RoadFile::Kind::Results) {
    if (a.trackGiven) {
      printMessage("{} is a results file, whose blocks hold one track each: choose one with --block",
                 a.path);
      return EXIT_BAD_INPUT;
    }
    block = selectBlock(in.results, a.block, a.path);
    if (!block) return EXIT_BAD_INPUT;
    for (const niwelak::RoadProfile& p : in.profiles) {
      if (p.block == a.block) profile = &p;
    }
    if (!profile) {
      for (const std::string& u : in.unusable) {
        if (u.rfind("block " + std::to_string(a.block) + ":", 0) == 0) printMessage("{}: {}", a.path, u);
      }
      return EXIT_BAD_INPUT;
    }
  } else {
    if (a.blockGiven) {
      printMessage("{} is {}: choose its profile with --track", a.path, in.kindName());
      return EXIT_BAD_INPUT;
    }
    if (a.track < 1 || a.track > static_cast<int>(in.profiles.size())) {
      for (const std::string& u : in.unusable) printMessage("{}: {}; it is left out", a.path, u);
      printMessage("{} holds {} track{}; there is no track {}", a.path, in.profiles.size(),
                 in.profiles.size() == 1 ? "" : "s", a.track);
      return EXIT_BAD_INPUT;
    }
    profile = &in.profiles[static_cast<std::size_t>(a.track - 1)];
  }
  const std::string label = a.path + ": " + profile->name;

  niwelak::PsdOptions options;
  if (a.method == "welch") {
    options.method = niwelak::PsdMethod::Welch;
    options.windowLength = a.windowLength;
  } else if (a.windowLength) {
    printMessage("--window-length applies to --method welch only");
    return EXIT_BAD_INPUT;
  }
  niwelak::PsdEstimate estimate;
  try {
    // A block's lines as its class and band say; a track's as its file
    // records them: the spectrum it was drawn from, whether it repeats.
    estimate = block ? niwelak::psdEstimate(*block, options) : niwelak::psdEstimate(*profile, options);
  } catch (const niwelak::Error& e) {
    printMessage("{}: {}", label, e.what());
    return EXIT_BAD_INPUT;
  }
  if (options.method == niwelak::PsdMethod::Welch) {
    printMessage("note: {}: {} segments of {} points ({:g} m), {:.4g} degrees of freedom a line", label,
                 estimate.segments, estimate.segmentPoints,
                 static_cast<double>(estimate.segmentPoints) * profile->step, estimate.dof);
    if (!estimate.sampled) {
      printMessage(
                 "note: {}: its lines have the fixed amplitudes of the program's road PSD; Welch's "
                 "interval, made for random roads, does not describe the error of its estimate",
                 label);
    }
  } else if (!estimate.sampled) {
    printMessage(
               "note: {}: its lines have the fixed amplitudes of the program's road PSD, so the "
               "estimate has no sampling error: the bounds equal it and dof is Inf",
               label);
  }
  niwelak::Provenance facts = niwelak::invocationFacts(toolInvocation(), "psd");
  niwelak::addText(facts, "method", a.method);
  if (a.windowLength) niwelak::addNumber(facts, "window_length_m", *a.windowLength);
  if (options.method == niwelak::PsdMethod::Bands) {
    // How the bands were read: a road that repeats from its periodogram,
    // any other from its tapered differences.
    niwelak::addText(facts, "lines_from", block != nullptr || profile->periodic.value_or(false)
                                              ? "the periodogram of a road that repeats"
                                              : "the tapered differences, recoloured, of a road not known to repeat");
  }
  const niwelak::Provenance input = niwelak::inputFacts(a.path, in, {niwelak::partOf(*profile)});
  facts.insert(facts.end(), input.begin(), input.end());
  const std::function<double(double)> density = block               ? niwelak::blockClassDensity(*block)
                                                : profile->spectrum ? niwelak::classDensity(*profile->spectrum)
                                                                    : std::function<double(double)>{};
  try {
    niwelak::writePsdCsv(a.output.empty() ? "-" : a.output, estimate, density, facts, threadsFor(a.jobs));
  } catch (const niwelak::Error& e) {
    printMessage(e.what());
    return EXIT_BAD_INPUT;
  }
  return EXIT_OK;
}

Subcommand addPsdCommand(CLI::App& app) {
  auto a = std::make_shared<PsdArguments>();
  CLI::App* psd = addCommand(
      app, "psd", "smoothed PSD of one profile with its confidence interval, as CSV",
      {{"psd NIWZBIOR.WYN -o psd.csv", "the estimate of the first block, in 1/6-octave bands"},
       {"psd roads.wyn --block 2 --method welch --window-length 20 -o psd2.csv",
        "Welch's estimate of the second block from 20 m segments"},
       {"psd roads.npy --track 3 -o psd3.csv", "the first track of the second realization of generate's npy"}},
      "One row per band (or per line for welch), columns named with their units: the spatial frequency n "
      "[cycles/m] with the band's edges, the estimate Gd(n) [m^3] and its interval, the same per angular frequency "
      "OMEGA = 2 pi n [rad/m] as G(OMEGA) = Gd(n) / (2 pi) [m^3/rad], what the row's lines hold of the profile's "
      "variance [m^2], the periodogram lines averaged, the degrees of freedom of the chi-square interval and its "
      "confidence, the block's class PSD (NaN when the input does not carry it) and the ISO 8608 class limits A/B "
      "to G/H at n (waviness 2 through n0 = 0.1 cycles/m), in both conventions. bands: the estimate of plot and "
      "info, averages over 1/6-octave bands of the periodogram after the slope of a road of waviness 2 is divided "
      "out. welch: Hann-windowed segments overlapping by half, averaged line by line.");
  addFileArgument(*psd, a->path, "results file (the program's NIWZBIOR.WYN or generate's wyn), the tool's CSV, an OpenCRG file (text or binary) or a NumPy .npy file");
  addInputOptions(*psd, a->input);
  CLI::Option* block = addCountOption(*psd, "--block", a->block, "block of a results file, from 1");
  CLI::Option* track = addCountOption(*psd, "--track", a->track,
                                      "track of the tool's CSV, OpenCRG or npy file, from 1, counted on through "
                                      "the realizations (realization r, column t of T is (r - 1) T + t)");
  addChoiceOption(*psd, "--method", a->method, "METHOD", {"bands", "welch"}, "estimate: bands or welch");
  addLengthOption(*psd, "--window-length", a->windowLength,
                  "welch: length of each segment [m], rounded to an even number of points (default: an eighth of "
                  "the profile)");
  addJobsOption(*psd, a->jobs);
  addOutputOption(*psd, a->output, "CSV file");
  return {psd, [a, block, track] {
            a->blockGiven = block->count() > 0;
            a->trackGiven = track->count() > 0;
            if (a->windowLength && !(*a->windowLength > 0.0)) {
              printMessage("--window-length takes a positive length in metres");
              return EXIT_BAD_INPUT;
            }
            return runPsd(*a);
          }};
}

}  // namespace niwelak::tool
