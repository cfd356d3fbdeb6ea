/*
 * Measures the roughness index of every usable profile in a file, and on request HRI and MRI of
 * track pairs, and writes the results as CSV. The callback made by addIriCommand checks the
 * segment length and the pair before runIri reads anything. runIri collects its results as runs of
 * rows that share a label, joins them in the order of the output and lets writeTextPieces turn
 * them into text piece by piece. A profile or pair that cannot be measured is reported and
 * skipped; the rest is still written, but the exit code then says that the output is not whole.
 */
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/iri.h"
#include "niwelak/provenance.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/invocation.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

namespace {

// The pair of tracks whose HRI and MRI are asked for: the outer two of
// each realization, or two given by number.
struct PairChoice {
  // False when --pair was not given: the IRI rows then have no leading index column.
  bool wanted = false;
  bool outer = false;
  int a = 0, b = 0;  // track numbers (block numbers in a results file) when not outer
};

// No value means that the text is malformed, which differs from a PairChoice with `wanted` false,
// the result when the option is absent. "1,2" is taken; "2,2", "1, 2" and "1,2,3" are refused, the
// last because everything after the first comma must be digits.
std::optional<PairChoice> parsePair(const std::optional<std::string>& text) {
  PairChoice c;
  if (!text) return c;
  c.wanted = true;
  if (*text == "outer") {
    c.outer = true;
    return c;
  }
  const std::size_t comma = text->find(',');
  if (comma == std::string::npos) return std::nullopt;
  const auto whole = [](const std::string& t, int& v) {
    // At most nine digits, so the number is 999999999 at the largest, which fits a 32-bit int, and
    // std::stoi has nothing to throw. Signs and spaces are refused by the digit test, zero by the
    // return below.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoi(t);
    return v > 0;
  };
  if (!whole(text->substr(0, comma), c.a) || !whole(text->substr(comma + 1), c.b) || c.a == c.b) return std::nullopt;
  return c;
}

// The column name of an index in `unit`: m/km -> m_per_km.
std::string unitColumn(niwelak::IriUnit unit) {
  std::string u(niwelak::iriUnitName(unit));
  // Relies on the unit's name containing a slash: without one, find gives npos and replace throws.
  return u.replace(u.find('/'), 1, "_per_");
}

}  // namespace

