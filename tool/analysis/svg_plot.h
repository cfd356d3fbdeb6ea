#pragma once
// `niwelak-tool plot`: one block drawn as a stand-alone SVG picture, the
// profile z(x) above and, below, its periodogram on logarithmic axes against
// the road PSD of its class and the band limits, with a legend and the
// block's parameters as a caption.
#include <string>

#include "tool/results_reader/results_block.h"

namespace niwelak::tool {

// Throws std::invalid_argument when the block has no usable profile (a
// height or the step H that is not a number, or a node count the
// periodogram does not take).
std::string profilePlotSvg(const ResultsBlock& b, int index, const std::string& source);

// Text with the characters that XML reserves replaced by their entities.
std::string xmlEscaped(const std::string& text);

}  // namespace niwelak::tool
