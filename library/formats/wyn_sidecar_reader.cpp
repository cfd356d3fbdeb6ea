/*
 * Decides whether the JSON beside a wyn file may be used. readWynSidecar goes from tests of the
 * path to reading and parsing, then hands the facts to mismatch, which compares them with the
 * parsed blocks and the raw bytes. A refusal leaves the facts empty and puts its reason in the
 * note, while an absent sidecar leaves both empty. generatedBlock then places a block among
 * realizations and tracks from the facts alone.
 */
#include "library/formats/wyn_sidecar_reader.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "library/formats/provenance_json.h"
#include "library/formats/wyn_sidecar.h"

namespace niwelak::internal {
namespace {

using generate::countFact;
using generate::numberFact;

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why the facts do not describe the file, or empty.
std::string mismatch(const generate::Provenance& facts, std::string_view bytes, const ResultsFile& file) {
  const auto format = generate::textFact(facts, "format");
  if (!format || *format != "wyn") return "it is not the sidecar of a wyn file (its format is not wyn)";
  const auto blocks = countFact(facts, "blocks");
  const auto points = countFact(facts, "points");
  const auto step = numberFact(facts, "step_m");
  const auto tracks = countFact(facts, "tracks");
  const auto realizations = countFact(facts, "realizations");
  const auto size = countFact(facts, "file_bytes");
  const auto fingerprint = generate::textFact(facts, "file_fnv1a64");
  const auto positions = generate::numbersFact(facts, "track_positions_m");
  const auto seed = countFact(facts, "seed");
  for (const auto& [present, key] :
       {std::pair{blocks.has_value(), "blocks"}, {points.has_value(), "points"}, {step.has_value(), "step_m"},
        {tracks.has_value(), "tracks"}, {realizations.has_value(), "realizations"}, {size.has_value(), "file_bytes"},
        {fingerprint.has_value(), "file_fnv1a64"}, {positions.has_value(), "track_positions_m"},
        {seed.has_value(), "seed"}}) {
    if (!present) return std::string("it does not give ") + key + " as a number";
  }
  // Zero tracks needs its own test: with 0 blocks and no positions, the other two comparisons
  // would hold.
  if (*tracks == 0 || *blocks != *tracks * *realizations || positions->size() != *tracks) {
    return "its blocks, tracks, realizations and track positions do not agree with each other";
  }
  if (*blocks != file.blocks.size()) {
    return "it describes " + plural(*blocks, "block", "blocks") + ", the file holds " +
           plural(file.blocks.size(), "block", "blocks");
  }
  for (std::size_t i = 0; i < file.blocks.size(); ++i) {
    const ResultsBlock& b = file.blocks[i];
    const std::string block = "block " + std::to_string(i + 1);
    if (b.NSPL.known() && static_cast<std::uint64_t>(b.NSPL.value) != *points) {
      return "it gives " + plural(*points, "point", "points") + " a track, " + block + " holds " +
             std::to_string(b.NSPL.asInteger());
    }
    // The writer rounds the step to single precision before printing it, so equality is not asked
    // for: the two may differ by halfUnit plus a millionth of the sidecar's step, which adds 1e-7
    // for a step of 0.1.
    if (b.H.known() && std::fabs(b.H.value - *step) > b.H.halfUnit + 1e-6 * std::fabs(*step)) {
      return "it gives a step of " + generate::shortestFigure(*step) + " m, " + block + " one of " +
             generate::shortestFigure(b.H.value) + " m";
    }
  }
  // Hashing comes last, so that a difference in blocks, points or step is reported as such, and
  // the whole content is read only once those agree.
  generate::ContentFingerprint actual;
  actual.add(bytes);
  if (*size != actual.bytes() || *fingerprint != actual.hex()) {
    return "it was written for a file of other content (its size and fingerprint are not this file's): the file "
           "was changed or replaced after the sidecar was written";
  }
  return {};
}

}  // namespace

SidecarReading readWynSidecar(const std::string& wynPath, std::string_view wynBytes, const ResultsFile& file) {
  SidecarReading reading;
  const std::string path = generate::wynSidecarPath(wynPath);
  const auto ignored = [&](const std::string& why) {
    reading.note = path + ": " + why + "; the sidecar is ignored";
    return reading;
  };
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // Tested before ec, because a missing file can set ec as well; having no sidecar is ordinary and
  // earns no note.
  if (status.type() == std::filesystem::file_type::not_found) return reading;
  if (ec) return ignored("cannot look at it: " + ec.message());
  // Settled before the file is opened, since opening a FIFO could wait for a writer.
  if (status.type() != std::filesystem::file_type::regular) return ignored("it is not a regular file");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return ignored("cannot look at it: " + ec.message());
  // The content is held in memory whole further down, so its size is bounded first.
  if (size > MAX_SIDECAR_BYTES) return ignored("it is larger than any sidecar the tool writes");
  std::ifstream in(path, std::ios::binary);
  if (!in) return ignored(std::string("cannot open it: ") + std::strerror(errno));
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return ignored("cannot read it");
  std::string why;
  std::optional<generate::Provenance> facts = generate::readProvenanceJson(content.str(), why);
  if (!facts) return ignored("it is not the JSON object of a sidecar: " + why);
  // The facts reach the caller only past this point; until then they stay in a local, and a
  // refusal returns a reading without them.
  if (std::string wrong = mismatch(*facts, wynBytes, file); !wrong.empty()) {
    return ignored("it does not describe " + wynPath + ": " + wrong);
  }
  reading.facts = std::move(facts);
  return reading;
}

std::optional<GeneratedBlock> generatedBlock(const generate::Provenance& sidecar, int block) {
  const auto tracks = countFact(sidecar, "tracks");
  if (!tracks || *tracks == 0 || block < 1) return std::nullopt;
  const auto index = static_cast<std::uint64_t>(block - 1);
  GeneratedBlock g;
  // Tracks vary fastest within a realization: with 2 tracks, block 5 has index 4 and is
  // realization 3, track 1.
  g.realization = index / *tracks + 1;
  g.track = static_cast<int>(index % *tracks + 1);
  // The position stays empty unless there is one for each track, which also keeps the index below
  // within the list.
  if (const auto positions = generate::numbersFact(sidecar, "track_positions_m");
      positions && positions->size() == *tracks) {
    g.position = (*positions)[static_cast<std::size_t>(g.track - 1)];
  }
  return g;
}

}  // namespace niwelak::internal