// A `segment` of 0 stands for no --segment. Returns EXIT_BAD_INPUT if the input cannot be read,
// nothing can be measured, writing fails or anything was left out; in the last case the CSV has
// still been written.
int runIri(const std::string& path, double segment, const std::string& output, niwelak::IriUnit unit,
           const PairChoice& pair, const InputOptions& reading, unsigned jobs) {
  const std::optional<niwelak::RoadFile> read = readInput(path, &reading);
  if (!read) return EXIT_BAD_INPUT;
  const niwelak::RoadFile& in = *read;
  bool leftOut = false;
  for (const std::string& u : in.unusable) {
    printMessage("{}: {}; it is left out", path, u);
    leftOut = true;
  }
  const bool results = in.kind == niwelak::RoadFile::Kind::Results;
  // The outer pair is found from the track numbers within a realization; blocks are looked up by
  // block number alone, so they have to be named.
  if (pair.wanted && pair.outer && results) {
    printMessage("{}: a results file does not say which of its blocks lie side by side: give --pair A,B by block "
                 "number",
                 path);
    return EXIT_BAD_INPUT;
  }
  // The rows, in the order they are written: every track's segments,
  // every pair's, then every track whole and every pair whole.  Each run
  // of rows shares its first columns; the runs hold the results, and the
  // text is made from them in pieces as it is written.
  struct Run {
    std::string label;  // "3", "IRI,3" or "HRI,1+2"
    // Copies of a run share these rows. They are const because the text is made from them later,
    // possibly by several threads.
    std::shared_ptr<const std::vector<niwelak::IriSection>> rows;
  };
  // Four lists, because one pass over a track yields both its segments and its whole row, which
  // lie far apart in the output; they are joined once all is measured.
  std::vector<Run> segments, wholes, pairSegments, pairWholes;
  // Wraps the single row of a whole track or pair as a run, so that the writing code has one form
  // to deal with.
  const auto one = [](const niwelak::IriSection& s) {
    return std::make_shared<const std::vector<niwelak::IriSection>>(1, s);
  };
  std::set<double> unsmoothedSteps;  // each said once
  std::vector<niwelak::InputPart> measured;
  const std::string prefix = pair.wanted ? "IRI," : "";
  for (std::size_t i = 0; i < in.profiles.size(); ++i) {
    const niwelak::RoadProfile& p = in.profiles[i];
    // A block by its number; a CSV track by its height column, counted on
    // through the realizations.
    const int track = p.block > 0 ? p.block : static_cast<int>(i + 1);
    std::optional<niwelak::IriResult> r;
    try {
      r = niwelak::inUnit(niwelak::iri(p.heights, p.step, p.x0, segment), unit);
    } catch (const niwelak::Error& e) {
      printMessage("{}: {}: {}; it is left out", path, p.name, e.what());
      leftOut = true;
      continue;
    }
    // insert reports whether the step is new, so a file with many tracks of the same step gets
    // this note once.
    if (!r->smoothed && unsmoothedSteps.insert(p.step).second) {
      printMessage(
                 "note: {}: a step of {:g} m is not shorter than the 250 mm of the moving average: "
                 "the slopes between neighbouring points are taken as they are",
                 path, p.step);
    }
    const std::string label = prefix + std::to_string(track);
    if (!r->segments.empty()) {
      // Moves the segments out of the result; `whole` is a separate member and is still read
      // below.
      segments.push_back({label, std::make_shared<const std::vector<niwelak::IriSection>>(std::move(r->segments))});
    }
    wholes.push_back({label, one(r->whole)});
    // Only profiles that were measured get here, so the provenance written to the CSV names no
    // track that was left out.
    measured.push_back(niwelak::partOf(p));
  }
  if (segments.empty() && wholes.empty()) {
    printMessage("{}: no profile to measure", path);
    return EXIT_BAD_INPUT;
  }

  // HRI and MRI of each pair: per realization for files of tracks, once
  // for the two blocks of a results file.
  int pairs = 0;
  if (pair.wanted) {
    struct Pair {
      std::size_t left, right;
    };
    std::vector<Pair> chosen;
    // Finds a profile's position by block number in a results file, and by realization and track
    // number otherwise. The position, not the track number, gives the label later.
    const auto indexOf = [&](int realization, int trackNumber) -> std::optional<std::size_t> {
      for (std::size_t i = 0; i < in.profiles.size(); ++i) {
        const niwelak::RoadProfile& p = in.profiles[i];
        if (results ? p.block == trackNumber : p.realization == realization && p.track == trackNumber) return i;
      }
      return std::nullopt;
    };
    std::set<int> realizations;
    for (const niwelak::RoadProfile& p : in.profiles) realizations.insert(p.realization);
    // A results file gets a single pass, whatever its profiles hold as realization; the 0 is not
    // used in the lookup by block and keeps the realization out of the messages.
    if (results) realizations = {0};
    for (int realization : realizations) {
      int a = pair.a, b = pair.b;
      if (pair.outer) {
        // Starting values that the first track of the realization replaces: tracks 1, 2 and 3 end
        // with a = 1 and b = 3.
        a = std::numeric_limits<int>::max(), b = 0;
        for (const niwelak::RoadProfile& p : in.profiles) {
          if (p.realization != realization) continue;
          a = std::min(a, p.track);
          b = std::max(b, p.track);
        }
        // A realization with one track ends with a equal to b. That is no failure, so `leftOut`
        // stays as it is, unlike for a track asked for by number and not found.
        if (b <= a) continue;  // one track: no pair
      }
      const auto l = indexOf(realization, a), r = indexOf(realization, b);
      const std::string which = results ? fmt::format("blocks {} and {}", a, b)
                                        : (realization > 0 ? fmt::format("realization {}, ", realization) : "") +
                                              fmt::format("tracks {} and {}", a, b);
      if (!l || !r) {
        printMessage("{}: {}: {} is not among the profiles measured; no HRI or MRI", path, which,
                     !l ? (results ? "block " : "track ") + std::to_string(a)
                        : (results ? "block " : "track ") + std::to_string(b));
        leftOut = true;
        continue;
      }
      chosen.push_back({*l, *r});
    }
    for (const Pair& c : chosen) {
      const niwelak::RoadProfile& L = in.profiles[c.left];
      const niwelak::RoadProfile& R = in.profiles[c.right];
      // The same numbering as in the IRI rows, so that a pair can be matched with its tracks.
      // Tracks 1 and 2 of realization 2, in a file of two tracks each, are at positions 2 and 3
      // and give the label "3+4".
      const int left = L.block > 0 ? L.block : static_cast<int>(c.left + 1);
      const int right = R.block > 0 ? R.block : static_cast<int>(c.right + 1);
      // The HRI averages the two tracks point by point, and hri and mri take one step and one
      // start for both, so the profiles must agree exactly; nothing is resampled here.
      if (L.step != R.step || L.x0 != R.x0 || L.heights.size() != R.heights.size()) {
        printMessage("{}: {} and {} do not share their abscissae (step, start and length); no HRI or MRI", path,
                     L.name, R.name);
        leftOut = true;
        continue;
      }
      niwelak::IriResult h, m;
      // Both indices are computed before any row is stored, so an error in the second does not
      // leave the pair with an HRI and no MRI.
      try {
        h = niwelak::inUnit(niwelak::hri(L.heights, R.heights, L.step, L.x0, segment), unit);
        m = niwelak::inUnit(niwelak::mri(L.heights, R.heights, L.step, L.x0, segment), unit);
      } catch (const niwelak::Error& e) {
        printMessage("{}: {} and {}: {}; no HRI or MRI", path, L.name, R.name, e.what());
        leftOut = true;
        continue;
      }
      const std::string both = fmt::format("{}+{}", left, right);
      if (!h.segments.empty()) {
        pairSegments.push_back(
            {"HRI," + both, std::make_shared<const std::vector<niwelak::IriSection>>(std::move(h.segments))});
      }
      if (!m.segments.empty()) {
        pairSegments.push_back(
            {"MRI," + both, std::make_shared<const std::vector<niwelak::IriSection>>(std::move(m.segments))});
      }
      pairWholes.push_back({"HRI," + both, one(h.whole)});
      pairWholes.push_back({"MRI," + both, one(m.whole)});
      ++pairs;
    }
    // Said only if nothing else explains the absence: with `leftOut` set, a message has already
    // been printed.
    if (pairs == 0 && !leftOut) {
      printMessage("note: {}: no realization has two tracks: no HRI or MRI", path);
    }
  }

  // The provenance holds the command as run, then the settings that shape the numbers, then the
  // facts about the input; it is written between the column header and the rows. The segment
  // length is recorded only if one was given.
  niwelak::Provenance facts = niwelak::invocationFacts(toolInvocation(), "iri");
  if (segment > 0.0) niwelak::addNumber(facts, "segment_m", segment);
  niwelak::addText(facts, "unit", niwelak::iriUnitName(unit));
  if (pair.wanted) niwelak::addText(facts, "pair", pair.outer ? "outer" : fmt::format("{},{}", pair.a, pair.b));
  const niwelak::Provenance input = niwelak::inputFacts(path, in, measured);
  facts.insert(facts.end(), input.begin(), input.end());
  // The last column carries the unit: with in/mi it is iri_in_per_mi, or value_in_per_mi with
  // --pair, where HRI and MRI share the column.
  const std::string header = pair.wanted ? "index,track,from_m,to_m,value_" + unitColumn(unit) + "\n"
                                         : "track,from_m,to_m,iri_" + unitColumn(unit) + "\n";
  std::vector<Run> runs = std::move(segments);
  // This order is the order of the output: track segments are already in `runs`, then follow pair
  // segments, whole tracks and whole pairs. The runs are moved, so the four lists are not to be
  // used after this.
  for (std::vector<Run>* more : {&pairSegments, &wholes, &pairWholes}) {
    runs.insert(runs.end(), std::make_move_iterator(more->begin()), std::make_move_iterator(more->end()));
  }
  // Pieces of up to some ten thousand rows (about half a megabyte), none
  // across two runs.
  constexpr std::size_t ROWS_PER_PIECE = 10000;
  struct Piece {
    std::size_t run, first, count;
  };
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::size_t rows = runs[k].rows->size();
    // A run of 25000 rows gives pieces starting at 0, 10000 and 20000 with 10000, 10000 and 5000
    // rows. A whole track is a run of one row and so a piece of its own.
    for (std::size_t first = 0; first < rows; first += ROWS_PER_PIECE) {
      pieces.push_back({k, first, std::min(ROWS_PER_PIECE, rows - first)});
    }
  }
  // Makes the text of one piece from its index alone. It only reads `pieces` and `runs` and
  // appends to the string it is handed, so pieces can be made in any order or at the same time;
  // both vectors must stay unchanged until writeTextPieces returns.
  const auto piece = [&](std::size_t index, std::string& out) {
    const Piece& p = pieces[index];
    const Run& run = runs[p.run];
    auto into = std::back_inserter(out);
    for (std::size_t i = p.first; i < p.first + p.count; ++i) {
      const niwelak::IriSection& s = (*run.rows)[i];
      // Positions keep up to twelve significant digits so that points far along a road stay
      // distinct; the index has six, so 1234.5678 is written as 1234.57.
      fmt::format_to(into, "{},{:.12g},{:.12g},{:.6g}\n", run.label, s.from, s.to, s.iri);
    }
  };
  try {
    // No output file is passed on as "-".
    niwelak::writeTextPieces(output.empty() ? "-" : output, header + niwelak::provenanceCsvLines(facts),
                             pieces.size(), piece, threadsFor(jobs));
  } catch (const niwelak::Error& e) {
    printMessage("{}", e.what());
    return EXIT_BAD_INPUT;
  }
  return leftOut ? EXIT_BAD_INPUT : EXIT_OK;
}

