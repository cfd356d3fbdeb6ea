/*
 * Fits the generator's road model to a measured or generated road, prints a report and, on
 * request, saves the fit as JSON and the coherence as CSV. The parser fills one shared argument
 * block, and the callback passes it to the run, which reads the file, calls the library once for
 * the whole fit and builds the report from the result with the small formatting helpers. The
 * report is printed before either file is written, and a failure in one output does not keep the
 * other from being tried.
 */
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>
#include <optional>
#include <string>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/fit.h"
#include "niwelak/provenance.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/invocation.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

// The optional fields stay empty when their option is not typed, which leaves the choice to the
// library. An empty output or coherenceOutput means that the file is not wanted.
struct FitArguments {
  std::string path, output, coherenceOutput;
  std::optional<std::uint64_t> realization;
  std::optional<double> spacing, windowLength;
  InputOptions input;
};

// Puts the same format in three times, for the value and its two limits: 2, 1.9 and 2.1 with
// "{:.3f}" give "2.000 [1.900, 2.100]". The string is joined at run time, so fmt::runtime is
// needed, and a bad format shows up as an exception and not as a compile error.
std::string interval(const niwelak::Interval& i, const char* format) {
  return fmt::format(fmt::runtime(std::string(format) + " [" + format + ", " + format + "]"), i.value, i.low, i.high);
}

// Serves the single tracks and the pooled fit alike, so both get the same layout. Two slopes and
// kurtosis are optional: the missing slopes are explained in a line of their own, a missing
// kurtosis leaves no line.
std::string spectrumLines(const std::string& title, const niwelak::SpectrumFit& s) {
  std::string out = fmt::format("{}: {} bands of {} lines, OMEGA {:.4g} to {:.4g} rad/m\n", title, s.bands, s.lines,
                                s.omegaLow, s.omegaHigh);
  out += fmt::format("  waviness 2     Gd(n0) {:.4e} [{:.4e}, {:.4e}] m^3, {}\n", s.level.GdN0, s.level.GdN0Low,
                     s.level.GdN0High, niwelak::classVerdict(s.level));
  out += fmt::format("  one slope      Gd(n0) {} m^3, waviness {}\n", interval(s.levelFree, "{:.4e}"),
                     interval(s.waviness, "{:.3f}"));
  if (s.twoSlopes) {
    out += fmt::format("  two slopes     Gd(n0) {} m^3, w1 {} below n0, w2 {} above\n",
                       interval(s.twoSlopes->level, "{:.4e}"), interval(s.twoSlopes->low, "{:.3f}"),
                       interval(s.twoSlopes->high, "{:.3f}"));
  } else {
    out += "  two slopes     too few bands on one side of n0 to fit them\n";
  }
  if (s.kurtosis) {
    // The estimate holds the excess, so 3 is added for the plain kurtosis. The verdict follows
    // from the interval and not from the value: an excess of 1.2 in [0.8, 1.6] prints 4.200 and
    // heavier tails, while 0.4 in [-0.1, 0.9] contains 0 and reads as a Gaussian road.
    const niwelak::KurtosisEstimate& k = *s.kurtosis;
    out += fmt::format("  kurtosis       {:.3f}, excess {:.3f} [{:.3f}, {:.3f}] (a Gaussian road's interval): {}\n",
                       k.excess + 3.0, k.excess, k.low, k.high,
                       k.low > 0.0    ? "heavier tails than a Gaussian road (generate --kurtosis makes them)"
                       : k.high < 0.0 ? "lighter tails than a Gaussian road"
                                      : "as a Gaussian road");
  }
  return out;
}

// Gives one row for each spectral line of each pair, with pairs counted from 1 as in the report.
// The fourth column is OMEGA over 2 pi: 0.6283 rad/m becomes 0.1 cycles/m. Without pairs only the
// header would come out, so runFit tests for that case before it calls.
std::string coherenceCsv(const niwelak::RoadFit& fit) {
  std::string out = "pair,dy_m,omega_rad_per_m,n_cycles_per_m,msc,msc_low,msc_high,msc_model,fitted\n";
  for (std::size_t p = 0; p < fit.pairs.size(); ++p) {
    const niwelak::CoherenceEstimate& e = fit.pairs[p];
    for (const niwelak::CoherenceRow& r : e.rows) {
      out += fmt::format("{},{},{},{},{},{},{},{},{}\n", p + 1, e.spacing, r.omega, r.omega / (2 * 3.14159265358979323846),
                         r.msc, r.low, r.high, r.model, r.fitted ? "yes" : "no");
    }
  }
  return out;
}

}  // namespace

