#pragma once
// The sidecar of a wyn file: the results-file layout has no room for where
// its roads came from, so `generate --format wyn -o FILE` writes the
// provenance (generation_provenance.h) beside it, in FILE.json
// (provenance_json.h), with what makes the pair checkable:
//   format: wyn
//   blocks: realizations x tracks, in the order block_order states
//   file_bytes, file_fnv1a64: the size of FILE and the FNV-1a hash of its
//     bytes, so that a sidecar left beside another file (a copy, a later
//     run) is recognised as not its own.
// It is written only beside a regular file given with -o, never for
// standard output, a FIFO or a device, where there is no beside.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "library/generate/generation_plan.h"
#include "library/formats/provenance.h"

namespace niwelak::generate {

std::string wynSidecarPath(const std::string& wynPath);

// FNV-1a, 64 bits (offset basis 14695981039346656037, prime
// 1099511628211), byte by byte, shown as 16 lower-case hex digits.
class ContentFingerprint {
 public:
  void add(std::string_view bytes);
  std::uint64_t bytes() const { return bytes_; }
  std::string hex() const;

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
  std::uint64_t bytes_ = 0;
};

// The fingerprint of what has been written to `stream` (flushed first), a
// file open for reading as well, as the temporary files of output_file.h
// are; nothing, with `why`, when it cannot be read back.
std::optional<ContentFingerprint> fingerprintWritten(std::FILE* stream, std::string& why);

// The facts of the sidecar of the plan's wyn file.
Provenance wynSidecarFacts(const GenerationPlan& plan, const ContentFingerprint& file);

inline constexpr const char* WYN_BLOCK_ORDER = "realization by realization, track by track: block (r - 1) tracks + t";

}  // namespace niwelak::generate
