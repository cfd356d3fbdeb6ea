/*
 * Writes the profiles of a road file in another format, by one of two ways. A single block of a
 * results file asked for as text goes through exportBlockText, which works on the block itself and
 * so keeps its printed digits. Everything else is selected in runExport, checked by shapeOf to fit
 * one grid of realizations and tracks, and then packed into one array of heights by
 * exportProfiles. The profiles are passed along as pointers into the RoadFile that runExport
 * holds, so it must live until the output is written. Both ways put the facts of this export
 * before those of its input.
 */
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>
#include <string>
#include <filesystem>
#include <memory>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/provenance.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/invocation.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

// The export's own facts, then its input's (input_provenance.h).
niwelak::Provenance exportFacts(const std::string& path, const niwelak::RoadFile& in, const niwelak::ResultsBlock& b,
                                int block, const std::string& format) {
  niwelak::Provenance facts = niwelak::invocationFacts(toolInvocation(), "export");
  niwelak::addText(facts, "format", format);
  niwelak::addCount(facts, "points", b.profile.size());
  // The program holds H in single precision: its shortest form is the step
  // as typed (0.1, not 0.100000001).
  if (b.H.known()) niwelak::addNumber(facts, "step_m", std::stod(fmt::format("{}", static_cast<float>(b.H.value))));
  // A block holds one period of the program's road: its spline closes the
  // profile on its first height.
  niwelak::addFlag(facts, "periodic", true);
  // A block may have no profile, for instance when one of its heights has no number. The input
  // part is then described from the block itself, so that its text can still be exported with its
  // origin.
  const auto profile = std::find_if(in.profiles.begin(), in.profiles.end(),
                                    [block](const niwelak::RoadProfile& p) { return p.block == block; });
  const niwelak::InputPart part =
      profile != in.profiles.end()
          ? niwelak::partOf(*profile)
          : niwelak::InputPart{"block " + std::to_string(block), niwelak::blockOrigin(b, block, std::nullopt, false),
                               block};
  const niwelak::Provenance input = niwelak::inputFacts(path, in, {part});
  facts.insert(facts.end(), input.begin(), input.end());
  return facts;
}


// The tolerance is relative, 1e-12 of the larger magnitude. 0.1 and 0.09999999999999999 count as
// the same, but 0 and 1e-15 do not, as the tolerance shrinks with the numbers. The plain equality
// in front settles two zeros and two equal infinities, and NaN equals nothing.
bool sameNumber(double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); }

// What a block records of the spectrum it was drawn from: its statistical
// description, with the tyre filter's SLA when IFILTR switched it on.
std::optional<niwelak::DrawnSpectrum> blockSpectrum(const niwelak::ResultsBlock& b) {
  if (!b.statistical) return std::nullopt;
  const niwelak::StatisticalDescription& d = *b.statistical;
  // A description with one of these four values unknown counts as no spectrum at all; a partial
  // one is never passed on.
  if (!d.WE.known() || !d.GWM0.known() || !d.WL.known() || !d.WU.known()) return std::nullopt;
  // An SLA that is known while the filter is off must not count, so the length becomes 0 unless
  // IFILTR is exactly 1.
  const bool filtered = b.IFILTR && b.IFILTR->known() && b.IFILTR->value == 1.0 && b.SLA.known();
  return niwelak::DrawnSpectrum{d.WE.value, d.GWM0.value, d.WL.value, d.WU.value, filtered ? b.SLA.value : 0.0};
}

// What a file of another kind says of the spectrum among its facts (as
// generate and export write them), when its reader has not taken it.
std::optional<niwelak::DrawnSpectrum> factSpectrum(const niwelak::Provenance& facts) {
  const auto we = niwelak::numberFact(facts, "we"), gwm0 = niwelak::numberFact(facts, "gwm0_m3_per_rad"),
             wl = niwelak::numberFact(facts, "band_wl_m"), wu = niwelak::numberFact(facts, "band_wu_m"),
             sla = niwelak::numberFact(facts, "tyre_sla_m");
  // All five facts are needed, the tyre length among them: a file that omits it is not taken as
  // unfiltered.
  if (!we || !gwm0 || !wl || !wu || !sla) return std::nullopt;
  return niwelak::DrawnSpectrum{*we, *gwm0, *wl, *wu, *sla};
}