int runFit(const FitArguments& a) {
  const std::optional<niwelak::RoadFile> read = readInput(a.path, &a.input);
  if (!read) return EXIT_BAD_INPUT;
  // The fit goes on with the remaining profiles; the return at the end turns the omission into a
  // failing exit code.
  for (const std::string& u : read->unusable) printMessage("{}: {}; it is left out", a.path, u);
  niwelak::FileFitOptions options;
  // Set only when typed, so that otherwise the default of FileFitOptions holds.
  if (a.realization) options.realization = static_cast<int>(*a.realization);
  options.spacing = a.spacing;
  options.coherenceWindow = a.windowLength;
  niwelak::FileFit f;
  try {
    f = niwelak::fitRoadFile(*read, a.path, options);
  } catch (const niwelak::Error& e) {
    printMessage("{}", e.what());
    return EXIT_BAD_INPUT;
  }
  const niwelak::RoadFit& fit = f.fit;
  // Both the program and generate write the results layout. A file whose provenance has no
  // "tracks" count is taken for the program's own, and it gets this note; the run continues.
  if (read->kind == niwelak::RoadFile::Kind::Results && !niwelak::countFact(read->provenance, "tracks")) {
    printMessage("note: {}: the program's blocks have the fixed amplitudes of its road PSD: the figures fit its lines, "
                 "and the intervals, made for random roads, do not describe their error",
                 a.path);
  }
  // The whole report is gathered in one string and printed by one call, so the choice between the
  // two output streams is made in a single place.
  std::string text = fmt::format("{}: {} track{} of {} points at {:g} m", a.path, fit.tracks.size(),
                                 fit.tracks.size() == 1 ? "" : "s", fit.points, fit.step);
  // A single position says nothing about spacing and is left out. The first one stands outside the
  // loop so that commas come only between values: 0 and 1.5 give "lateral positions 0, 1.5 m".
  if (fit.positions.size() > 1) {
    text += fmt::format(", lateral positions {:g}", fit.positions[0]);
    for (std::size_t i = 1; i < fit.positions.size(); ++i) text += fmt::format(", {:g}", fit.positions[i]);
    text += fmt::format(" m ({})", f.positionsFrom);
  }
  // Both branches end the heading's line, so the newline has to stay in each of them.
  text += fit.generated ? fmt::format("; band WL = {:g} m to WU = {:g} m, SLA = {:g} m, as the file records\n",
                                      fit.generated->waveLow, fit.generated->waveHigh, fit.generated->tyreHalfLength)
                        : "\n";
  // The confidence is a fraction: 0.95 is printed as 95 %. The wording after it depends on whether
  // the road repeats, since the estimate behind the fit differs between the two cases.
  text += fmt::format("{:g} % intervals; {}\n\n", 100 * fit.confidence,
                      f.saved.periodic ? "maximum likelihood on the 1/6-octave band estimate"
                                       : "the road does not repeat: least squares on the logarithms of the "
                                         "1/6-octave bands of the even lines of its tapered estimate");
  // f.names runs parallel to fit.tracks and is read with the same index, so it needs a name for
  // each fitted track.
  for (std::size_t t = 0; t < fit.tracks.size(); ++t) {
    text += spectrumLines(fmt::format("Track {} ({})", t + 1, f.names[t]), fit.tracks[t]);
  }
  if (fit.pooled) text += spectrumLines("Pooled over the tracks", *fit.pooled);
  if (fit.wko) {
    text += fmt::format("\nCoherence WKO {} (magnitude-squared coherence exp(-2 WKO dy OMEGA / OMEGA0))\n",
                        interval(*fit.wko, "{:.4f}"));
    for (std::size_t p = 0; p < fit.pairs.size(); ++p) {
      const niwelak::CoherenceEstimate& e = fit.pairs[p];
      text += fmt::format("  pair {}: dy {:g} m, WKO {}, {} segments of {} points ({:.3g} looks), {} lines fitted\n",
                          p + 1, e.spacing, interval(e.wko, "{:.4f}"), e.segments, e.segmentPoints, e.looks,
                          e.linesFitted);
    }
  } else {
    text += "\nCoherence: one track, no pair to estimate it from\n";
  }
  const niwelak::SavedFit& s = f.saved;
  // slopeLow alone decides between the two forms, and slopeHigh is then dereferenced untested: a
  // saved fit must have both slopes or neither.
  text += s.slopeLow ? fmt::format("\nSaved model: two slopes, Gd(n0) {:.4e} m^3, w1 {:.3f}, w2 {:.3f}", s.gdN0,
                                   *s.slopeLow, *s.slopeHigh)
                     : fmt::format("\nSaved model: one slope, Gd(n0) {:.4e} m^3, waviness {:.3f}", s.gdN0, s.waviness);
  // The saved model carries a WKO in either case. fit.wko is what tells a fitted value from the
  // default put in its place, and the report marks the latter.
  text += fit.wko ? fmt::format(", WKO {:.4f}", s.wko) : fmt::format(", WKO {:g} (none fitted: generate's default)", s.wko);
  text += fmt::format(", band {:.4g} m to {:.4g} m\n", s.waveLow, s.waveHigh);
  // With the fit itself on standard output, the report goes beside it on
  // standard error, so that the JSON stays whole.
  fmt::print(a.output == "-" || a.coherenceOutput == "-" ? stderr : stdout, "{}", text);

  int code = EXIT_OK;
  if (!a.coherenceOutput.empty()) {
    // No file is written here, yet the run goes on: a road of one track can still have its fit
    // saved below.
    if (fit.pairs.empty()) {
      printMessage("{}: one track: no coherence to write", a.path);
      code = EXIT_BAD_INPUT;
    } else if (int c = writeOutput(a.coherenceOutput, coherenceCsv(fit)); c != EXIT_OK) {
      code = c;
    }
  }
  if (!a.output.empty()) {
    // A copy, because the result is held as const and its source list is to be replaced. The facts
    // of this run go in front, followed by those the fit brought along.
    niwelak::SavedFit saved = s;
    niwelak::Provenance facts = niwelak::invocationFacts(toolInvocation(), "fit");
    facts.insert(facts.end(), saved.source.begin(), saved.source.end());
    saved.source = facts;
    if (int c = writeOutput(a.output, niwelak::fitJson(saved)); c != EXIT_OK) code = c;
  }
  // Profiles left out make the run fail only if nothing else did: EXIT_OK becomes EXIT_BAD_INPUT,
  // while a code from a failed write is kept.
  return read->unusable.empty() ? code : (code == EXIT_OK ? EXIT_BAD_INPUT : code);
}

