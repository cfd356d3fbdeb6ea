/*
 * Prints a summary of a road file: who made it, how it was read, and then one section for each
 * track or block. runInfo reads the file through readInput and takes one of two paths: files of
 * heights are described profile by profile, results files block by block with the origin of each.
 * Both begin with madeBy, which draws on the provenance stored in the file or beside it;
 * composedRoad adds the recorded description of a composed road. The summary goes to standard
 * output through fmt::print, while notes on tracks left out or records that cannot be read go
 * through printMessage.
 */
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <memory>
#include <set>
#include <utility>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/provenance.h"
#include "niwelak/reports.h"
#include "niwelak/road_description.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

// Who made the file and how, when it says so: "  made by ..." lines.
std::string madeBy(const niwelak::Provenance& facts, const std::string& source) {
  // Either fact is enough for a line. With a command but no version it reads "niwelak-tool of
  // unknown version", and the command follows on a line of its own. Both texts come from the file,
  // hence printableText before they are shown.
  const auto tool = niwelak::textFact(facts, "tool_version");
  const auto command = niwelak::textFact(facts, "command");
  if (!tool && !command) return {};
  std::string s = fmt::format("  made by      niwelak-tool {} ({})\n",
                              niwelak::printableText(tool.value_or("of unknown version")), source);
  if (command) s += fmt::format("               {}\n", niwelak::printableText(*command));
  return s;
}

// The sections and events of a composed road, from the description the
// file records; nothing for any other file.
std::string composedRoad(const niwelak::Provenance& facts, const std::string& path) {
  const auto recorded = niwelak::textFact(facts, "road_description");
  if (!recorded) return {};
  try {
    return niwelak::describeRoadDescription(
        niwelak::parseRoadDescription(*recorded, niwelak::DescriptionFormat::Json, path));
  } catch (const niwelak::Error& e) {
    // A description that cannot be parsed costs only this part: the note is printed, the summary
    // goes on and the exit code is not affected.
    printMessage("note: the road description the file records cannot be read: {}", e.what());
    return {};
  }
}

}  // namespace

// The number by which `iri` and `psd --track` name a profile of a file of
// heights alone (the tool's CSV, OpenCRG, npy): its height column, long
// section or track, counted on through the realizations.
std::string trackTitle(const niwelak::RoadProfile& p, std::size_t index) {
  // `index` counts from 0 and the title from 1: index 2 of a profile named "left" gives "Track 3
  // (left)".
  return fmt::format("Track {} ({})", index + 1, p.name);
}