bool sameSpectrum(const niwelak::DrawnSpectrum& a, const niwelak::DrawnSpectrum& b) {
  // Exact equality is meant here, unlike the tolerance for grids: profiles whose spectra differ in
  // the last digit are exported without one.
  return a.we == b.we && a.gwm0 == b.gwm0 && a.waveLow == b.waveLow && a.waveHigh == b.waveHigh &&
         a.tyreHalfLength == b.tyreHalfLength;
}

// The lateral positions a file gives its tracks (track_positions_m), one
// per track of the file, or nothing.
std::optional<std::vector<double>> factPositions(const niwelak::Provenance& facts) {
  const std::optional<std::string> text = niwelak::textFact(facts, "track_positions_m");
  if (!text) return std::nullopt;
  std::vector<double> v;
  std::size_t at = 0;
  // Reads numbers between commas until the end has been passed. The loop also runs when `at`
  // equals the size, so an empty text or a trailing comma yields an empty item, which std::stod
  // rejects, and the whole list is dropped. "-0.75,0.75" gives two positions.
  while (at <= text->size()) {
    // Without a further comma find returns npos; the minimum turns that into the end of the text,
    // and the last item is then handled like the others.
    const std::size_t comma = std::min(text->find(',', at), text->size());
    try {
      std::size_t used = 0;
      const std::string item = text->substr(at, comma - at);
      v.push_back(std::stod(item, &used));
      // std::stod stops at the first character it cannot use, so an item such as "1.5m" has to be
      // caught by the count of characters used.
      if (used != item.size()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
    at = comma + 1;
  }
  return v;
}

// The profiles chosen, as realizations of tracks that share their grid:
// what one file of any format takes.
struct Chosen {
  // The pointers are borrowed from the RoadFile, which must outlive them.
  std::vector<const niwelak::RoadProfile*> profiles;  // realization by realization, track by track
  std::uint64_t realizations = 1;
  int tracks = 1;
};

// Every profile of realization r beside each other; nothing after a
// message when the profiles cannot be one road.
std::optional<Chosen> shapeOf(const std::vector<const niwelak::RoadProfile*>& profiles, const niwelak::RoadFile& in,
                              const std::string& path) {
  // The list must not be empty, as its first profile is the measure for the others; runExport
  // makes sure of that.
  Chosen c;
  c.profiles = profiles;
  const niwelak::RoadProfile& first = *profiles.front();
  for (const niwelak::RoadProfile* p : profiles) {
    const auto describe = [](const niwelak::RoadProfile& q) {
      return fmt::format("{} has {} points{} at {} m from x = {} m", q.name, q.heights.size(),
                         q.leadIn.empty() ? std::string() : fmt::format(" after a lead-in of {}", q.leadIn.size()),
                         q.step, q.x0);
    };
    // Step and start are compared with a tolerance, because values worked out from written
    // abscissae may differ in their last digits. The counts have to agree exactly, since the
    // profiles are later laid out at a fixed stride.
    if (p->heights.size() != first.heights.size() || p->leadIn.size() != first.leadIn.size() ||
        !sameNumber(p->step, first.step) || !sameNumber(p->x0, first.x0)) {
      printMessage("{}: the profiles do not fit one file, whose tracks share their step, length and start: {}, "
                   "{}; export them one at a time with {}",
                   path, describe(first), describe(*p),
                   in.kind == niwelak::RoadFile::Kind::Results ? "--block" : "--track");
      return std::nullopt;
    }
  }
  // Realizations of a CSV or npy file keep their own; blocks of a results
  // file are realization by realization, track by track, as its sidecar
  // counts them, or tracks of one road.
  std::vector<int> perRealization;
  // Counts runs of neighbouring profiles with the same realization: 1,1,2,2 becomes two runs of
  // two tracks. The test for an empty list opens the first run whatever its number is. A
  // realization that came back after another one would count as a new run, so the order of the
  // profiles matters.
  int previous = -1;
  for (const niwelak::RoadProfile* p : profiles) {
    if (p->realization != previous || perRealization.empty()) perRealization.push_back(0);
    previous = p->realization;
    ++perRealization.back();
  }
  if (in.kind == niwelak::RoadFile::Kind::Results) {
    const auto r = niwelak::countFact(in.provenance, "realizations");
    const auto t = niwelak::countFact(in.provenance, "tracks");
    // For blocks the recorded counts replace the runs when they account for every profile chosen:
    // 3 realizations of 2 tracks fit 6 blocks and give three entries of 2. If the product does not
    // fit, as for one block taken from such a file, the runs counted above stay.
    if (r && t && *r > 1 && *r * *t == profiles.size()) {
      perRealization.assign(static_cast<std::size_t>(*r), static_cast<int>(*t));
    }
  }
  for (const int n : perRealization) {
    // A single number of tracks describes the whole output, so realizations of unequal size have
    // no place in it.
    if (n != perRealization.front()) {
      printMessage("{}: the realizations chosen do not hold as many tracks each ({} and {}): export them one at a "
                   "time with --track",
                   path, perRealization.front(), n);
      return std::nullopt;
    }
  }
  c.realizations = perRealization.size();
  c.tracks = perRealization.front();
  return c;
}

// What the command line asks for. Block and track start at 1, so their values cannot show whether
// the user gave them; blockGiven and trackGiven record that and are set just before the run.
struct ExportRequest {
  std::string path, format = "csv", output;
  int block = 1, track = 1;
  bool blockGiven = false, trackGiven = false, all = false;
  bool doublePrecision = false, binary = false;
  std::optional<double> trackSpacing;
  unsigned jobs = 0;
  InputOptions input;
};

// The chosen profiles in `format`, with the input's provenance and their
// grid, tracks, periodicity and spectrum as far as the input records them.
int exportProfiles(const ExportRequest& r, const niwelak::RoadFile& in, const Chosen& c, niwelak::OutputFormat format) {
  const niwelak::RoadProfile& first = *c.profiles.front();
  // A step read from abscissae written to 12 digits, as the tool's CSV
  // writes them, carries no more digits than those: 0.1, not
  // 0.09999999999999999.
  double step = first.step;
  if (const double typed = std::stod(fmt::format("{:.15g}", step)); sameNumber(typed, step)) step = typed;
  // The program holds H in single precision: its shortest form is the
  // step as typed (0.1, not 0.100000001).
  if (in.kind == niwelak::RoadFile::Kind::Results) step = std::stod(fmt::format("{}", static_cast<float>(step)));
  // All heights go into one array, each profile as its lead-in followed by its road. The view
  // below only points to this array, which therefore has to exist until writing is done.
  std::vector<double> heights;
  const std::size_t points = first.leadIn.size() + first.heights.size();
  heights.reserve(c.profiles.size() * points);
  for (const niwelak::RoadProfile* p : c.profiles) {
    heights.insert(heights.end(), p->leadIn.begin(), p->leadIn.end());
    heights.insert(heights.end(), p->heights.begin(), p->heights.end());
  }
  niwelak::HeightsView v;
  v.data = heights.data();
  v.realizations = c.realizations;
  v.tracks = c.tracks;
  v.points = points;
  // The strides follow from the order of the profiles. With 2 tracks of 100 points a track takes
  // 100 values and a realization 200, so the second track of the second realization starts at
  // value 300.
  v.trackStride = points;
  v.realizationStride = points * static_cast<std::size_t>(c.tracks);
  v.x0 = first.x0;
  v.leadInPoints = first.leadIn.size();

  // Periodic, the spectrum and the coherence when every profile says the same.
  v.periodic = first.periodic;
  const niwelak::ResultsBlock* firstBlock = in.blockOf(first);
  // Looks from the nearest source to the farthest: what the reader attached to the profile, then
  // its block, and the facts of the whole file only for a profile without a block.
  const auto spectrumOf = [&](const niwelak::RoadProfile& p) -> std::optional<niwelak::DrawnSpectrum> {
    if (p.spectrum) return p.spectrum;
    if (const niwelak::ResultsBlock* b = in.blockOf(p)) return blockSpectrum(*b);
    return factSpectrum(in.provenance);
  };
  v.spectrum = spectrumOf(first);
  for (const niwelak::RoadProfile* p : c.profiles) {
    if (p->periodic != v.periodic) v.periodic.reset();
    const auto s = spectrumOf(*p);
    // Once cleared the spectrum stays cleared, because it is compared only while it still has a
    // value.
    if (v.spectrum && (!s || !sameSpectrum(*s, *v.spectrum))) v.spectrum.reset();
  }
  if (firstBlock && firstBlock->statistical && firstBlock->statistical->WKO.known()) {
    v.coherence = firstBlock->statistical->WKO.value;
  } else if (!firstBlock) {
    v.coherence = niwelak::numberFact(in.provenance, "coherence_wko");
  }

  // Where the tracks lie: as given, as the file places them, or by the
  // spacing it records.
  std::optional<double> spacing = r.trackSpacing;
  // A recorded spacing counts only if it is positive; a zero is passed over as if nothing were
  // recorded. For a block no other source is tried after DEY.
  if (!spacing) {
    if (firstBlock) {
      if (firstBlock->DEY.known() && firstBlock->DEY.value > 0.0) spacing = firstBlock->DEY.value;
    } else if (in.trackSpacing && *in.trackSpacing > 0.0) {
      spacing = in.trackSpacing;
    } else if (const auto s = niwelak::numberFact(in.provenance, "track_spacing_m"); s && *s > 0.0) {
      spacing = s;
    }
  }
  if (!firstBlock) {
    // The highest track number in the whole file, not among the profiles chosen, because positions
    // are centred on all tracks of the road.
    int fileTracks = 0;
    for (const niwelak::RoadProfile& p : in.profiles) fileTracks = std::max(fileTracks, p.track);
    // A spacing given by the user outranks the recorded positions, which are then not even read.
    const std::optional<std::vector<double>> given = r.trackSpacing ? std::nullopt : factPositions(in.provenance);
    // The list has to reach the highest track number, since it is indexed with the number of a
    // track.
    const bool placed = given && given->size() >= static_cast<std::size_t>(fileTracks);
    if (placed || spacing) {
      // The first c.tracks profiles are those of the first realization; their positions serve for
      // the others as well. Without a list they follow from the spacing: track 1 of 4 at 0.5 m
      // lies at (0 - 1.5) * 0.5 = -0.75 m, and it keeps that place when it is exported alone.
      for (int t = 0; t < c.tracks; ++t) {
        const int k = c.profiles[static_cast<std::size_t>(t)]->track;  // 1-based track of the file
        v.trackPositions.push_back(
            placed ? (*given)[static_cast<std::size_t>(k - 1)]
                   : (static_cast<double>(k - 1) - 0.5 * static_cast<double>(fileTracks - 1)) * *spacing);
      }
      // One position says nothing about the distance to a neighbour, so for a single track the
      // spacing is handed over beside it.
      if (c.tracks == 1 && spacing) v.trackSpacing = spacing;
    }
  } else {
    v.trackSpacing = spacing;
  }

  niwelak::Provenance facts = niwelak::invocationFacts(toolInvocation(), "export");
  niwelak::addText(facts, "format", r.format);
  std::vector<niwelak::InputPart> parts;
  for (const niwelak::RoadProfile* p : c.profiles) parts.push_back(niwelak::partOf(*p));
  const niwelak::Provenance input = niwelak::inputFacts(r.path, in, parts);
  facts.insert(facts.end(), input.begin(), input.end());
  // The format is asked whether it can hold these heights before the writer is called, and a
  // refusal names the input file, which is where its cause lies.
  try {
    niwelak::checkHeightsFormat(v, step, format);
  } catch (const niwelak::Error& e) {
    printMessage("{}: {}", r.path, e.what());
    return EXIT_BAD_INPUT;
  }
  try {
    niwelak::writeHeights(r.output.empty() ? "-" : r.output, v, step, format, facts, threadsFor(r.jobs));
  } catch (const niwelak::Error& e) {
    printMessage("{}", e.what());
    return EXIT_BAD_INPUT;
  }
  return EXIT_OK;
}

}  // namespace

// A block of a results file as CSV or OpenCRG text, with the digits it
// was printed with.
int exportBlockText(const ExportRequest& r, const niwelak::RoadFile& in) {
  const niwelak::ResultsBlock* b = selectBlock(in.results, r.block, r.path);
  if (!b) return EXIT_BAD_INPUT;
  const niwelak::Provenance facts = exportFacts(r.path, in, *b, r.block, r.format);
  std::string text;
  // Both forms are made from the block and not from a RoadProfile, so its numbers do not pass
  // through the doubles of the other way. The OpenCRG writer takes the facts itself, while the CSV
  // gets them inserted after its header.
  try {
    text = r.format == "crg" ? niwelak::blockCrg(*b, r.block, r.doublePrecision,
                                                 std::filesystem::path(r.path).filename().string(), facts)
                             : niwelak::withProvenanceAfterHeader(niwelak::blockCsv(*b), facts);
  } catch (const niwelak::Error& e) {
    printMessage("{}: block {}: {}", r.path, r.block, e.what());
    return EXIT_BAD_INPUT;
  }
  // Tells which heights became missing values, without stopping the export. The results file lists
  // its unreadable fields for all blocks together, so they are narrowed to the lines of this
  // block, first and last included, and to names starting with "X(".
  for (const niwelak::UnreadableField& u : in.results.unreadable) {
    if (u.line >= b->firstLine && u.line <= b->lastLine && u.name.rfind("X(", 0) == 0) {
      printMessage("{}:{}: {} is {}; written as a missing value", r.path, u.line, u.name,
                   niwelak::describeState(u.state));
    }
  }
  return writeOutput(r.output, text);
}

// Runs the checks from cheap to costly: the format before the file is read, then the options
// against the kind of file, and last the profiles themselves. Reading comes before the options can
// be judged, as --block and --track depend on the kind.
int runExport(const ExportRequest& r) {
  const std::optional<niwelak::OutputFormat> format =
      niwelak::parseOutputFormat(r.format, r.doublePrecision, r.binary);
  if (!format) {
    // The flags are looked at before the name, so --binary is blamed first when both flags were
    // given, and an unknown format together with a flag is reported by the flag.
    if (r.binary) printMessage("--binary applies to --format crg, not to {}", r.format);
    else if (r.doublePrecision) printMessage("--double applies to --format crg, not to {}", r.format);
    else printMessage("unknown format '{}'", r.format);
    return EXIT_BAD_INPUT;
  }
  const std::optional<niwelak::RoadFile> read = readInput(r.path, &r.input);
  if (!read) return EXIT_BAD_INPUT;
  const niwelak::RoadFile& in = *read;
  const bool results = in.kind == niwelak::RoadFile::Kind::Results;
  if (results && r.trackGiven) {
    printMessage("{} is a results file, whose blocks hold one track each: choose one with --block, or every one "
                 "with --all",
                 r.path);
    return EXIT_BAD_INPUT;
  }
  if (!results && r.blockGiven) {
    printMessage("{} is {}: choose its profile with --track", r.path, in.kindName());
    return EXIT_BAD_INPUT;
  }
  // After the two tests above only the option that suits the file can still be set, so the message
  // names the right one.
  if ((r.blockGiven || r.trackGiven) && r.all) {
    printMessage("--all takes every profile of the file: give it without --{}", r.blockGiven ? "block" : "track");
    return EXIT_BAD_INPUT;
  }
  // One block as text keeps the digits it was printed with.
  const bool text = *format == niwelak::OutputFormat::Csv || *format == niwelak::OutputFormat::Crg ||
                    *format == niwelak::OutputFormat::CrgDouble;
  // Without --block this takes block 1, the default of the request, so a results file is exported
  // whole only with --all.
  if (results && !r.all && text) return exportBlockText(r, in);

  std::vector<const niwelak::RoadProfile*> chosen;
  if (results && !r.all) {
    // Called only to check the number of the block; the profile itself is picked by that number
    // below, since blocks without a usable profile are missing from the list.
    if (!selectBlock(in.results, r.block, r.path)) return EXIT_BAD_INPUT;
    for (const niwelak::RoadProfile& p : in.profiles) {
      if (p.block == r.block) chosen.push_back(&p);
    }
    if (chosen.empty()) {
      // The colon keeps block 1 from matching the reasons of block 12.
      const std::string label = "block " + std::to_string(r.block) + ": ";
      for (const std::string& u : in.unusable) {
        if (u.rfind(label, 0) == 0) printMessage("{}: {}", r.path, u);
      }
      return EXIT_BAD_INPUT;
    }
  } else if (!results && r.trackGiven) {
    // Tracks are counted straight through the usable profiles: in a file of 2 realizations with 3
    // tracks each, 5 means the second track of the second realization. Profiles left out are not
    // counted, so they are listed when the number does not fit.
    if (r.track < 1 || r.track > static_cast<int>(in.profiles.size())) {
      for (const std::string& u : in.unusable) printMessage("{}: {}; it is left out", r.path, u);
      printMessage("{} holds {} usable track{}; there is no track {}", r.path, in.profiles.size(),
                   in.profiles.size() == 1 ? "" : "s", r.track);
      return EXIT_BAD_INPUT;
    }
    chosen.push_back(&in.profiles[static_cast<std::size_t>(r.track - 1)]);
  } else {
    // Every profile: one left out would shift the tracks without a word.
    if (!in.unusable.empty()) {
      for (const std::string& u : in.unusable) printMessage("{}: {}", r.path, u);
      printMessage("{}: every profile must be usable to export them all at once: choose the others one at a time "
                   "with {}",
                   r.path, results ? "--block" : "--track");
      return EXIT_BAD_INPUT;
    }
    // shapeOf takes the first profile without asking, so an empty file has to stop here.
    if (in.profiles.empty()) {
      printMessage("{} holds no profile", r.path);
      return EXIT_BAD_INPUT;
    }
    for (const niwelak::RoadProfile& p : in.profiles) chosen.push_back(&p);
  }
  const std::optional<Chosen> shaped = shapeOf(chosen, in, r.path);
  if (!shaped) return EXIT_BAD_INPUT;
  return exportProfiles(r, in, *shaped, *format);
}

Subcommand addExportCommand(CLI::App& app) {
  // Shared with the callback returned at the end, because the parser writes into these fields by
  // reference after this function has returned.
  auto o = std::make_shared<ExportRequest>();
  CLI::App* exporter = addCommand(
      app, "export", "write the profiles of any road file in any output format",
      {{"export NIWZBIOR.WYN -o road.csv", "the first block as CSV: x_m,z_m"},
       {"export NIWZBIOR.WYN --block 2 --format crg --double -o road.crg",
        "the second block as OpenCRG text with 20-character reals"},
       {"export road.csv --format crg -o road.crg", "every track of the tool's CSV as one OpenCRG road surface"},
       {"export roads.wyn --all --format npy -o roads.npy", "every block of a results file as one NumPy array"}},
      "A block of a results file written as csv or crg text keeps the digits it was printed with (a field without\n"
      "a number becomes a missing value); every other export writes heights as generate writes a road, with what\n"
      "the input records of them (x0, a lead-in, whether they repeat, the spectrum they were drawn from, the\n"
      "tracks' spacing). Without --block or --track every profile of a file other than a results file goes into\n"
      "one file, realizations and tracks as they are; they must share step, length and start, and a format that\n"
      "cannot hold them (several realizations in crg, a lead-in in wyn ...) is refused with the reason.\n"
      "Comment lines after the CSV header (the OpenCRG comment block, the npy header's provenance) say where the\n"
      "profiles came from: the file, the profiles, their origin, and what the input records of itself, under\n"
      "input. keys.");
  addFileArgument(*exporter, o->path,
                  "results file (the program's NIWZBIOR.WYN or generate's wyn), the tool's CSV, an OpenCRG file "
                  "(text or binary) or a NumPy .npy file");
  addInputOptions(*exporter, o->input);
  // Both option handles are kept, since only they can tell later whether the user gave the option
  // or its default stands.
  CLI::Option* block = addCountOption(*exporter, "--block", o->block, "block of a results file, from 1");
  CLI::Option* track = addCountOption(*exporter, "--track", o->track,
                                      "one track of the tool's CSV, OpenCRG or npy file, from 1, counted on "
                                      "through the realizations (default: every one)");
  exporter->add_flag("--all", o->all, "every block of a results file at once (the default for the other kinds)");
  addFormatOption(*exporter, o->format, {"csv", "crg", "npy", "erd", "wyn"},
                  "csv, crg (OpenCRG text, or binary with --binary), npy, erd or wyn");
  exporter->add_flag("--double", o->doublePrecision,
                     "crg with 20-character reals (LDFI) instead of 10 (LRFI), or 8-byte binary ones with --binary");
  exporter->add_flag("--binary", o->binary, "crg with big-endian IEEE binary reals (KRBI, or KDBI with --double)");
  addLengthOption(*exporter, "--track-spacing,--spacing", o->trackSpacing,
                  "between neighbouring tracks [m], where the input does not say it (default: what the input "
                  "records)");
  addJobsOption(*exporter, o->jobs);
  addOutputOption(*exporter, o->output, "output file");
  // The counts are read inside the callback because they are zero until the command line has been
  // parsed. The handles belong to the app, which has to exist when the callback runs.
  return {exporter, [o, block, track] {
            o->blockGiven = block->count() > 0;
            o->trackGiven = track->count() > 0;
            return runExport(*o);
          }};
}

}  // namespace niwelak::tool
