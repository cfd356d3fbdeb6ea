#pragma once
// Provenance (provenance.h) as a JSON object, for formats that have no
// room for it (the sidecar of a wyn file): one member per fact, in order,
// numbers as JSON numbers, lists of numbers as arrays, flags as true and
// false, text as strings.  A seed is text: 64-bit integers are beyond what
// many JSON readers hold exactly.
//
// The reader takes what the writer writes and nothing else: one object of
// such members with distinct keys, in UTF-8, and white space; anything
// more (null, nested objects, a second value, a trailing comma ...) is
// refused with the reason, so that a damaged sidecar is never half read.
#include <optional>
#include <string>
#include <string_view>

#include "library/formats/provenance.h"

namespace niwelak::generate {

std::string provenanceJson(const Provenance& facts);
// The same object on one line, without a line end, for a header that has
// room for one line only (an npy file's).
std::string provenanceJsonLine(const Provenance& facts);

// The facts, or nothing with `why` set ("line 3: expected ...").
std::optional<Provenance> readProvenanceJson(std::string_view text, std::string& why);

}  // namespace niwelak::generate
