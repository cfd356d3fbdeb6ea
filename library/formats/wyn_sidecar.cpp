/*
 * Fingerprints a written wyn file and gathers the facts for its sidecar. fingerprintWritten reads
 * the bytes back through the stream's descriptor and feeds them to ContentFingerprint in pieces;
 * wynSidecarFacts adds the resulting size and hash to the plan's provenance. The output must be
 * complete before the fingerprint is taken, since later writes would not be in it.
 */
#include "library/formats/wyn_sidecar.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/formats/generation_provenance.h"

namespace niwelak::generate {

std::string wynSidecarPath(const std::string& wynPath) { return wynPath + ".json"; }

void ContentFingerprint::add(std::string_view bytes) {
  std::uint64_t h = hash_;
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 up from sign-extending where char is signed, which would
    // change the upper bits of the hash.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  hash_ = h;
  bytes_ += bytes.size();
}

std::string ContentFingerprint::hex() const {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
  return text;
}

std::optional<ContentFingerprint> fingerprintWritten(std::FILE* stream, std::string& why) {
  if (std::fflush(stream) != 0) {
    why = std::string("cannot write the output: ") + std::strerror(errno);
    return std::nullopt;
  }
  const int fd = fileno(stream);
  ContentFingerprint fingerprint;
  std::vector<char> buffer(std::size_t{1} << 20);
  for (off_t at = 0;;) {
    // pread takes its own offset and leaves the descriptor's position alone; a short read just
    // moves the offset by what came.
    const ssize_t n = pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot read the output back for its fingerprint: ") + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) return fingerprint;
    fingerprint.add(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    at += n;
  }
}

Provenance wynSidecarFacts(const GenerationPlan& plan, const ContentFingerprint& file) {
  Provenance facts = generationProvenance(plan);
  addText(facts, "format", "wyn");
  addCount(facts, "blocks", plan.options.realizations * static_cast<std::uint64_t>(plan.options.tracks));
  addText(facts, "block_order", WYN_BLOCK_ORDER);
  addCount(facts, "file_bytes", file.bytes());
  addText(facts, "file_fnv1a64", file.hex());
  return facts;
}

}  // namespace niwelak::generate