// The lambda's copy of the pointer keeps the arguments alive until the command runs; the options
// bound below refer to its fields.
Subcommand addFitCommand(CLI::App& app) {
  auto a = std::make_shared<FitArguments>();
  CLI::App* fit = addCommand(
      app, "fit",
      "fit the generator's model to a road: level Gd(n0), waviness (one slope, or two broken at n0), coherence WKO",
      {{"fit road.csv", "the fit of the two tracks of a CSV, with every interval"},
       {"fit roads.npy --realization 2 -o fit.json", "the second realization of an npy file, saved for generate --fit"},
       {"fit road.csv --coherence-output msc.csv", "the magnitude-squared coherence line by line, beside its model"}},
      "For each track, and pooled over the tracks: the ISO 8608 level (waviness 2), the level and slope of one free\n"
      "power law, and two slopes w1, w2 that meet at n0 = 0.1 cycles/m, each with its interval (maximum likelihood on\n"
      "the band-averaged PSD estimate, Fisher information; the waviness-2 level's interval is exact).  WKO is fitted\n"
      "by maximum likelihood to Welch's magnitude-squared coherence of every pair of tracks (Hann segments\n"
      "overlapping by half, of the tracks' slopes), under the exact law of such an estimate.  -o saves the fit as\n"
      "JSON for generate --fit, which makes statistically equivalent roads.");
  addFileArgument(*fit, a->path,
                  "results file, the tool's CSV, an OpenCRG file (text or binary), a NumPy .npy file, an ERD file or "
                  "any delimited text of heights");
  addCountOption(*fit, "--realization", a->realization,
                 "realization whose tracks are fitted, from 1 (default: the first)");
  addLengthOption(*fit, "--spacing,--track-spacing", a->spacing,
                  "lateral distance between neighbouring tracks [m] (default: as the file records it)");
  addLengthOption(*fit, "--window-length", a->windowLength,
                  "length of the coherence estimate's segments [m] (default: an eighth of the profile)");
  fit->add_option("-o,--output", a->output,
                  std::string("JSON file of the fit, for generate --fit (default: none); ") + OUTPUT_PATH_RULES)
      ->type_name("FILE");
  fit->add_option("--coherence-output", a->coherenceOutput,
                  "CSV of the magnitude-squared coherence of every pair of tracks, line by line with its interval and "
                  "the fitted model (default: none)")
      ->type_name("FILE");
  addInputOptions(*fit, a->input);
  return {fit, [a] { return runFit(*a); }};
}

}  // namespace niwelak::tool
