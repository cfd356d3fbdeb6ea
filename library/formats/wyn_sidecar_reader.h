#pragma once
// The sidecar of a wyn file (wyn_sidecar.h), read back beside it and
// trusted only when it describes this very file: as many blocks as the
// file holds, each of the points and step it gives, and the file's size
// and fingerprint.  Any other sidecar is reported and ignored; nothing in
// it is ever used to choose a path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/formats/provenance.h"
#include "library/formats/results_reader.h"

namespace niwelak::internal {

struct SidecarReading {
  std::optional<generate::Provenance> facts;  // a sidecar that is this file's
  std::string note;  // why a sidecar that is there was ignored; empty when it is used or absent
};

// A sidecar larger than this is not one the tool wrote.
inline constexpr std::uintmax_t MAX_SIDECAR_BYTES = std::uintmax_t{16} << 20;

// `wynPath` as the user gave it; `wynBytes` the file's content, as read.
SidecarReading readWynSidecar(const std::string& wynPath, std::string_view wynBytes, const ResultsFile& file);

// Which realization and track block `block` (1-based) of a generated wyn
// file holds, by the sidecar's tracks (block_order).
struct GeneratedBlock {
  std::uint64_t realization = 0;  // 1-based
  int track = 0;                  // 1-based
  std::optional<double> position; // v of the track [m]
};
std::optional<GeneratedBlock> generatedBlock(const generate::Provenance& sidecar, int block);

}  // namespace niwelak::internal
