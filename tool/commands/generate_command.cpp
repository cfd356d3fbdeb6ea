/*
 * Runs the `generate` subcommand: it settles which source describes the road, fills the
 * generator's options from it and has the road written. addGenerateSubcommand binds the options to
 * one shared GenerateArguments and, once the command line is parsed, notes in it which options
 * were typed. runGenerate then looks for a source in the order --road, --again, --fit or --like,
 * and last the plain options. The functions that fill the options hand back a refusal as text,
 * which refuse prints and turns into the exit code. A composed road takes its own path through
 * runRoadDescription; the other sources meet again for format, seed, plan and run.
 */
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/fit.h"
#include "niwelak/generate.h"
#include "niwelak/road_description.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/generate_arguments.h"
#include "tool/commands/invocation.h"
#include "tool/commands/progress_meter.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

int refuse(const std::string& message) {
  printMessage(message);
  return EXIT_BAD_INPUT;
}

}  // namespace

namespace {

bool namesAClass(const GenerateArguments& a) { return a.code || a.letter || a.we || a.gwm0 || a.level; }

// The options a saved fit (or a fit of a file made here) gives, with the
// count of realizations, the jobs, and the length or points when given.
std::string fittedOptions(const GenerateArguments& a, niwelak::GenerateOptions& o) {
  if (!a.fit.empty() && !a.like.empty()) return "give either --fit or --like, not both";
  if (namesAClass(a)) return "--fit and --like give the road's spectrum: they take no road class";
  const GenerateArguments defaults;
  // An option counts as set here when its value differs from that of a fresh GenerateArguments, so
  // the defaults live in the struct alone: a tyre filter of 0.05 against the default 0.0 is
  // refused.
  if (a.step != defaults.step || a.tracks != defaults.tracks || a.trackSpacing != defaults.trackSpacing ||
      a.band != defaults.band || a.tyre != defaults.tyre || a.coherence != defaults.coherence) {
    return "--fit and --like give the road's step, tracks, spacing, band, tyre filter and WKO: of those options "
           "they take none (--points or --length set the road's length)";
  }
  niwelak::SavedFit saved;
  if (!a.fit.empty()) {
    std::string text;
    try {
      std::ifstream in(a.fit, std::ios::binary);
      std::ostringstream bytes;
      // An empty file puts `bytes`, not `in`, into the fail state, so it passes the test below and
      // reaches the parser as empty text.
      if (in) bytes << in.rdbuf();
      if (!in || in.bad()) return a.fit + ": cannot be read";
      text = bytes.str();
      saved = niwelak::parseFitJson(text);
    } catch (const niwelak::Error& e) {
      return a.fit + ": " + e.what();
    }
  } else {
    const std::optional<niwelak::RoadFile> read = readInput(a.like);
    // The reader has already told the user why, so no text goes back. The caller tells this from
    // success by `o.fittedFrom`, which is still empty because `o` has not been touched.
    if (!read) return "";
    try {
      saved = niwelak::fitRoadFile(*read, a.like).saved;
    } catch (const niwelak::Error& e) {
      return e.what();
    }
  }
  // This replaces the whole of `o`, so whatever is taken from the command line has to be set after
  // it.
  o = niwelak::fitOptions(saved);
  // Both are replaced together, even when only one was typed, so that a count from the fit does
  // not stay beside a typed length: with --length 500 alone, `points` becomes empty and `length`
  // 500.
  if (a.points || a.length) {
    o.points = a.points;
    o.length = a.length;
  }
  o.realizations = a.realizations;
  o.jobs = a.jobs;
  o.leadIn = a.leadIn;
  o.blend = a.blend;
  o.kurtosis = a.kurtosis;
  o.kurtosisHold = a.kurtosisHold;
  // The flag can only switch periodicity off; without it the choice that came with the fit stands.
  if (a.notPeriodic) o.periodic = false;
  return applyTargets(a, o);
}

// The options that say how a composed road is written or run; every
// other one belongs to its description.
constexpr const char* ROAD_OPTIONS[] = {"--road", "--seed", "--stream", "--realizations", "--jobs",
                                        "--output", "--format", "--double", "--binary"};

// Makes a composed road from its description. The command line may override only the seed, stream
// and realizations; the format is settled before the description is read, so a wrong one is
// refused without touching that file.
int runRoadDescription(const GenerateArguments& a) {
  for (const std::string& option : a.given) {
    if (std::find(std::begin(ROAD_OPTIONS), std::end(ROAD_OPTIONS), option) == std::end(ROAD_OPTIONS)) {
      return refuse(fmt::format("--road gives the road's sections, spectra, events, step, tracks and lead-in: {} "
                                "cannot be given beside it (only --seed, --stream, --realizations and --jobs, and how it is "
                                "written: -o, --format, --double, --binary)",
                                option));
    }
  }
  const auto format = niwelak::parseOutputFormat(a.format, a.doublePrecision, a.binary);
  if (!format) {
    if (a.binary) return refuse(fmt::format("--binary applies to --format crg, not to {}", a.format));
    return refuse(a.doublePrecision ? fmt::format("--double applies to --format crg, not to {}", a.format)
                                    : fmt::format("unknown format '{}'", a.format));
  }
  niwelak::RoadDescription d;
  try {
    d = niwelak::readRoadDescription(a.road);
  } catch (const niwelak::Error& e) {
    return refuse(e.what());
  }
  const auto given = [&](const char* name) {
    return std::find(a.given.begin(), a.given.end(), name) != a.given.end();
  };
  // Taken only when typed: the argument holds 1 even when the option is absent, and would
  // overwrite the count in the description.
  if (given("--realizations")) d.road.realizations = a.realizations;
  if (given("--stream")) d.road.stream = niwelak::randomStreamNamed(a.stream).value_or(niwelak::DEFAULT_RANDOM_STREAM);
  d.road.jobs = a.jobs;
  // The seed is the typed one, else the description's, else a drawn one. This must be worked out
  // before `seedGiven` is set below, which would otherwise hide that the description had none.
  const bool drawn = !a.seed && !d.seedGiven;
  if (a.seed) d.road.seed = *a.seed;
  if (drawn) d.road.seed = niwelak::randomSeed();
  d.seedGiven = true;
  d.road.seedDrawn = drawn;
  d.road.invocation = toolInvocation();
  try {
    // Checked after the overrides, so that what is judged is the road as it will be run, typed
    // realizations and seed included.
    niwelak::checkRoadDescription(d);
  } catch (const niwelak::Error& e) {
    return refuse(a.road + ": " + e.what());
  }
  if (drawn) printMessage("seed {} (drawn; give --seed {} to repeat this run)", d.road.seed, d.road.seed);
  std::string sidecar;
  try {
    // The meter lives only inside the try block: it is destroyed before the handler prints a
    // refusal and before the sidecar note below.
    ProgressMeter meter(stderr, "generating");
    sidecar = niwelak::generateFile(d, *format, a.output,
                                    [&meter](std::uint64_t done, std::uint64_t total) { meter.update(done, total); });
  } catch (const niwelak::Error& e) {
    return refuse(e.what());
  }
  if (*format == niwelak::OutputFormat::Wyn && sidecar.empty()) {
    printMessage("note: no sidecar: it is written only beside a regular file given with -o, so where these "
                 "roads came from (seed {}, the road description) is in no file", d.road.seed);
  }
  return EXIT_OK;
}

// The options that make the road of a file again (--again), with the
// jobs; or why not, nothing when the file cannot be read (its reader has
// told why).
std::optional<std::string> againOptions(const GenerateArguments& a, niwelak::GenerateOptions& o) {
  // The result has three states: no value when the reader has already reported, an empty string
  // for success, and otherwise the refusal to print.
  if (!a.givenBesideAgain.empty()) {
    std::string names;
    for (const std::string& name : a.givenBesideAgain) names += (names.empty() ? "" : ", ") + name;
    return "--again makes the road its file records, with every choice of it: beside it only -o, --format and "
           "--jobs, not " + names;
  }
  const std::optional<niwelak::RoadFile> read = readInput(a.again);
  if (!read) return std::nullopt;
  // Only a results file is refused here, since its provenance lives in a sidecar and the message
  // can say what became of that; for other kinds regenerationOptions judges the records.
  if (read->provenance.empty() && read->kind == niwelak::RoadFile::Kind::Results) {
    return a.again + " cannot be made again: it records no provenance; a results file made by generate has it in "
           "the sidecar " + niwelak::wynSidecarPath(a.again) + " beside it, which " +
           (read->sidecarIgnored ? "does not describe this file" : "is not there") +
           " (the program's own results file has none)";
  }
  try {
    o = niwelak::regenerationOptions(read->provenance);
  } catch (const niwelak::Error& e) {
    return a.again + " cannot be made again: " + e.what();
  }
  // Of the arguments only the jobs go into these options; the rest comes from the recorded
  // provenance.
  o.jobs = a.jobs;
  return std::string();
}

}  // namespace

