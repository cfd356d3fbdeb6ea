#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>

#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/generate_arguments.h"
#include "tool/commands/invocation.h"
#include "tool/commands/progress_meter.h"
#include "tool/commands/tool_messages.h"
#include "tool/generate/road_generator.h"

namespace niwelak::tool {
namespace {

using generate::GenerateOptions;
using generate::GenerateOutcome;

int refuse(const std::string& message) {
  printMessage(message);
  return EXIT_BAD_INPUT;
}

}  // namespace

int runGenerate(const GenerateArguments& a) {
  GenerateOptions o;
  if (std::string why = toGenerateOptions(a, o); !why.empty()) return refuse(why);
  const auto format = generate::parseOutputFormat(a.format, a.doublePrecision, a.binary);
  if (!format) {
    if (a.binary) return refuse(fmt::format("--binary applies to --format crg, not to {}", a.format));
    return refuse(a.doublePrecision ? fmt::format("--double applies to --format crg, not to {}", a.format)
                                    : fmt::format("unknown format '{}'", a.format));
  }

  o.seed = a.seed ? *a.seed : generate::drawSeed();
  o.seedDrawn = !a.seed;
  o.invocation = toolInvocation();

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
      if (*format == generate::OutputFormat::Wyn && outcome.sidecar.empty()) {
        printMessage("note: no sidecar: it is written only beside a regular file given with -o, so where these "
                     "roads came from (seed {}, road class, tracks) is in no file", o.seed);
      }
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
