#include "library/formats/road_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <unistd.h>

#include <fmt/format.h>

#include "niwelak/error.h"
#include "niwelak/profile_repair.h"

#include "library/analysis/block_profile.h"
#include "library/analysis/height_range.h"
#include "library/formats/shown_text.h"
#include "library/formats/input_bytes.h"
#include "library/formats/road_crg.h"
#include "library/formats/road_csv.h"
#include "library/formats/road_erd.h"
#include "library/formats/road_npy.h"
#include "library/formats/road_origin.h"
#include "library/formats/recorded_spectrum.h"
#include "library/formats/repaired_input.h"
#include "library/formats/road_text.h"
#include "library/formats/wyn_sidecar_reader.h"

namespace niwelak::internal {

namespace {

// Profiles side by side over the same abscissae go to the repair
// together, so that a gap in one track cuts every track at the same place:
// those from `first` on, once a profile of another realization comes.
void addInGroups(RoadProfile p, std::size_t& first, std::span<const double> x, const ReadOptions& options,
                 RoadInput& in) {
  if (in.profiles.size() > first && in.profiles[first].realization != p.realization) {
    repairProfilesFrom(first, x, options, in);
    first = in.profiles.size();
  }
  in.profiles.push_back(std::move(p));
}

void readNpy(std::string_view bytes, const std::string& name, const ReadOptions& options, RoadInput& in) {
  in.kind = RoadInput::Kind::Npy;
  NpyRoads npy = readRoadNpy(bytes, options.step);
  if (npy.error) {
    in.error = name + ": " + *npy.error;
    return;
  }
  in.trackSpacing = npy.trackSpacing;
  in.readAs = npy.stepRecorded ? "a NumPy array file" : "a NumPy array file, at the step given";
  in.provenance = std::move(npy.provenance);
  if (!npy.provenanceNote.empty()) in.notes.push_back(npy.provenanceNote);
  in.profiles.reserve(npy.tracks.size());
  std::size_t first = 0;
  for (NpyTrack& t : npy.tracks) {
    RoadProfile p;
    p.name = (t.realization > 0 ? "realization " + std::to_string(t.realization) + ", " : std::string()) + "track " +
             std::to_string(t.track);
    p.track = t.track;
    p.realization = t.realization;
    p.x0 = npy.x0;
    p.step = npy.step;
    p.heights = std::move(t.heights);
    p.leadIn = std::move(t.leadIn);
    p.periodic = npy.periodic;
    p.origin = fileTrackOrigin(in.provenance, p.realization, p.track);
    // The header's own record first, as check has always read it; the
    // provenance after it gives the same facts.
    if (npy.spectrum) {
      p.spectrum = DrawnSpectrum{npy.spectrum->we, npy.spectrum->gwm0, npy.spectrum->waveLow,
                                         npy.spectrum->waveHigh, npy.spectrum->sla};
      p.spectrum->weAbove = npy.spectrum->weAbove;
    } else {
      p.spectrum = recordedSpectrum(in.provenance, p.step);
    }
    addInGroups(std::move(p), first, {}, options, in);
  }
  repairProfilesFrom(first, {}, options, in);
}

// The k-th long section or channel of a file whose tracks share one grid,
// with what the file records of the road.
RoadProfile gridProfile(const std::string& name, std::size_t k, double x0, double step, std::vector<double> heights,
                        std::vector<double> leadIn, std::optional<bool> periodic,
                        const generate::Provenance& provenance) {
  RoadProfile p;
  p.name = generate::shownText(name);
  p.track = static_cast<int>(k + 1);
  p.x0 = x0;
  p.step = step;
  p.heights = std::move(heights);
  p.leadIn = std::move(leadIn);
  p.periodic = periodic;
  p.spectrum = recordedSpectrum(provenance, p.step);
  p.origin = fileTrackOrigin(provenance, 0, p.track);
  return p;
}

void readCrg(std::string_view bytes, const std::string& name, const ReadOptions& options, RoadInput& in) {
  in.kind = RoadInput::Kind::Crg;
  CrgRoads crg = readRoadCrg(bytes);
  if (crg.error) {
    in.error = name + ": " + *crg.error;
    return;
  }
  if (std::isfinite(crg.vIncrement) && crg.vIncrement >= 0.0) in.trackSpacing = crg.vIncrement;
  in.readAs = "an OpenCRG file";
  in.provenance = std::move(crg.provenance);
  in.profiles.reserve(crg.sections.size());
  for (std::size_t k = 0; k < crg.sections.size(); ++k) {
    CrgLongSection& s = crg.sections[k];
    // Missing values mark where there is no road surface: a long section of
    // nothing else (as beside the one track of a road, which the format
    // needs two of) is no profile, and no fault of the file.
    const auto missing = [](const std::vector<double>& z) {
      return std::all_of(z.begin(), z.end(), [](double v) { return std::isnan(v); });
    };
    if (!s.heights.empty() && missing(s.heights) && missing(s.leadIn)) {
      in.notes.push_back(generate::shownText(s.name) + ": every one of its " +
                         std::to_string(s.heights.size() + s.leadIn.size()) +
                         " heights is missing: no road surface there, so no profile");
      continue;
    }
    RoadProfile p = gridProfile(s.name, k, crg.x0, crg.step, std::move(s.heights), std::move(s.leadIn), crg.periodic,
                                in.provenance);
    p.heightRounding = std::max(crgHeightRounding(crg.format, p.heights), crgHeightRounding(crg.format, p.leadIn));
    in.profiles.push_back(std::move(p));
  }
  repairProfilesFrom(0, {}, options, in);
}

// `binary`: the bytes of the data file beside a header whose data are
// binary, or nothing (from a text alone).
void readErd(std::string_view text, std::optional<std::string_view> binary, const std::string& name,
             const ReadOptions& options, RoadInput& in) {
  in.kind = RoadInput::Kind::Erd;
  ErdRoads erd = readRoadErd(text, binary);
  if (erd.error) {
    in.error = name + *erd.error;
    return;
  }
  in.provenance = std::move(erd.provenance);
  in.readAs = "an ERD file";
  in.profiles.reserve(erd.channels.size());
  for (std::size_t k = 0; k < erd.channels.size(); ++k) {
    ErdChannel& c = erd.channels[k];
    in.profiles.push_back(gridProfile(c.name, k, erd.x0, erd.step, std::move(c.heights), std::move(c.leadIn),
                                      erd.periodic, in.provenance));
  }
  repairProfilesFrom(0, {}, options, in);
}

// Whether the first line that is not blank holds numbers alone, separated
// by blanks, as a results file's first line does.
bool beginsWithNumbers(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string_view::npos) return false;
  const std::size_t end = std::min(text.find('\n', at), text.size());
  for (const char c : text.substr(at, end - at)) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '\t' || c == '\r' || c == '.' ||
          c == '-' || c == '+' || c == 'E' || c == 'e')) {
      return false;
    }
  }
  return true;
}

