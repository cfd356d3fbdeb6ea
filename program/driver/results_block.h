#pragma once
// The block of one pass in the results file: the spline table of the first
// trace's profile with what is needed to use it, the profile's statistics
// and ordinates, a readable summary of the pass's parameters, and the table
// of road codes.

namespace niwelak {

void writeResultsBlock();

}  // namespace niwelak
