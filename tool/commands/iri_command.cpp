#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>
#include <set>

#include "tool/analysis/iri.h"
#include "tool/commands/commands.h"
#include "tool/inputs/road_input.h"

namespace niwelak::tool {

int runIri(const std::string& path, double segment, const std::string& output) {
  const RoadInput in = readRoadInput(path);
  if (in.error) {
    fmt::print(stderr, "niwelak-tool: {}\n", *in.error);
    return EXIT_BAD_INPUT;
  }
  bool leftOut = false;
  for (const std::string& u : in.unusable) {
    fmt::print(stderr, "niwelak-tool: {}: {}; it is left out\n", path, u);
    leftOut = true;
  }
  std::string segments, wholes;
  std::set<double> unsmoothedSteps;  // each said once
  for (std::size_t i = 0; i < in.profiles.size(); ++i) {
    const RoadProfile& p = in.profiles[i];
    // A block by its number; a CSV track by its height column, counted on
    // through the realizations.
    const int track = p.block > 0 ? p.block : static_cast<int>(i + 1);
    std::string why;
    const auto r = roughnessIndex(p.heights, p.step, p.x0, segment, why);
    if (!r) {
      fmt::print(stderr, "niwelak-tool: {}: {}: {}; it is left out\n", path, p.name, why);
      leftOut = true;
      continue;
    }
    if (!r->smoothed && unsmoothedSteps.insert(p.step).second) {
      fmt::print(stderr,
                 "niwelak-tool: note: {}: a step of {:g} m is not shorter than the 250 mm of the moving average: "
                 "the slopes between neighbouring points are taken as they are\n",
                 path, p.step);
    }
    const auto row = [&](const IriSection& s) {
      return fmt::format("{},{:.12g},{:.12g},{:.6g}\n", track, s.from, s.to, s.iri);
    };
    for (const IriSection& s : r->segments) segments += row(s);
    wholes += row(r->whole);
  }
  if (segments.empty() && wholes.empty()) {
    fmt::print(stderr, "niwelak-tool: {}: no profile to measure\n", path);
    return EXIT_BAD_INPUT;
  }
  const int written = writeOutput(output, "track,from_m,to_m,iri_m_per_km\n" + segments + wholes);
  return written != EXIT_OK ? written : leftOut ? EXIT_BAD_INPUT : EXIT_OK;
}

Subcommand addIriCommand(CLI::App& app) {
  struct Options {
    std::string path, output;
    double segment = 0.0;
  };
  auto o = std::make_shared<Options>();
  CLI::App* iri = app.add_subcommand("iri", "International Roughness Index of every track, whole and by segments, as CSV");
  iri->footer(
      "Columns: track,from_m,to_m,iri_m_per_km. track is the block number for a results file (and for generate's "
      "wyn files, one block per track and realization), and for the tool's CSV the height column, counted on "
      "through the realizations (realization r, column t of T is track (r - 1) T + t). With --segment, one row per "
      "segment of every track comes first, from the track's first point on; the last segment keeps what remains "
      "and may be shorter (from_m and to_m show its extent). Then one row per track for its whole length. The "
      "quarter car (k1 = 653, k2 = 63.3, mu = 0.15, c = 6.0) runs at 80 km/h over the 250 mm moving average of the "
      "profile, started on the slope of its first 11 m; at steps of 250 mm or more the profile is not smoothed.");
  iri->add_option("FILE", o->path, "results file, generate's wyn file, or the tool's CSV")->required();
  iri->add_option("--segment", o->segment, "length of the segments [m], at least one step (default: whole tracks only)")
      ->check(CLI::PositiveNumber);
  iri->add_option("-o,--output", o->output,
                  std::string("output CSV file (default: standard output); ") + OUTPUT_PATH_RULES);
  return {iri, [o] { return runIri(o->path, o->segment, o->output); }};
}

}  // namespace niwelak::tool
