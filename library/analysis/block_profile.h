#pragma once
// The numbers of a block that the analyses work on, taken out of their
// printed fields once every one of them is known.
#include <optional>
#include <string>
#include <vector>

#include "library/formats/results_block.h"

namespace niwelak::internal {

// Heights X(1..NSPL), or nothing when one of them is not a number; `why`
// then names the first such line.
std::optional<std::vector<double>> knownHeights(const ResultsBlock& b, std::string* why = nullptr);

// Whether the block's step H, on its first line, is a positive number:
// every analysis that places the heights along the road needs it, and a
// block without one is left out of them with stepNotPositive's reason.
bool hasPositiveStep(const ResultsBlock& b);
std::string stepNotPositive(const ResultsBlock& b);

// The tyre half length in force when the filter was on (IFILTR = 1).
std::optional<double> filterHalfLength(const ResultsBlock& b);

// Band limits of the spectrum when the block carries its statistical description.
std::optional<double> bandLower(const ResultsBlock& b);
std::optional<double> bandUpper(const ResultsBlock& b);

}  // namespace niwelak::internal