// Every height column of a delimited text, made even by the repair of
// uneven or gappy profiles; false, with the reason, when it cannot be.
// `why` is "line N: why", or "why" of the whole file.
bool readText(std::string_view text, const ReadOptions& options, RoadInput& in, std::string& why) {
  TextRoads t = readRoadText(text, options);
  if (t.error) {
    why = *t.error;
    return false;
  }
  in.kind = RoadInput::Kind::Text;
  in.readAs = std::move(t.readAs);
  // The columns lie side by side over the same abscissae: they go to the
  // repair together, so that a gap in one cuts every one at the same place.
  const std::size_t n = t.tracks.empty() ? 0 : t.tracks.front().size();
  const double x0 = t.x.empty() ? 0.0 : t.x.front();
  const double step = t.x.empty() ? *options.step
                      : n > 1     ? (t.x.back() - t.x.front()) / static_cast<double>(n - 1)
                                  : 0.0;
  const std::size_t first = in.profiles.size();
  for (std::size_t h = 0; h < t.tracks.size() && h < t.names.size(); ++h) {
    RoadProfile p;
    p.name = generate::shownText(t.names[h]);
    p.track = static_cast<int>(h + 1);
    p.x0 = x0;
    p.step = step;
    p.heights = std::move(t.tracks[h]);
    p.origin = "not recorded in the file";
    in.profiles.push_back(std::move(p));
  }
  repairProfilesFrom(first, t.x, options, in);
  // Every abscissa of every section's grid must be a distance.
  for (std::size_t k = first; k < in.profiles.size(); ++k) {
    const RoadProfile& p = in.profiles[k];
    const std::size_t points = p.heights.size();
    const double last = p.x0 + static_cast<double>(points > 0 ? points - 1 : 0) * p.step;
    if (!(std::isfinite(p.step) && p.step > 0.0 && std::isfinite(p.x0) && std::isfinite(last))) {
      why = "a step of " + fmt::format("{}", p.step) + " m over " + std::to_string(points) +
            " points puts the road's end beyond any distance";
      in.profiles.resize(first);
      return false;
    }
  }
  return true;
}