Subcommand addIriCommand(CLI::App& app) {
  struct Options {
    std::string path, output;
    std::optional<double> segment;
    std::string unit = "m/km";
    std::optional<std::string> pair;
    unsigned jobs = 0;
    InputOptions input;
  };
  // Shared with the callback, because the options are bound to its members here but filled and
  // read only after this function has returned.
  auto o = std::make_shared<Options>();
  CLI::App* iri = addCommand(
      app, "iri", "International Roughness Index of every track, whole and by segments, as CSV",
      {{"iri NIWZBIOR.WYN", "the index of every block, whole"},
       {"iri roads.wyn --segment 20 -o iri.csv", "every 20 m of every track, then each track whole"},
       {"iri long.crg --segment 1000 -o iri-long.csv", "every kilometre of a binary OpenCRG road of generate"},
       {"iri lane.csv --pair outer --unit in/mi", "IRI of each track, HRI and MRI of the outer two, in inches per mile"}},
      "Columns: track,from_m,to_m,iri_m_per_km. track is the block number for a results file (and for generate's "
      "wyn files, one block per track and realization), and for the tool's CSV, OpenCRG and npy files the height "
      "column, long section or track, counted on through the realizations (realization r, column t of T is track "
      "(r - 1) T + t). With --segment, one row per "
      "segment of every track comes first, from the track's first point on; the last segment keeps what remains "
      "and may be shorter (from_m and to_m show its extent). Then one row per track for its whole length. The "
      "quarter car (k1 = 653, k2 = 63.3, mu = 0.15, c = 6.0) runs at 80 km/h over the 250 mm moving average of the "
      "profile, started on the slope of its first 11 m; at steps of 250 mm or more the profile is not smoothed. "
      "--unit gives the index in m/km, mm/m (the same number) or in/mi (63.36 times it); the last column is "
      "named after it (iri_mm_per_m ...). With --pair, the HRI (the quarter car on the average of the two tracks, "
      "point by point) and MRI (the mean of their IRIs) of two tracks of each realization follow the IRIs, and a "
      "first column index says which (IRI, HRI or MRI); a pair's track is A+B in the numbers of the IRI rows, its "
      "segments after the tracks' segments and its whole rows after theirs.");
  addFileArgument(*iri, o->path, "results file (the program's NIWZBIOR.WYN or generate's wyn), the tool's CSV, an OpenCRG file (text or binary) or a NumPy .npy file");
  addInputOptions(*iri, o->input);
  addLengthOption(*iri, "--segment", o->segment,
                  "length of the segments [m], at least one step (default: whole tracks only)");
  addChoiceOption(*iri, "--unit", o->unit, "UNIT", {"m/km", "mm/m", "in/mi"}, "unit of the index: m/km, mm/m or in/mi");
  iri->add_option("--pair", o->pair,
                  "the two tracks of each realization for HRI and MRI: outer (the first and last track), or A,B by "
                  "track number (by block number in a results file) (default: IRI alone)")
      ->type_name("PAIR");
  addJobsOption(*iri, o->jobs);
  addOutputOption(*iri, o->output, "CSV file");
  return {iri, [o] {
            // Written as a negated comparison so that a NaN is refused along with zero and
            // negative lengths. The zero that runIri takes for no segments can therefore come only
            // from the option being absent.
            if (o->segment && !(*o->segment > 0.0)) {
              printMessage("--segment takes a positive length in metres");
              return EXIT_BAD_INPUT;
            }
            const std::optional<PairChoice> pair = parsePair(o->pair);
            if (!pair) {
              printMessage("--pair takes outer, or two different track numbers A,B (as 1,2)");
              return EXIT_BAD_INPUT;
            }
            // The parsed unit is dereferenced without a test, so each name offered for --unit
            // above must be one that parseIriUnit knows.
            return runIri(o->path, o->segment.value_or(0.0), o->output, *niwelak::parseIriUnit(o->unit), *pair,
                          o->input, o->jobs);
          }};
}

}  // namespace niwelak::tool