// Returns EXIT_BAD_INPUT when the file cannot be read or a track had to be left out; the tracks
// that could be used are still described. Fields without a number in a results file are listed but
// do not change the exit code.
int runInfo(const std::string& path, const InputOptions* input) {
  const std::optional<niwelak::RoadFile> read = readInput(path, input);
  if (!read) return EXIT_BAD_INPUT;
  const niwelak::RoadFile& in = *read;
  if (in.kind != niwelak::RoadFile::Kind::Results) {
    // A track left out is reported, and the run does not pass for whole.
    for (const std::string& u : in.unusable) printMessage("{}: {}; it is left out", path, u);
    // A track cut at a long gap is several profiles, each analysed apart.
    std::set<std::pair<int, int>> tracks;
    // The pair of realization and track is the same for all sections of a cut track, so the set
    // counts tracks while `profiles` counts sections.
    for (const niwelak::RoadProfile& p : in.profiles) tracks.insert({p.realization, p.track});
    // Equal counts mean that no track was cut. With track 1 in two sections and track 2 whole
    // there are 3 profiles but 2 pairs, printed as "2 tracks in 3 sections".
    if (tracks.size() == in.profiles.size()) {
      fmt::print("{}: {} track{}\n", path, in.profiles.size(), in.profiles.size() == 1 ? "" : "s");
    } else {
      fmt::print("{}: {} track{} in {} sections, cut at gaps too long to bridge\n", path, tracks.size(),
                 tracks.size() == 1 ? "" : "s", in.profiles.size());
    }
    // Names the place the provenance was found in, which depends on the kind of file; madeBy puts
    // it in brackets after the version.
    const char* where = in.kind == niwelak::RoadFile::Kind::Npy || in.kind == niwelak::RoadFile::Kind::Erd
                            ? "from its header"
                        : in.kind == niwelak::RoadFile::Kind::Crg ? "from its comment block"
                                                                  : "from its comment lines";
    fmt::print("{}", madeBy(in.provenance, where));
    fmt::print("  read as      {}\n", niwelak::printableText(in.readAs));
    fmt::print("{}", composedRoad(in.provenance, path));
    for (std::size_t i = 0; i < in.profiles.size(); ++i) {
      const niwelak::RoadProfile& p = in.profiles[i];
      fmt::print("\n{}", niwelak::describeTrack(trackTitle(p, i), p));
    }
    return in.unusable.empty() ? EXIT_OK : EXIT_BAD_INPUT;
  }
  const niwelak::ResultsFile& file = in.results;
  fmt::print("{}: {} block{}\n", path, file.blocks.size(), file.blocks.size() == 1 ? "" : "s");
  fmt::print("{}", madeBy(in.provenance, "from its sidecar " + niwelak::wynSidecarPath(path)));
  fmt::print("  read as      {}\n", in.readAs);
  // Empty provenance is passed on as no sidecar at all, so that blockOrigin need not tell an empty
  // one from a missing one; `sidecarIgnored` goes with it separately.
  const std::optional<niwelak::Provenance> sidecar =
      in.provenance.empty() ? std::nullopt : std::optional<niwelak::Provenance>(in.provenance);
  for (std::size_t i = 0; i < file.blocks.size(); ++i) {
    // Blocks are numbered from 1, as in the `iri` command's track column for results files.
    const int block = static_cast<int>(i + 1);
    const std::string origin = niwelak::blockOrigin(file.blocks[i], block, sidecar, in.sidecarIgnored);
    fmt::print("\n{}", niwelak::describeBlock(file.blocks[i], block, origin));
  }
  if (!file.unreadable.empty()) {
    fmt::print("\nFields without a number:\n");
    for (const niwelak::UnreadableField& u : file.unreadable) {
      fmt::print("  line {}, column {}: {} is {}\n", u.line, u.column, u.name, niwelak::describeState(u.state));
    }
  }
  return EXIT_OK;
}

// The path and the reading options are filled during parsing, after this function has returned, so
// they are held by shared pointers that the callback copies.
Subcommand addInfoCommand(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  auto input = std::make_shared<InputOptions>();
  CLI::App* info = addCommand(
      app, "info",
      "summary of every block (or every track of a CSV, OpenCRG or npy file): where it came from, parameters, "
      "statistics, ISO 8608 class, IRI",
      {{"info NIWZBIOR.WYN", "one summary per block of the program's results file"},
       {"info roads.wyn", "the same for roads written by generate --format wyn, with seed, realization and track"},
       {"info road.csv", "one summary per track of the tool's CSV"},
       {"info roads.npy", "one summary per track and realization of generate's NumPy array file"}},
      "Each block's origin is the pass of the program that wrote it or, for a file generate --format wyn wrote,\n"
      "the seed, realization and track its sidecar FILE.json gives (a sidecar that does not describe the file\n"
      "is reported and ignored); each track's, what the CSV's comment lines or the OpenCRG comment block say.");
  addFileArgument(*info, *path,
                  "results file (the program's NIWZBIOR.WYN or generate's wyn), the tool's CSV, an OpenCRG file "
                  "(text or binary), a NumPy .npy file, an ERD file or any delimited text of heights");
  addInputOptions(*info, *input);
  return {info, [path, input] { return runInfo(*path, input.get()); }};
}

}  // namespace niwelak::tool