// The step a file records must be the one given, if any: heights read at
// another step would be another road.
std::optional<std::string> stepAgrees(const RoadInput& in, const ReadOptions& options) {
  if (!options.step || in.kind == RoadInput::Kind::Text || in.kind == RoadInput::Kind::Npy) return std::nullopt;
  for (const RoadProfile& p : in.profiles) {
    if (std::abs(p.step - *options.step) > 1e-9 * p.step) {
      return "the file records a step of " + fmt::format("{}", p.step) + " m (" + p.name + "), not the " +
             fmt::format("{}", *options.step) + " m given: give none, or the same";
    }
  }
  return std::nullopt;
}

// The tracks' places across the road, as given: one per track, and the
// spacing they make when even; refused where the file records another.
std::optional<std::string> placeTracks(RoadInput& in, const ReadOptions& options) {
  const std::vector<double>& at = options.trackPositions;
  if (at.empty()) return std::nullopt;
  if (in.kind == RoadInput::Kind::Results) {
    return "track positions apply to files of heights alone; a results file gives its tracks' spacing DEY";
  }
  int tracks = 0;
  for (const RoadProfile& p : in.profiles) tracks = std::max(tracks, p.track);
  if (static_cast<std::size_t>(tracks) != at.size() && !in.profiles.empty()) {
    return std::to_string(at.size()) + " track positions were given for " + std::to_string(tracks) + " track" +
           (tracks == 1 ? "" : "s");
  }
  for (std::size_t k = 0; k < at.size(); ++k) {
    if (!std::isfinite(at[k])) return "a track position is not a number";
  }
  std::optional<double> even;
  if (at.size() >= 2) {
    const double d = at[1] - at[0];
    bool same = d > 0.0;
    for (std::size_t k = 2; k < at.size() && same; ++k) same = std::abs(at[k] - at[k - 1] - d) <= 1e-9 * d;
    if (same) even = d;
  }
  if (in.trackSpacing && at.size() >= 2 && (!even || std::abs(*even - *in.trackSpacing) > 1e-9 * *in.trackSpacing)) {
    return "the file records its tracks " + fmt::format("{}", *in.trackSpacing) +
           " m apart, which the track positions given are not";
  }
  if (even) in.trackSpacing = even;
  for (RoadProfile& p : in.profiles) p.lateral = at[static_cast<std::size_t>(p.track - 1)];
  return std::nullopt;
}

// Options of a delimited text given for a file of another kind.
std::optional<std::string> textOptionsUnused(const RoadInput& in, const ReadOptions& o) {
  if (in.kind == RoadInput::Kind::Text) return std::nullopt;
  if (o.xColumn || !o.heightColumns.empty() || o.xUnit || o.zUnit || o.separator || o.decimalComma) {
    return "columns, units, a separator and a decimal comma are chosen for a delimited text, and this is " +
           RoadInput::kindName(in.kind);
  }
  return std::nullopt;
}

RoadInput readAnyText(std::string_view text, const std::string& name, const ReadOptions& options);

}  // namespace

