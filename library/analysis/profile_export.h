#pragma once
// The profile of one block in the formats other tools read.
#include <string>
#include <vector>

#include "library/formats/results_block.h"

namespace niwelak::internal {

// CSV with the header row "x_m,z_m" and one node per row, each number with
// the digits it was printed with.  A height the file does not give (a field
// of asterisks) is written NaN, which spreadsheets, numpy, pandas and MATLAB
// all read as a missing value.
std::string profileCsv(const ResultsBlock& b);

// OpenCRG text with 10-character reals (LRFI), or 20-character ones (LDFI)
// when `doublePrecision`.  The file holds two long sections: the profile and,
// DEY to its left, a section of missing values, because OpenCRG readers
// refuse a road of a single long section and the results file holds one
// trace only.  The step and the distances stand in the header in the fewest
// digits that give back the program's single-precision numbers (0.1, not
// 0.100000001).  Throws std::invalid_argument when H or DEY is not a
// positive number in the file.  `provenance` are the first records of the
// comment block.
std::string profileCrg(const ResultsBlock& b, int index, bool doublePrecision, const std::string& source,
                       const std::vector<std::string>& provenance = {});

}  // namespace niwelak::internal
