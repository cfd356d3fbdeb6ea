#include "tool/inputs/road_input.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <filesystem>

#include "tool/analysis/block_profile.h"
#include "tool/inputs/road_csv.h"
#include "tool/inputs/road_origin.h"
#include "tool/inputs/wyn_sidecar_reader.h"

namespace niwelak::tool {

RoadInput readRoadInputText(std::string_view text, const std::string& name) {
  RoadInput in;
  if (looksLikeRoadCsv(text)) {
    in.kind = RoadInput::Kind::Csv;
    CsvRoads csv = readRoadCsv(text);
    if (csv.error) {
      in.error = name + ":" + *csv.error;
      return in;
    }
    in.provenance = std::move(csv.provenance);
    const bool numbered = !csv.tracks.empty() && csv.tracks.front().realization > 0;
    for (CsvTrack& t : csv.tracks) {
      RoadProfile p;
      p.name = numbered ? "realization " + std::to_string(t.realization) + ", " + t.column : t.column;
      p.track = t.track;
      p.realization = t.realization;
      p.x0 = t.x0;
      p.step = t.step;
      p.heights = std::move(t.heights);
      p.leadIn = std::move(t.leadIn);
      p.periodic = csv.periodic;
      p.origin = csvTrackOrigin(in.provenance, p.realization, p.track);
      in.profiles.push_back(std::move(p));
    }
    return in;
  }

  in.kind = RoadInput::Kind::Results;
  in.results = readResultsFile(text);
  if (in.results.error) {
    const int line = in.results.error->line;
    in.error = name + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + in.results.error->message;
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
    p.origin = blockOrigin(b, p.block, std::nullopt, false);
    in.profiles.push_back(std::move(p));
  }
  return in;
}

RoadInput readRoadInput(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    RoadInput in;
    in.error = path + ": is a directory, not a file of road heights";
    return in;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    RoadInput in;
    in.error = path + ": cannot open it: " + std::strerror(errno);
    return in;
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) {
    RoadInput in;
    in.error = path + ": cannot read it";
    return in;
  }
  const std::string text = content.str();
  RoadInput in = readRoadInputText(text, path);
  if (in.error || in.kind != RoadInput::Kind::Results) return in;
  SidecarReading sidecar = readWynSidecar(path, text, in.results);
  if (!sidecar.note.empty()) in.notes.push_back(sidecar.note);
  in.sidecarIgnored = !sidecar.note.empty();
  if (sidecar.facts) in.provenance = *sidecar.facts;
  for (RoadProfile& p : in.profiles) {
    p.origin = blockOrigin(in.results.blocks[static_cast<std::size_t>(p.block - 1)], p.block, sidecar.facts,
                           !sidecar.note.empty());
  }
  return in;
}

}  // namespace niwelak::tool
