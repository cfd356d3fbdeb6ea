#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <cmath>
#include <memory>

#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/generate_arguments.h"
#include "tool/commands/progress_meter.h"
#include "tool/commands/tool_messages.h"
#include "tool/generate/road_class_selection.h"
#include "tool/generate/road_generator.h"

namespace niwelak::tool {
namespace {

using generate::GenerateOptions;
using generate::GenerateOutcome;
using generate::RoadClass;

int refuse(const std::string& message) {
  printMessage(message);
  return EXIT_BAD_INPUT;
}

// Fills `out` from whichever of the ways of naming a road was used, or
// says why that is not possible.
std::string selectRoadClass(const GenerateArguments& a, RoadClass& out) {
  const bool coefficients = a.we || a.gwm0 || a.level;
  if (a.code && a.letter) return "--class and --iso8608 both name the road class: give one of them";
  if ((a.code || a.letter) && coefficients) {
    return fmt::format("{} names the road class with its own WE and level: give --we, --gwm0 or --level only "
                       "without it",
                       a.code ? "--class" : "--iso8608");
  }
  if (a.gwm0 && a.level) {
    return "--gwm0 and --level both give the level (per angular frequency at 1 rad/m, and per spatial frequency "
           "at 0.1 cycles/m): give one of them";
  }
  if (a.code) {
    const auto selected = generate::catalogueClass(*a.code);
    if (!selected) {
      return fmt::format("there is no road class code {}: the first catalogue has codes 1 to 19, the ISO catalogue "
                         "31 to 36 (niwelak-tool classes lists them)",
                         *a.code);
    }
    out = *selected;
  } else if (a.letter) {
    const auto selected = a.letter->size() == 1 ? generate::iso8608Class((*a.letter)[0]) : std::nullopt;
    if (!selected) return fmt::format("--iso8608 takes one letter, A to H, not '{}'", *a.letter);
    out = *selected;
  } else if (a.level) {
    if (!std::isfinite(*a.level) || *a.level <= 0.0) {
      return fmt::format("--level must be a positive number of m^3, not {}", *a.level);
    }
    // ISO 8608 draws its classes with waviness 2.
    const double we = a.we ? *a.we : 2.0;
    if (!std::isfinite(we)) return fmt::format("WE must be a finite number, not {}", we);
    out = generate::explicitClass(we, generate::gwm0FromLevel(*a.level, we));
  } else if (a.gwm0 && !a.we) {
    return "--gwm0 needs --we (--waviness) as well: the level at 1 rad/m and the slope make the PSD";
  } else if (a.we && !a.gwm0) {
    return "--we needs a level as well: --gwm0 (per angular frequency at 1 rad/m) or --level (Gd(n0) at 0.1 "
           "cycles/m)";
  } else if (a.we && a.gwm0) {
    out = generate::explicitClass(*a.we, *a.gwm0);
  } else {
    return "name the road class: --class CODE, --iso8608 LETTER, --level GD (with --we WE, or waviness 2), or --we "
           "WE with --gwm0 GWM0; niwelak-tool classes lists the codes and classes";
  }
  return {};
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
  const auto format = generate::parseOutputFormat(a.format, a.doublePrecision, a.binary);
  if (!format) {
    if (a.binary) return refuse(fmt::format("--binary applies to --format crg, not to {}", a.format));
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
    printMessage("seed {} (drawn; give --seed {} to repeat this run)", o.seed, o.seed);
  }
  for (const std::string& note : planned.plan->notes) printMessage("note: {}", note);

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
      return refuse(outcome.message);
  }
  return EXIT_BAD_INPUT;
}

Subcommand addGenerateSubcommand(CLI::App& app) {
  auto arguments = std::make_shared<GenerateArguments>();
  CLI::App* generate = addGenerateCommand(app, *arguments);
  return {generate, [arguments] { return runGenerate(*arguments); }};
}

}  // namespace niwelak::tool
