#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/fit.h"
#include "niwelak/generate.h"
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
      if (in) bytes << in.rdbuf();
      if (!in || in.bad()) return a.fit + ": cannot be read";
      text = bytes.str();
      saved = niwelak::parseFitJson(text);
    } catch (const niwelak::Error& e) {
      return a.fit + ": " + e.what();
    }
  } else {
    const std::optional<niwelak::RoadFile> read = readInput(a.like);
    if (!read) return "";
    try {
      saved = niwelak::fitRoadFile(*read, a.like).saved;
    } catch (const niwelak::Error& e) {
      return e.what();
    }
  }
  o = niwelak::fitOptions(saved);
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
  if (a.notPeriodic) o.periodic = false;
  return applyTargets(a, o);
}

}  // namespace

int runGenerate(const GenerateArguments& a) {
  niwelak::GenerateOptions o;
  if (!a.fit.empty() || !a.like.empty()) {
    if (std::string why = fittedOptions(a, o); !why.empty() || (!a.like.empty() && o.fittedFrom.empty())) {
      return why.empty() ? EXIT_BAD_INPUT : refuse(why);
    }
  } else if (std::string why = toGenerateOptions(a, o); !why.empty()) {
    return refuse(why);
  }
  const auto format = niwelak::parseOutputFormat(a.format, a.doublePrecision, a.binary);
  if (!format) {
    if (a.binary) return refuse(fmt::format("--binary applies to --format crg, not to {}", a.format));
    return refuse(a.doublePrecision ? fmt::format("--double applies to --format crg, not to {}", a.format)
                                    : fmt::format("unknown format '{}'", a.format));
  }

  o.seed = a.seed ? *a.seed : niwelak::randomSeed();
  o.seedDrawn = !a.seed;
  o.stream = niwelak::randomStreamNamed(a.stream).value_or(niwelak::DEFAULT_RANDOM_STREAM);
  o.invocation = toolInvocation();

  // Planned here as well as in the run, so that the adjustments are told
  // before a long run rather than after it.
  niwelak::RoadPlan plan;
  try {
    plan = niwelak::planRoad(o);
    niwelak::checkFormat(o, *format);
  } catch (const niwelak::Error& e) {
    return refuse(e.what());
  }
  // Every run must be repeatable, so a drawn seed is told before the work
  // starts: it is known even if the run is interrupted.
  if (!a.seed) {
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

Subcommand addGenerateSubcommand(CLI::App& app) {
  auto arguments = std::make_shared<GenerateArguments>();
  CLI::App* generate = addGenerateCommand(app, *arguments);
  return {generate, [arguments] { return runGenerate(*arguments); }};
}

}  // namespace niwelak::tool