std::string RoadInput::kindName(Kind kind) {
  switch (kind) {
    case Kind::Results:
      return "a results file";
    case Kind::Csv:
      return "the tool's CSV";
    case Kind::Crg:
      return "an OpenCRG file";
    case Kind::Npy:
      return "a NumPy array file";
    case Kind::Erd:
      return "an ERD file";
    case Kind::Text:
      return "a delimited text";
  }
  return "a file";
}

namespace {

// What the options ask of a file read, checked against what it holds.
RoadInput withOptionsChecked(RoadInput in, const std::string& name, const ReadOptions& options) {
  if (in.error) return in;
  std::optional<std::string> why = textOptionsUnused(in, options);
  if (!why) why = stepAgrees(in, options);
  if (!why) why = placeTracks(in, options);
  if (why) {
    RoadInput refused;
    refused.kind = in.kind;
    refused.error = name + ": " + *why;
    return refused;
  }
  if (std::optional<std::string> note = composedRoadNote(in.provenance)) in.notes.push_back(name + ": " + *note);
  return in;
}

}  // namespace

RoadInput readRoadInputText(std::string_view text, const std::string& name, const ReadOptions& options) {
  return withOptionsChecked(readAnyText(text, name, options), name, options);
}

namespace {

RoadInput readAnyText(std::string_view text, const std::string& name, const ReadOptions& options) {
  RoadInput in;
  if (looksLikeNpy(text)) {
    readNpy(text, name, options, in);
    return in;
  }
  if (looksLikeCrg(text)) {
    readCrg(text, name, options, in);
    return in;
  }
  if (looksLikeErd(text)) {
    readErd(text, std::nullopt, name, options, in);
    return in;
  }
  if (looksLikeRoadCsv(text)) {
    in.kind = RoadInput::Kind::Csv;
    CsvRoads csv = readRoadCsv(text);
    if (csv.error) {
      in.error = name + ":" + *csv.error;
      return in;
    }
    in.provenance = std::move(csv.provenance);
    in.readAs = "the tool's CSV";
    const bool numbered = !csv.tracks.empty() && csv.tracks.front().realization > 0;
    // The tracks of a realization stand together, over its x.
    in.profiles.reserve(csv.tracks.size());
    std::size_t first = 0;
    std::vector<double> x;
    for (CsvTrack& t : csv.tracks) {
      if (in.profiles.size() > first && in.profiles[first].realization != t.realization) {
        repairProfilesFrom(first, x, options, in);
        first = in.profiles.size();
      }
      RoadProfile p;
      // A name made of the file's bytes stands in every report on it.
      const std::string column = generate::shownText(t.column);
      p.name = numbered ? "realization " + std::to_string(t.realization) + ", " + column : column;
      p.track = t.track;
      p.realization = t.realization;
      p.x0 = t.x0;
      p.step = t.step;
      p.heights = std::move(t.heights);
      p.leadIn = std::move(t.leadIn);
      p.periodic = csv.periodic;
      p.spectrum = recordedSpectrum(in.provenance, p.step);
      p.origin = fileTrackOrigin(in.provenance, p.realization, p.track);
      if (in.profiles.size() == first) x = std::move(t.x);
      in.profiles.push_back(std::move(p));
    }
    repairProfilesFrom(first, x, options, in);
    return in;
  }

  // A results file begins with a line of numbers alone (X1, NSPL and H);
  // a text that does not is offered to the text reader first, sparing the
  // results reader a pass over a large table.
  std::optional<std::string> whyNotText;
  if (!beginsWithNumbers(text)) {
    RoadInput asText;
    std::string why;
    if (readText(text, options, asText, why)) return asText;
    whyNotText = std::move(why);
  }
  in.kind = RoadInput::Kind::Results;
  in.readAs = "a results file";
  in.results = readResultsFile(text);
  if (in.results.error) {
    const int line = in.results.error->line;
    const std::string asResults =
        name + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + in.results.error->message;
    if (!whyNotText) {
      RoadInput asText;
      std::string why;
      if (readText(text, options, asText, why)) return asText;
      whyNotText = std::move(why);
    }
    // One short line, as every message is: each reader tried, and why it
    // refused (the signed formats were ruled out by the first bytes).
    in.error = name + ": no reader takes it (results file: " + asResults + "; delimited text: " + *whyNotText + ")";
    return in;
  }
  for (std::size_t i = 0; i < in.results.blocks.size(); ++i) {
    const ResultsBlock& b = in.results.blocks[i];
    const std::string label = "block " + std::to_string(i + 1);
    std::string why;
    auto heights = knownHeights(b, &why);
    if (!heights) {
      in.unusable.push_back(label + ": " + why);
      continue;
    }
    if (!b.H.known() || !(b.H.value > 0.0)) {
      in.unusable.push_back(label + ": the step H on line " + std::to_string(b.H.line) + " is not a positive number");
      continue;
    }
    RoadProfile p;
    p.name = label;
    p.block = static_cast<int>(i + 1);
    p.x0 = b.X1.known() ? b.X1.value : 0.0;
    p.step = b.H.value;
    p.heights = std::move(*heights);
    p.periodic = true;
    p.origin = internal::blockOrigin(b, p.block, std::nullopt, false);
    in.profiles.push_back(std::move(p));
    repairProfilesFrom(in.profiles.size() - 1, {}, options, in);
  }
  return in;
}

}  // namespace

