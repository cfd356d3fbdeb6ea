#pragma once
// Any file the tool reads, as a list of road profiles: every block of a
// results file (the program's own or one `generate` wrote in its layout),
// every track of every realization of the tool's CSV or NumPy array file,
// or every long section of an OpenCRG file (text or binary).  The kind is
// told by the file's first bytes, whatever its name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/formats/provenance.h"
#include "library/formats/results_reader.h"

namespace niwelak::internal {

struct RoadProfile {
  std::string name;          // how a report names it: "block 2", "realization 3, track2_m"
  int block = 0;             // 1-based block of a results file; 0 for the other kinds
  int track = 0;             // 1-based height column, track or long section; 0 for a block
  int realization = 0;       // from a CSV's realization column or an array's first axis; 0 when none
  double x0 = 0.0;           // abscissa of the first height [m]
  double step = 0.0;         // [m]
  // The road itself, which every analysis reads; a lead-in in front of it
  // is kept apart, in `leadIn`.
  std::vector<double> heights;  // [m]
  std::vector<double> leadIn;   // heights at x0 - leadIn.size() step .. x0 - step [m]; empty when none
  // Whether the height after the last is the first again: always for a
  // block (the program's spline closes the profile on its first node);
  // for the other kinds what the file says, nothing when it says nothing.
  std::optional<bool> periodic;
  // The road spectrum the profile was drawn from, when the file records it
  // (generate's npy does); `check` compares the profile with it.
  struct Spectrum {
    double we = 0.0, gwm0 = 0.0, waveLow = 0.0, waveHigh = 0.0, sla = 0.0;
  };
  std::optional<Spectrum> spectrum;
  // Where it came from, in words (road_origin.h).
  std::string origin;
};

struct RoadInput {
  enum class Kind { Results, Csv, Crg, Npy };
  Kind kind = Kind::Results;
  ResultsFile results;                // the blocks, when the file is a results file
  std::vector<RoadProfile> profiles;  // those with a usable profile, in file order
  std::vector<std::string> unusable;  // the others, each with the reason
  // What the file says of itself: a CSV's "# key: value" lines, the records
  // of an OpenCRG comment block, an npy header's comment, a wyn file's
  // sidecar (wyn_sidecar_reader.h); empty when it says nothing.
  generate::Provenance provenance;
  // Told to the user, not fatal: a sidecar that was ignored, and why.
  std::vector<std::string> notes;
  bool sidecarIgnored = false;  // a sidecar was there but does not describe the file
  // The lateral distance between neighbouring tracks [m] that the format
  // itself gives: the long sections' increment of an OpenCRG file, the
  // track_spacing_m of an npy file's header.
  std::optional<double> trackSpacing;
  // The file could not be read or is neither kind: "PATH: why" or
  // "PATH:LINE: why".
  std::optional<std::string> error;

  // The kind in words, for messages: "the tool's CSV", "an OpenCRG file" ...
  static std::string kindName(Kind kind);
  std::string kindName() const { return kindName(kind); }

  // The block a profile came from, or null for the other kinds.
  const ResultsBlock* blockOf(const RoadProfile& p) const {
    return p.block > 0 ? &results.blocks[static_cast<std::size_t>(p.block - 1)] : nullptr;
  }
};

// `name` labels messages (the path as the user typed it).  From a text
// alone no sidecar is read.
RoadInput readRoadInputText(std::string_view text, const std::string& name);
// The file at `path`, and the sidecar beside it when it is a results file.
RoadInput readRoadInput(const std::string& path);

}  // namespace niwelak::internal
