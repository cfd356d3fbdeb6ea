#pragma once
// Provenance between the public types and the tool's own, which are the
// same facts.
#include "niwelak/provenance.h"
#include "library/generate/invocation.h"
#include "library/formats/provenance.h"

namespace niwelak::library {

inline Fact toPublic(const generate::Fact& f) {
  return Fact{f.key, f.value, static_cast<Fact::Kind>(static_cast<int>(f.kind))};
}
inline generate::Fact toInternal(const Fact& f) {
  return generate::Fact{f.key, f.value, static_cast<generate::Fact::Kind>(static_cast<int>(f.kind))};
}

inline Provenance toPublic(const generate::Provenance& facts) {
  Provenance out;
  for (const generate::Fact& f : facts) out.push_back(toPublic(f));
  return out;
}
inline generate::Provenance toInternal(const Provenance& facts) {
  generate::Provenance out;
  for (const Fact& f : facts) out.push_back(toInternal(f));
  return out;
}

inline generate::Invocation toInternal(const Invocation& i) { return generate::Invocation{i.version, i.words}; }
inline Invocation toPublic(const generate::Invocation& i) { return Invocation{i.version, i.words}; }

}  // namespace niwelak::library