int runGenerate(const GenerateArguments& a) {
  if (!a.road.empty()) return runRoadDescription(a);
  niwelak::GenerateOptions o;
  const bool again = !a.again.empty();
  if (again) {
    const std::optional<std::string> why = againOptions(a, o);
    if (!why) return EXIT_BAD_INPUT;
    if (!why->empty()) return refuse(*why);
  } else if (!a.fit.empty() || !a.like.empty()) {
    // Two failures meet here: a text to print, and an empty text with no `fittedFrom` after
    // --like, which means the input could not be read and has been reported.
    if (std::string why = fittedOptions(a, o); !why.empty() || (!a.like.empty() && o.fittedFrom.empty())) {
      return why.empty() ? EXIT_BAD_INPUT : refuse(why);
    }
  } else if (std::string why = toGenerateOptions(a, o); !why.empty()) {
    return refuse(why);
  }
  const auto format = niwelak::parseOutputFormat(a.format, a.doublePrecision, a.binary);
  if (!format) {
    // --binary is named first when both flags are given: `--format csv --binary --double` is told
    // about --binary. Only with neither flag is the format itself called unknown.
    if (a.binary) return refuse(fmt::format("--binary applies to --format crg, not to {}", a.format));
    return refuse(a.doublePrecision ? fmt::format("--double applies to --format crg, not to {}", a.format)
                                    : fmt::format("unknown format '{}'", a.format));
  }

  // With --again the seed and stream are those of the recorded road; setting them here would make
  // a different one.
  if (!again) {
    o.seed = a.seed ? *a.seed : niwelak::randomSeed();
    o.seedDrawn = !a.seed;
    o.stream = niwelak::randomStreamNamed(a.stream).value_or(niwelak::DEFAULT_RANDOM_STREAM);
  }
  // Set for --again too, so the options carry the command line of this run.
  o.invocation = toolInvocation();

  // Planned here as well as in the run, so that the adjustments are told
  // before a long run rather than after it.
  niwelak::RoadPlan plan;
  // A request that cannot be planned, or not written in this format, ends here, before a seed is
  // announced or generateFile is called.
  try {
    plan = niwelak::planRoad(o);
    niwelak::checkFormat(o, *format);
  } catch (const niwelak::Error& e) {
    return refuse(e.what());
  }
  // Every run must be repeatable, so a drawn seed is told before the work
  // starts: it is known even if the run is interrupted.
  if (!a.seed && !again) {
    printMessage("seed {} (drawn; give --seed {} to repeat this run)", o.seed, o.seed);
  }
  for (const std::string& note : plan.notes) printMessage("note: {}", note);

  std::string sidecar;
  try {
    ProgressMeter meter(stderr, "generating");
    sidecar = niwelak::generateFile(o, *format, a.output,
                                    [&meter](std::uint64_t done, std::uint64_t total) { meter.update(done, total); });
  } catch (const niwelak::Error& e) {
    return refuse(e.what());
  }
  if (*format == niwelak::OutputFormat::Wyn && sidecar.empty()) {
    printMessage("note: no sidecar: it is written only beside a regular file given with -o, so where these "
                 "roads came from (seed {}, road class, tracks) is in no file", o.seed);
  }
  return EXIT_OK;
}

