#pragma once
// Parses the text of a results file into its blocks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/formats/results_block.h"

namespace niwelak::internal {

struct ReadError {
  int line = 0;  // 1-based; one past the last line when the file ends early
  std::string message;
};

using niwelak::UnreadableField;

// The public ResultsFile, and the reason the text is not one: the public
// functions throw that reason, the tool's readers report it after the path.
struct ResultsFile : niwelak::ResultsFile {
  std::optional<ReadError> error;  // set when the text is not a results file
};

// Lines may end in CR LF or LF; the last line may lack its terminator.  A
// text that does not follow the layout gives an error naming the line and
// what was expected there; the blocks read before it are kept.
ResultsFile readResultsFile(std::string_view text);

// Reads a file from disk; a directory, or a file that cannot be read, is an
// error at line 0 whose message says why ("is a directory, not a results
// file"), for the caller to put after the path.
ResultsFile readResultsFileAt(const std::string& path);

}  // namespace niwelak::internal
