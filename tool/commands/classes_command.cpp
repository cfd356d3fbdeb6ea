// `niwelak-tool classes`: the road classes one can generate from, so that
// nobody has to run the interactive program to learn what a code means.
#include <CLI/CLI.hpp>

#include <memory>

#include "niwelak/error.h"
#include "niwelak/road_class.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

// The initialisers are also the defaults the help shows: the add helpers read step, band, tyre and
// format when the options are registered, so a change here reaches both. The format must stay one
// of the words its option accepts.
struct Options {
  double step = 0.1;
  std::string band = DEFAULT_BAND;
  double tyre = niwelak::TYPICAL_TYRE_HALF_LENGTH;
  std::string format = "text";
  std::string output;
};

int refuse(const std::string& message) {
  printMessage(message);
  return EXIT_BAD_INPUT;
}

// Bad input is refused in two stages: parseBand judges the spelling of the band, and
// roadClassTable throws for values it cannot use. Either way the message is printed and the exit
// code is 2, before any output is opened.
int runClasses(const Options& o) {
  niwelak::DeviationBand band;
  if (!parseBand(o.band, band.waveLow, band.waveHigh)) {
    return refuse(fmt::format("--band takes two wavelengths WL,WU in metres, not '{}'", o.band));
  }
  band.step = o.step;
  band.tyreHalfLength = o.tyre;
  std::vector<niwelak::RoadClassRow> rows;
  try {
    rows = niwelak::roadClassTable(band);  // refuses a band, step or filter no road has
  } catch (const niwelak::Error& e) {
    return refuse(e.what());
  }
  // The option's check has let through "text" or "csv" alone, so whatever is not csv is text.
  return writeOutput(o.output, o.format == "csv" ? niwelak::roadClassCsv(rows) : niwelak::roadClassText(rows, band));
}

}  // namespace

Subcommand addClassesCommand(CLI::App& app) {
  auto o = std::make_shared<Options>();
  CLI::App* classes = addCommand(
      app, "classes",
      "the road classes: code, label, WE, GWM0, Gd(n0), ISO 8608 class and standard deviation of each",
      {{"classes", "the table, with the standard deviations at step 0.1 m in the band 0.1 m to 100 m"},
       {"classes --format csv -o classes.csv", "the same figures for a script, in full precision"},
       {"classes --tyre 0.15 --step 0.05", "standard deviations of roads at 0.05 m, filtered for a longer tyre"}},
      "The standard deviations are those of roads that generate makes with the same --step, --band and --tyre.");
  addLengthOption(*classes, "--step", o->step, "step DEX of the road the standard deviations are for [m]");
  addBandOption(*classes, o->band, "band of wavelengths WL to WU [m] of the standard deviations");
  addLengthOption(*classes, "--tyre,--sla", o->tyre,
                  "tyre half-length SLA [m] of the filtered standard deviation (the program's typical value)");
  addFormatOption(*classes, o->format, {"text", "csv"}, "text, or csv for scripts");
  addOutputOption(*classes, o->output, "output file");
  // The parser writes into the members of this Options object after the function has returned. The
  // lambda's copy of the shared_ptr keeps it alive until then, so a capture by reference would
  // dangle.
  return {classes, [o] { return runClasses(*o); }};
}

}  // namespace niwelak::tool
