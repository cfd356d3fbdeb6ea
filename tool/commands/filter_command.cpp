/*
 * Band-passes the usable profiles of a road file and writes the filtered heights as one table,
 * with a provenance that tells the filter and the input. Registration binds the options to one
 * shared block and returns the subcommand with a callback; after the parse the callback checks the
 * order and passes the values on. The run settles format, band and method before it reads the
 * file, filters profile after profile into a flat array, and hands a view of that array to the
 * writer.
 */
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "niwelak/bandpass.h"
#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/provenance.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/invocation.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

// An empty order means that --order was not typed, an empty output means standard output. The
// options are checked first, so a mistake in them is told before a long file is read.
int runFilter(const std::string& path, const std::string& band, const std::string& method, std::optional<int> order,
              const std::string& output, const std::string& formatName, bool doublePrecision, bool binary,
              const InputOptions& reading, unsigned jobs) {
  const std::optional<niwelak::OutputFormat> format = niwelak::parseOutputFormat(formatName, doublePrecision, binary);
  if (!format) {
    printMessage("--double and --binary apply to --format crg, not to {}", formatName);
    return EXIT_BAD_INPUT;
  }
  niwelak::BandPassOptions o;
  if (!parseBand(band, o.shortest, o.longest)) {
    printMessage("--band takes the shortest and the longest wavelength in metres, SHORT,LONG (as 0.5,50)");
    return EXIT_BAD_INPUT;
  }
  // Dereferenced without a test, so method must be a name parseBandPassMethod knows: the choices
  // listed for --method and its default have to stay within those names.
  o.method = *niwelak::parseBandPassMethod(method);
  // Without --order, o.order keeps the default of BandPassOptions; the 2 in the command's own
  // Options is not passed on. A change of the default order therefore has to be made in the
  // library's struct too.
  if (order) {
    if (o.method != niwelak::BandPassMethod::Butterworth) {
      printMessage("--order applies to --method butterworth only");
      return EXIT_BAD_INPUT;
    }
    o.order = *order;
  }
  const std::optional<niwelak::RoadFile> read = readInput(path, &reading);
  if (!read) return EXIT_BAD_INPUT;
  const niwelak::RoadFile& in = *read;
  // An unusable profile does not stop the run: the others are still filtered and written, and this
  // flag only turns the final exit code into EXIT_BAD_INPUT.
  bool leftOut = false;
  for (const std::string& u : in.unusable) {
    printMessage("{}: {}; it is left out", path, u);
    leftOut = true;
  }
  // Has to come before the call of front() below, which needs at least one profile.
  if (in.profiles.empty()) {
    printMessage("{}: no profile to filter", path);
    return EXIT_BAD_INPUT;
  }
  // One table of heights: every profile at the same step and of the same
  // length.
  const niwelak::RoadProfile& first = in.profiles.front();
  for (const niwelak::RoadProfile& p : in.profiles) {
    // The steps are compared exactly, with no tolerance, because the writer gets a single step and
    // a single point count for the whole table. 1000 points at 0.1 m beside 1000 at 0.05 m are
    // refused, as are 1000 beside 999 at one step.
    if (p.step != first.step || p.heights.size() != first.heights.size()) {
      printMessage("{}: {} has {} points at {:g} m and {} {} at {:g} m: filter writes one table of profiles of one "
                   "step and length",
                   path, first.name, first.heights.size(), first.step, p.name, p.heights.size(), p.step);
      return EXIT_BAD_INPUT;
    }
  }
  // Realizations and tracks as the file has them when every one is there;
  // otherwise each profile as a track of its own.
  std::set<int> realizations, tracks;
  for (const niwelak::RoadProfile& p : in.profiles) {
    realizations.insert(p.realization);
    tracks.insert(p.track);
  }
  std::size_t R = realizations.size(), T = tracks.size();
  // The sets are sorted, so begin() is the smallest track number, and a number of 0 or less rules
  // the grid out. Realizations {1, 2} with tracks {1, 2} need 4 profiles; if one was left out, 2 *
  // 2 is not 3, and the table becomes R = 1, T = 3.
  const bool grid = R * T == in.profiles.size() && *tracks.begin() > 0;
  if (!grid) R = 1, T = in.profiles.size();
  const std::size_t n = first.heights.size();
  // Laid out by realization, then track, then point: height k of track t in realization r is at (r
  // * T + t) * n + k. With T = 2 and n = 1000, the first track of the second realization starts at
  // 2000.
  std::vector<double> table(R * T * n);
  std::vector<niwelak::InputPart> used;
  // Declared outside the loop because the provenance below reads the box sizes and end points from
  // it, as the last profile left them. One set stands for the whole table, since step, length and
  // options are the same for each profile.
  niwelak::BandPassed facts;
  const std::vector<int> realizationList(realizations.begin(), realizations.end());
  const std::vector<int> trackList(tracks.begin(), tracks.end());
  for (std::size_t i = 0; i < in.profiles.size(); ++i) {
    const niwelak::RoadProfile& p = in.profiles[i];
    try {
      facts = niwelak::bandPass(p.heights, p.step, o);
    } catch (const niwelak::Error& e) {
      printMessage("{}: {}: {}", path, p.name, e.what());
      return EXIT_BAD_INPUT;
    }
    // Without a grid the profile keeps its place in the file: row 0, column i.
    std::size_t r = 0, t = i;
    if (grid) {
      // The index is the rank among the numbers present, not the number itself: with tracks {1,
      // 3}, track 3 goes to column 1. The search finds its value, as both lists were built from
      // these same profiles.
      r = static_cast<std::size_t>(std::find(realizationList.begin(), realizationList.end(), p.realization) -
                                   realizationList.begin());
      t = static_cast<std::size_t>(std::find(trackList.begin(), trackList.end(), p.track) - trackList.begin());
    }
    // Relies on the filter returning n heights, as many as it was given; the slot in the table has
    // room for no more.
    std::copy(facts.heights.begin(), facts.heights.end(), table.begin() + static_cast<std::ptrdiff_t>((r * T + t) * n));
    used.push_back(niwelak::partOf(p));
  }

  // The facts of this run come first and those of the input are appended after them, so the order
  // of the calls is the order in the list.
  niwelak::Provenance f = niwelak::invocationFacts(toolInvocation(), "filter");
  niwelak::addText(f, "filter", niwelak::bandPassMethodName(o.method));
  niwelak::addNumber(f, "shortest_m", o.shortest);
  niwelak::addNumber(f, "longest_m", o.longest);
  if (o.method == niwelak::BandPassMethod::Butterworth) {
    niwelak::addCount(f, "order", static_cast<std::uint64_t>(o.order));
    niwelak::addText(f, "phase", "zero: forward and backward");
  } else {
    niwelak::addCount(f, "short_box_points", facts.shortPoints);
    niwelak::addNumber(f, "short_box_m", facts.shortBase);
    niwelak::addCount(f, "long_box_points", facts.longPoints);
    niwelak::addNumber(f, "long_box_m", facts.longBase);
  }
  niwelak::addText(f, "ends", "odd reflection");
  niwelak::addCount(f, "end_points", facts.padPoints);
  // The written x starts at 0, so a start elsewhere would be lost if it were not noted here. The
  // value is the first profile's.
  if (first.x0 != 0.0) niwelak::addNumber(f, "input_x0_m", first.x0);
  const niwelak::Provenance input = niwelak::inputFacts(path, in, used);
  f.insert(f.end(), input.begin(), input.end());

  niwelak::HeightsView view;
  // The view only points into table, which must stay alive and keep its size until writeHeights
  // returns. The strides repeat the layout used for the copy above: with T = 2 and n = 1000 they
  // are 1000 and 2000.
  view.data = table.data();
  view.realizations = R;
  view.tracks = static_cast<int>(T);
  view.points = n;
  view.trackStride = n;
  view.realizationStride = T * n;
  // The file's own lateral places hold for the filtered tracks.
  if (grid) {
    // The spacing held by the file itself goes before the one in its provenance, and a value of 0
    // or less counts as none. If neither is positive, the view's spacing stays as it was
    // constructed.
    if (in.trackSpacing && *in.trackSpacing > 0.0) {
      view.trackSpacing = in.trackSpacing;
    } else if (const auto s = niwelak::numberFact(in.provenance, "track_spacing_m"); s && *s > 0.0) {
      view.trackSpacing = s;
    }
  }
  try {
    niwelak::writeHeights(output.empty() ? "-" : output, view, first.step, *format, f, threadsFor(jobs));
  } catch (const niwelak::Error& e) {
    printMessage("{}", e.what());
    return EXIT_BAD_INPUT;
  }
  // The table has been written by now; the code still tells a script that it lacks some of the
  // input's profiles.
  return leftOut ? EXIT_BAD_INPUT : EXIT_OK;
}

}  // namespace

