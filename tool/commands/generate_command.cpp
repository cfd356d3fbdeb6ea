#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <cctype>
#include <cstdlib>
#include <memory>

#include "tool/commands/commands.h"
#include "tool/commands/generate_arguments.h"
#include "tool/commands/progress_meter.h"
#include "tool/generate/road_class_selection.h"
#include "tool/generate/road_generator.h"

namespace niwelak::tool {
namespace {

using generate::GenerateOptions;
using generate::GenerateOutcome;
using generate::RoadClass;

int refuse(const std::string& message) {
  fmt::print(stderr, "niwelak-tool generate: {}\n", message);
  return EXIT_BAD_INPUT;
}

// Fills `out` from whichever of the three ways of naming a road was used,
// or says why that is not possible.
std::string selectRoadClass(const GenerateArguments& a, RoadClass& out) {
  if (a.code) {
    const auto selected = generate::catalogueClass(*a.code);
    if (!selected) {
      return fmt::format("there is no road class code {}: the first catalogue has codes 1 to 19, the ISO catalogue "
                         "31 to 36",
                         *a.code);
    }
    out = *selected;
  } else if (a.letter) {
    const auto selected = a.letter->size() == 1 ? generate::iso8608Class((*a.letter)[0]) : std::nullopt;
    if (!selected) return fmt::format("--iso8608 takes one letter, A to H, not '{}'", *a.letter);
    out = *selected;
  } else if (a.we && a.gwm0) {
    out = generate::explicitClass(*a.we, *a.gwm0);
  } else {
    return "name the road class: --class CODE, --iso8608 LETTER, or --we WE with --gwm0 GWM0";
  }
  return {};
}

// "WL,WU", both numbers in metres.
bool parseBand(const std::string& text, double& low, double& high) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string first = text.substr(0, comma), second = text.substr(comma + 1);
  char* end = nullptr;
  low = std::strtod(first.c_str(), &end);
  if (first.empty() || *end != '\0') return false;
  high = std::strtod(second.c_str(), &end);
  return !second.empty() && *end == '\0';
}

}  // namespace

int runGenerate(const GenerateArguments& a) {
  GenerateOptions o;
  if (std::string why = selectRoadClass(a, o.roadClass); !why.empty()) return refuse(why);
  if (!parseBand(a.band, o.waveLow, o.waveHigh)) {
    return refuse(fmt::format("--band takes two wavelengths WL,WU in metres, not '{}'", a.band));
  }
  o.step = a.step;
  o.length = a.length;
  o.points = a.points;
  o.tracks = a.tracks;
  o.trackSpacing = a.trackSpacing;
  o.tyreHalfLength = a.tyre;
  o.coherence = a.coherence;
  o.realizations = a.realizations;
  o.jobs = a.jobs;
  o.leadIn = a.leadIn;
  o.blend = a.blend;
  o.periodic = !a.notPeriodic;
  const auto format = generate::parseOutputFormat(a.format, a.doublePrecision);
  if (!format) {
    return refuse(a.doublePrecision ? fmt::format("--double applies to --format crg, not to {}", a.format)
                                    : fmt::format("unknown format '{}'", a.format));
  }

  o.seed = a.seed ? *a.seed : generate::drawSeed();

  // Planned here as well as in the run, so that the adjustments are told
  // before a long run rather than after it.
  const generate::PlanOutcome planned = generate::planGeneration(o);
  if (!planned.plan) return refuse(planned.error);
  if (std::string why = generate::formatRestrictions(*format, *planned.plan); !why.empty()) return refuse(why);
  // Every run must be repeatable, so a drawn seed is told before the work
  // starts: it is known even if the run is interrupted.
  if (!a.seed) {
    fmt::print(stderr, "niwelak-tool generate: seed {} (drawn; give --seed {} to repeat this run)\n", o.seed, o.seed);
  }
  for (const std::string& note : planned.plan->notes) fmt::print(stderr, "niwelak-tool generate: note: {}\n", note);

  GenerateOutcome outcome;
  {
    ProgressMeter meter(stderr, "generating");
    const auto progress = [&meter](std::uint64_t done, std::uint64_t total) { meter.update(done, total); };
    outcome = generate::generateRoads(o, *format, a.output, progress);
  }
  switch (outcome.status) {
    case GenerateOutcome::Status::Done:
      return EXIT_OK;
    case GenerateOutcome::Status::InvalidOptions:
      return refuse(outcome.message);
    case GenerateOutcome::Status::Failed:
      fmt::print(stderr, "niwelak-tool generate: {}\n", outcome.message);
      return EXIT_BAD_INPUT;
  }
  return EXIT_BAD_INPUT;
}

Subcommand addGenerateSubcommand(CLI::App& app) {
  auto arguments = std::make_shared<GenerateArguments>();
  CLI::App* generate = addGenerateCommand(app, *arguments);
  return {generate, [arguments] { return runGenerate(*arguments); }};
}

}  // namespace niwelak::tool
