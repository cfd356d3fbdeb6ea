#pragma once
// The reader takes the layout of a block from the texts the program writes
// it with.
#include "program/driver/results_block_texts.h"

namespace niwelak::internal {
namespace results_formats = ::niwelak::results_block_texts;
}  // namespace niwelak::internal