Subcommand addFilterCommand(CLI::App& app) {
  struct Options {
    std::string path, band, method = "butterworth", output, format = "csv";
    int order = 2;
    bool doublePrecision = false, binary = false;
    unsigned jobs = 0;
    InputOptions input;
  };
  // The parser stores references to these fields and writes them after this function has returned,
  // so the block cannot be a local object. The callback holds a share of it and keeps it alive.
  auto o = std::make_shared<Options>();
  CLI::App* filter = addCommand(
      app, "filter", "keep the wavelengths of every track between two limits, as the tool's CSV or any road format",
      {{"filter road.csv --band 0.5,50 -o band.csv", "a Butterworth band-pass of order 2 from 0.5 m to 50 m"},
       {"filter roads.npy --band 1,20 --method moving-average -o smooth.csv",
        "the boxes of 20 m (subtracted) and 1 m (averaged)"},
       {"filter NIWZBIOR.WYN --band 0.5,25 --order 4", "order 4, to standard output"}},
      "butterworth: the digital Butterworth band-pass of --order poles at each limit, run forward and then "
      "backward, so it shifts no wavelength and its gain is the square of the filter's, one half at either limit. "
      "moving-average: the centred box of the odd number of points nearest LONG over the step is subtracted, then "
      "the box of the same for SHORT averages what is left; a box of k points has the gain sin(pi k step / L) / "
      "(k sin(pi step / L)) at wavelength L, zero at k steps. The Butterworth first takes off the chord from the "
      "first height to the last (it passes nothing of a straight line), so both ends start at 0. Each end is extended by its odd reflection (2 z(0) - "
      "z(i)): the box's half for the moving average, max(3 (2 order + 1), LONG over the step) points for the "
      "Butterworth, which starts at rest on the first value of the extension in each direction. The output is "
      "the tool's CSV, x from 0 at the input's step, one column per track (with a realization column for several); "
      "its comment lines give the filter and the input.");
  addFileArgument(*filter, o->path,
                  "results file (the program's NIWZBIOR.WYN or generate's wyn), the tool's CSV, an OpenCRG file or a "
                  "NumPy .npy file");
  addInputOptions(*filter, o->input);
  filter->add_option("--band", o->band, "shortest and longest wavelength kept [m], the shortest above two steps")
      ->type_name("SHORT,LONG")
      ->required();
  addChoiceOption(*filter, "--method", o->method, "METHOD", {"butterworth", "moving-average"}, "the filter");
  CLI::Option* order = addCountOption(*filter, "--order", o->order, "order of the Butterworth filter, 1 to 10");
  addFormatOption(*filter, o->format, {"csv", "crg", "npy", "erd"},
                  "csv (the default), crg (OpenCRG text, or binary with --binary), npy or erd");
  filter->add_flag("--double", o->doublePrecision,
                   "crg with 20-character reals instead of 10, or 8-byte binary ones with --binary");
  filter->add_flag("--binary", o->binary, "crg with big-endian IEEE binary reals");
  addJobsOption(*filter, o->jobs);
  addOutputOption(*filter, o->output, "output file");
  return {filter, [o, order] {
            // count() tells a typed --order from the default: --order 2 with moving-average is
            // refused by runFilter, while leaving it out is not. The range is tested first, so
            // --order 11 with moving-average gets the message on the range.
            if (order->count() > 0 && (o->order < 1 || o->order > 10)) {
              printMessage("--order takes a whole number from 1 to 10");
              return EXIT_BAD_INPUT;
            }
            return runFilter(o->path, o->band, o->method,
                             order->count() > 0 ? std::optional<int>(o->order) : std::nullopt, o->output, o->format,
                             o->doublePrecision, o->binary, o->input, o->jobs);
          }};
}

}  // namespace niwelak::tool
