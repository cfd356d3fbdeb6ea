#pragma once
// Provenance (provenance.h) in the text formats.
//
// CSV: one comment line per fact, "# key: value", right after the header
// row.  There, numpy's loadtxt(path, delimiter=",", comments="#",
// skiprows=1) and genfromtxt(path, delimiter=",", names=True,
// comments="#") skip them as well as pandas' read_csv(path, comment="#");
// before the header, numpy's two readers would take the first comment for
// the header (genfromtxt) or count it as the row to skip (loadtxt).
//
// OpenCRG: one record of the $CT block per fact, "key: value"; a value too
// long for a header record goes on in records that begin "  + ".  No
// record begins with "$", which would end the block for a reader.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/formats/provenance.h"

namespace niwelak::generate {

// The comment lines (each ending in a line feed), a CSV text with them
// after its first line (its header row), and the records of the $CT
// block, each at most `width` characters: the public functions.
using niwelak::provenanceCrgRecords;
using niwelak::provenanceCsvLines;
using niwelak::withProvenanceAfterHeader;

// The facts that records of a $CT block state, each record as it stands
// in the file (its line end removed); records of another kind are passed
// over.  The inverse of provenanceCrgRecords.
Provenance readProvenanceCrgRecords(const std::vector<std::string>& records);

// The fact a comment line states, or nothing when it is a comment of
// another kind.  `line` is the whole line, "#" included, without its line
// end.
std::optional<Fact> readProvenanceLine(std::string_view line);

}  // namespace niwelak::generate
