#include <fmt/core.h>

#include <cstdlib>

#include "tool/commands/commands.h"
#include "tool/commands/generate_arguments.h"
#include "tool/commands/progress_meter.h"
#include "tool/generate/road_generator.h"

namespace niwelak::tool {
namespace {

using generate::GenerateOptions;
using generate::GenerateOutcome;

int refuse(const std::string& message) {
  fmt::print(stderr, "niwelak-tool generate: {}\n", message);
  return EXIT_BAD_INPUT;
}

}  // namespace

int runGenerate(const GenerateArguments& a) {
  GenerateOptions o;
  if (std::string why = toGenerateOptions(a, o); !why.empty()) return refuse(why);
  const auto format = generate::parseOutputFormat(a.format);
  if (!format) return refuse(fmt::format("unknown format '{}'", a.format));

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
    outcome = a.output.empty() ? generate::generateRoads(o, *format, stdout, progress)
                               : generate::generateRoads(o, *format, std::filesystem::path(a.output), progress);
  }
  switch (outcome.status) {
    case GenerateOutcome::Status::Done:
      return EXIT_OK;
    case GenerateOutcome::Status::InvalidOptions:
      return refuse(outcome.message);
    case GenerateOutcome::Status::Failed:
      fmt::print(stderr, "niwelak-tool generate: {}{}\n", outcome.message,
                 a.output.empty() ? "" : "; nothing was written to " + a.output);
      return EXIT_BAD_INPUT;
  }
  return EXIT_BAD_INPUT;
}

}  // namespace niwelak::tool
