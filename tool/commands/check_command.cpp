#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>

#include "niwelak/checks.h"
#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/reports.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

std::string withUnit(double value, const std::string& unit) {
  return unit.empty() || unit == "1" ? fmt::format("{:.3e}", value) : fmt::format("{:.3e} {}", value, unit);
}

// The table of checks and the spectrum comparison, for a block or a track.
void printChecks(const niwelak::BlockCheck& c) {
  fmt::print("  {:<46} {:>19} {:>19}  {:<7} {}\n", "check", "largest deviation", "allowed", "result", "where");
  for (const niwelak::CheckOutcome& o : c.checks) {
    if (!o.applicable) {
      fmt::print("  {:<46} {:>19} {:>19}  {:<7} {}\n", o.name, "-", "-", "n/a", o.note);
    } else if (!o.ran) {
      fmt::print("  {:<46} {:>19} {:>19}  {:<7} {}\n", o.name, "-", "-", "NOT RUN", o.note);
    } else {
      fmt::print("  {:<46} {:>19} {:>19}  {:<7} {}\n", o.name, withUnit(o.deviation, o.unit), withUnit(o.bound, o.unit),
                 o.holds() ? "ok" : "FAILS", o.where);
    }
  }
  if (!c.spectrumComparison.empty()) fmt::print("  spectrum comparison: {}\n", c.spectrumComparison);
  if (!c.spectrumBands.empty()) {
    fmt::print("  mean of periodogram / road PSD in each band, and the range that sampling allows it\n");
    fmt::print("  (a block drawn from this PSD leaves it in some band with probability at most {:g}):\n",
               niwelak::BAND_AVERAGE_RISK);
    fmt::print("  {:>15} {:>6} {:>25} {:>10} {:>21}  {}\n", "K", "lines", "OMEGA [rad/m]", "mean", "allowed",
               "result");
    for (const niwelak::SpectrumBand& band : c.spectrumBands) {
      fmt::print("  {:>15} {:>6} {:>25} {:>10.4f} {:>21}  {}\n", fmt::format("{} to {}", band.firstK, band.lastK),
                 band.lines, fmt::format("{:.6g} to {:.6g}", band.omegaLow, band.omegaHigh), band.meanRatio,
                 fmt::format("{:.4f} to {:.4f}", 1 - band.allowedBelow, 1 + band.allowedAbove),
                 band.holds() ? "ok" : "FAILS");
    }
  }
  if (!c.largestSpectrumDeviations.empty()) {
    fmt::print("  largest relative deviations of the periodogram from the road PSD:\n");
    fmt::print("  {:>6} {:>14} {:>14} {:>14} {:>12} {:>12}\n", "K", "OMEGA [rad/m]", "periodogram", "road PSD",
               "deviation", "allowed");
    for (const niwelak::SpectrumLine& l : c.largestSpectrumDeviations) {
      fmt::print("  {:>6} {:>14.6g} {:>14.6e} {:>14.6e} {:>12.3e} {:>12.3e}\n", l.K, l.omega, l.periodogram, l.model,
                 l.relative, l.bound);
    }
  }
}

void printBlock(const niwelak::BlockCheck& c, const niwelak::ResultsBlock& b) {
  fmt::print("Block {} (lines {}-{})\n", c.index, b.firstLine, b.lastLine);
  printChecks(c);
  // The level as `info` shows it, from the same estimate.
  fmt::print("{}", niwelak::describeLevel(b, c.amplitudes));
  fmt::print("  verdict: {}\n\n", c.holds() ? "every check holds within the printed precision"
                                            : "a check does not hold");
}

}  // namespace

// A file of heights alone: each track that records the road spectrum it
// was drawn from is compared with it; there is nothing else to recompute.
int checkProfiles(const niwelak::RoadFile& in, const std::string& path) {
  bool any = false, holds = true;
  for (const std::string& u : in.unusable) {
    printMessage("{}: {}", path, u);
    holds = false;
  }
  for (std::size_t i = 0; i < in.profiles.size(); ++i) {
    const niwelak::RoadProfile& p = in.profiles[i];
    const std::optional<niwelak::BlockCheck> checked = niwelak::checkProfile(p, static_cast<int>(i + 1));
    if (!checked) continue;
    any = true;
    fmt::print("Track {} ({})\n", i + 1, p.name);
    const niwelak::BlockCheck& c = *checked;
    printChecks(c);
    fmt::print("  verdict: {}\n\n", c.holds() ? "every check holds" : "a check does not hold");
    holds = holds && c.holds();
  }
  if (!any) {
    printMessage("{} is {} of heights alone, without the road spectrum they were drawn from: there is nothing to "
                 "check them against (generate records it in its CSV, npy and OpenCRG files; check reads results "
                 "files, and info, psd and iri any file)",
                 path, in.kindName());
    return EXIT_BAD_INPUT;
  }
  fmt::print("{}: {}\n", path, holds ? "every track checks out" : "CHECK FAILED");
  return holds ? EXIT_OK : EXIT_CHECK_FAILED;
}

int runCheck(const std::string& path, const InputOptions* input) {
  const std::optional<niwelak::RoadFile> read = readInput(path, input);
  if (!read) return EXIT_BAD_INPUT;
  const niwelak::RoadFile& in = *read;
  if (in.kind != niwelak::RoadFile::Kind::Results) return checkProfiles(in, path);
  const niwelak::ResultsFile& file = in.results;
  bool holds = true;
  for (std::size_t i = 0; i < file.blocks.size(); ++i) {
    const niwelak::BlockCheck c = niwelak::checkBlock(file.blocks[i], static_cast<int>(i + 1));
    printBlock(c, file.blocks[i]);
    holds = holds && c.holds();
  }
  fmt::print("{}: {}\n", path, holds ? "every block checks out" : "CHECK FAILED");
  return holds ? EXIT_OK : EXIT_CHECK_FAILED;
}

Subcommand addCheckCommand(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  auto input = std::make_shared<InputOptions>();
  CLI::App* check = addCommand(
      app, "check", "recompute the spectrum, spline and statistics of every block and compare them with the file",
      {{"check NIWZBIOR.WYN", "every block of the program's results file; exit code 1 if a check fails"},
       {"check roads.wyn", "roads written by generate --format wyn, compared band by band with their PSD"},
       {"check roads.npy", "roads written by generate --format npy, which records their PSD, compared with it"},
       {"check long.crg", "the same for generate's OpenCRG, whose rounded reals the comparison allows"}});
  addFileArgument(*check, *path,
                  "results file (the program's NIWZBIOR.WYN or generate's wyn), or a file of heights that records "
                  "the road spectrum they were drawn from (generate's CSV, npy or OpenCRG)");
  addInputOptions(*check, *input);
  return {check, [path, input] { return runCheck(*path, input.get()); }};
}

}  // namespace niwelak::tool
