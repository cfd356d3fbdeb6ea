#include "niwelak/results.h"

#include <fmt/format.h>

#include "niwelak/error.h"
#include "library/analysis/block_profile.h"
#include "library/formats/results_reader.h"

namespace niwelak {
namespace {

ResultsFile accepted(internal::ResultsFile file, const std::string& name) {
  if (file.error) {
    throw Error(Error::Kind::File, file.error->line == 0
                                       ? fmt::format("{}: {}", name, file.error->message)
                                       : fmt::format("{}:{}: {}", name, file.error->line, file.error->message));
  }
  return std::move(static_cast<ResultsFile&>(file));
}

}  // namespace

ResultsFile readResults(const std::string& path) { return accepted(internal::readResultsFileAt(path), path); }

ResultsFile parseResults(std::string_view text, const std::string& name) {
  return accepted(internal::readResultsFile(text), name);
}

std::vector<double> blockHeights(const ResultsBlock& block) {
  std::string why;
  auto heights = internal::knownHeights(block, &why);
  if (!heights) throw Error(Error::Kind::InvalidArgument, why);
  return std::move(*heights);
}

std::string describeState(FieldState state) { return std::string(internal::stateDescription(state)); }

}  // namespace niwelak