RoadInput readRoadInput(const std::string& path, const ReadOptions& options) {
  const InputBytes input(path);
  if (!input.error().empty()) {
    RoadInput in;
    in.error = input.error();
    return in;
  }
  const std::string_view text = input.bytes();
  // A name with control characters stands in messages as the file's own
  // bytes do.
  if (looksLikeErd(text) && erdDataAreBinary(text)) {
    // The data lie beside the header, in a file of the same name ending
    // in .bin.
    RoadInput in;
    const std::vector<std::string> candidates = erdBinaryPaths(path);
    for (const std::string& data : candidates) {
      if (::access(data.c_str(), F_OK) != 0) continue;
      const InputBytes bytes(data);
      if (!bytes.error().empty()) {
        in.kind = RoadInput::Kind::Erd;
        in.error = bytes.error();
        return in;
      }
      readErd(text, bytes.bytes(), generate::shownText(path), options, in);
      if (in.error && in.error->starts_with(generate::shownText(path) + ": its binary")) {
        in.error = generate::shownText(data) + in.error->substr(generate::shownText(path).size());
      }
      return withOptionsChecked(std::move(in), generate::shownText(path), options);
    }
    in.kind = RoadInput::Kind::Erd;
    in.error = generate::shownText(path) + ": its data are binary, in a file beside it that is not there (" +
               generate::shownText(candidates.front()) +
               (candidates.size() > 1 ? " or " + generate::shownText(candidates.back()) : std::string()) + ")";
    return in;
  }
  RoadInput in = readRoadInputText(text, generate::shownText(path), options);
  if (in.error || in.kind != RoadInput::Kind::Results) return in;
  SidecarReading sidecar = readWynSidecar(path, text, in.results);
  if (!sidecar.note.empty()) in.notes.push_back(sidecar.note);
  in.sidecarIgnored = !sidecar.note.empty();
  if (sidecar.facts) in.provenance = *sidecar.facts;
  for (RoadProfile& p : in.profiles) {
    // What the repair said stays after what the sidecar says.
    const std::size_t said = p.origin.find("repaired: ");
    const std::string repaired = said == std::string::npos ? std::string() : "; " + p.origin.substr(said);
    p.origin = internal::blockOrigin(in.results.blocks[static_cast<std::size_t>(p.block - 1)], p.block, sidecar.facts,
                           !sidecar.note.empty()) + repaired;
    // generate's sidecar records the spectrum its blocks were drawn from.
    if (sidecar.facts) p.spectrum = recordedSpectrum(*sidecar.facts, p.step);
  }
  return in;
}

}  // namespace niwelak::internal
