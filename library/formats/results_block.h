#pragma once
// The contents of one block of the results file NIWZBIOR.WYN, one block per
// pass of the program, with every number as it was printed: the public
// ResultsBlock, which the reader fills and the analyses read.
#include "library/formats/field_value.h"
#include "niwelak/results.h"

namespace niwelak::internal {

using niwelak::ProfileNode;
using niwelak::ResultsBlock;
using niwelak::SplineInterval;
using niwelak::StatisticalDescription;

}  // namespace niwelak::internal
