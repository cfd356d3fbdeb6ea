#include "library/analysis/block_profile.h"

#include <cmath>

namespace niwelak::internal {

std::optional<std::vector<double>> knownHeights(const ResultsBlock& b, std::string* why) {
  std::vector<double> z;
  z.reserve(b.profile.size());
  for (std::size_t i = 0; i < b.profile.size(); ++i) {
    const FieldValue& x = b.profile[i].X;
    if (!x.known()) {
      if (why) {
        *why = "X(" + std::to_string(i + 1) + ") on line " + std::to_string(x.line) + " is " +
               std::string(stateDescription(x.state));
      }
      return std::nullopt;
    }
    z.push_back(x.value);
  }
  return z;
}

bool hasPositiveStep(const ResultsBlock& b) { return b.H.known() && b.H.value > 0.0 && std::isfinite(b.H.value); }

std::string stepNotPositive(const ResultsBlock& b) {
  return "the step H on line " + std::to_string(b.H.line) + " is not a positive number";
}

std::optional<double> filterHalfLength(const ResultsBlock& b) {
  if (!b.IFILTR || !b.IFILTR->known() || b.IFILTR->asInteger() != 1 || !b.SLA.known()) return std::nullopt;
  return b.SLA.value;
}

std::optional<double> bandLower(const ResultsBlock& b) {
  if (!b.statistical || !b.statistical->OMODD.known()) return std::nullopt;
  return b.statistical->OMODD.value;
}

std::optional<double> bandUpper(const ResultsBlock& b) {
  if (!b.statistical || !b.statistical->OMODG.known()) return std::nullopt;
  return b.statistical->OMODG.value;
}

}  // namespace niwelak::internal
