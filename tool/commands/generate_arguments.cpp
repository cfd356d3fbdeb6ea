#include "tool/commands/generate_arguments.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "tool/generate/generation_plan.h"
#include "tool/generate/road_class_selection.h"

namespace niwelak::tool {
namespace {

// Decimal digits that fit 64 bits.  The library's own unsigned conversion
// would take "-1" as the largest count and let 2^64 wrap round to 0.
CLI::Validator unsignedInteger() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end) {
          return "expects a whole number from 0 to 18446744073709551615, not " + text;
        }
        return {};
      },
      "UINT64");
}

// Fills `out` from whichever of the three ways of naming a road was used,
// or says why that is not possible.
std::string selectRoadClass(const GenerateArguments& a, generate::RoadClass& out) {
  if (a.code) {
    const auto selected = generate::catalogueClass(*a.code);
    if (!selected) {
      return "there is no road class code " + std::to_string(*a.code) +
             ": the first catalogue has codes 1 to 19, the ISO catalogue 31 to 36";
    }
    out = *selected;
  } else if (a.letter) {
    const auto selected = a.letter->size() == 1 ? generate::iso8608Class((*a.letter)[0]) : std::nullopt;
    if (!selected) return "--iso8608 takes one letter, A to H, not '" + *a.letter + "'";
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

CLI::App* addGenerateCommand(CLI::App& app, GenerateArguments& a) {
  CLI::App* g = app.add_subcommand(
      "generate", "seeded random roads of any length and number of tracks, from the program's road classes");
  CLI::Option* code = g->add_option("--class", a.code, "road class code: 1 to 19 (first catalogue), 31 to 36 (ISO)");
  CLI::Option* letter = g->add_option("--iso8608", a.letter, "ISO 8608 class A to H, at the geometric mean of the class");
  CLI::Option* we = g->add_option("--we", a.we, "slope exponent WE (with --gwm0)");
  CLI::Option* gwm0 = g->add_option("--gwm0", a.gwm0, "level GWM0 at 1 rad/m [m^3/rad] (with --we)");
  code->excludes(letter)->excludes(we)->excludes(gwm0);
  letter->excludes(we)->excludes(gwm0);
  we->needs(gwm0);
  gwm0->needs(we);

  g->add_option("--step", a.step, "step DEX along the road [m]")->capture_default_str();
  CLI::Option* length = g->add_option("--length", a.length, "length the last point must reach [m]");
  const CLI::Validator unsignedNumber = unsignedInteger();
  CLI::Option* points =
      g->add_option("--points", a.points, "points per track (default 1024)")->check(unsignedNumber);
  length->excludes(points);
  g->add_option("--tracks", a.tracks, "number of tracks")->capture_default_str();
  g->add_option("--track-spacing", a.trackSpacing, "distance DEY between neighbouring tracks [m]")
      ->capture_default_str();
  g->add_option("--band", a.band, "wavelength band WL,WU [m]")->capture_default_str();
  g->add_option("--tyre", a.tyre, "tyre half-length SLA of the moving-average filter [m], 0 for none")
      ->capture_default_str();
  g->add_option("--coherence", a.coherence, "WKO of the coherence exp(-WKO dy OMEGA / OMEGA0)")
      ->capture_default_str();
  g->add_option("--seed", a.seed, "64-bit seed (default: drawn, and printed on standard error)")
      ->check(unsignedNumber);
  g->add_option("--realizations", a.realizations, "number of independent realizations")
      ->check(unsignedNumber)
      ->capture_default_str();
  g->add_option("--jobs", a.jobs, "worker threads, 0 for one per core (the output does not depend on it)")
      ->check(unsignedNumber)
      ->capture_default_str();
  g->add_option("--format", a.format, "wyn, csv or crg")
      ->check(CLI::IsMember({"wyn", "csv", "crg"}))
      ->capture_default_str();
  g->add_option("-o,--output", a.output, "output file (default: standard output)");
  return g;
}

std::string toGenerateOptions(const GenerateArguments& a, generate::GenerateOptions& o) {
  if (std::string why = selectRoadClass(a, o.roadClass); !why.empty()) return why;
  if (!parseBand(a.band, o.waveLow, o.waveHigh)) {
    return "--band takes two wavelengths WL,WU in metres, not '" + a.band + "'";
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
  return {};
}

}  // namespace niwelak::tool