// The options write into `*arguments` while parsing, after this function has returned; the
// callback's copy of the shared pointer keeps that object alive until the run.
Subcommand addGenerateSubcommand(CLI::App& app) {
  auto arguments = std::make_shared<GenerateArguments>();
  CLI::App* generate = addGenerateCommand(app, *arguments);
  return {generate, [arguments, generate] {
            for (const CLI::Option* option : generate->get_options()) {
              // Options with a short name alone are passed over, since runRoadDescription compares
              // long names: `-o` is noted by its first long name.
              if (option->count() > 0 && !option->get_lnames().empty()) {
                arguments->given.push_back("--" + option->get_lnames().front());
              }
            }
            // Of the options given, those --again does not take.
            if (!arguments->again.empty()) {
              for (const CLI::Option* option : generate->get_options()) {
                const std::string name = option->get_name();
                // --double and --binary pass because they belong to the choice of format, and the
                // output option is recognised by its short name. The names kept here are listed in
                // the refusal of againOptions.
                if (option->count() > 0 && name != "--again" && name != "--format" && name != "--jobs" &&
                    name != "--double" && name != "--binary" && option->check_name("-o") == false) {
                  arguments->givenBesideAgain.push_back(name);
                }
              }
            }
            return runGenerate(*arguments);
          }};
}

}  // namespace niwelak::tool
