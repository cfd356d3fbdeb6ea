#include "library/analysis/profile_export.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "library/analysis/block_profile.h"
#include "library/analysis/block_summary.h"
#include "library/formats/crg_text.h"

namespace niwelak::internal {
namespace {

using generate::crgFigure;

std::string csvNumber(const FieldValue& f) { return f.known() ? fmt::format("{}", f.value) : "NaN"; }

// The program holds its numbers in single precision and prints some with
// more digits than that carries (0.10000000100 for the 0.1 typed): the
// fewest digits that give back the same single-precision number are what
// the user gave.
double asTyped(const FieldValue& f) {
  const auto single = static_cast<float>(f.value);
  if (!std::isfinite(single) || (single == 0.0f) != (f.value == 0.0)) return f.value;  // not from a float
  return std::stod(fmt::format("{}", single));
}

std::string typed(const FieldValue& f) { return f.known() ? fmt::format("{}", asTyped(f)) : shown(f); }

}  // namespace

std::string profileCsv(const ResultsBlock& b) {
  // The abscissae are printed on their own lines, but a reader of the CSV
  // takes its step from them: a block whose own step is not one would
  // stand there as a road it is not.
  if (!hasPositiveStep(b)) throw std::invalid_argument(stepNotPositive(b));
  std::string out = "x_m,z_m\n";
  for (const ProfileNode& p : b.profile) out += csvNumber(p.XOD) + "," + csvNumber(p.X) + "\n";
  return out;
}

std::string profileCrg(const ResultsBlock& b, int index, bool doublePrecision, const std::string& source,
                       const std::vector<std::string>& provenance) {
  if (!hasPositiveStep(b)) throw std::invalid_argument(stepNotPositive(b));
  if (!b.DEY.known() || !(b.DEY.value > 0)) {
    throw std::invalid_argument("the trace distance DEY of the block is not a positive number");
  }
  const generate::CrgPrecision precision =
      doublePrecision ? generate::CrgPrecision::Double : generate::CrgPrecision::Single;
  const int width = generate::crgFieldWidth(precision);
  generate::CrgSurface surface;
  surface.crossSections = b.profile.size();
  surface.startU = b.X1.known() ? asTyped(b.X1) : 0.0;
  surface.increment = asTyped(b.H);
  surface.longSections = 2;
  surface.vRight = 0.0;
  surface.vIncrement = asTyped(b.DEY);
  surface.precision = precision;

  std::vector<std::string> comment = provenance;
  comment.push_back(fmt::format("Road profile of block {} of {},", index, source.substr(0, 30)));
  comment.push_back("exported by niwelak-tool.");
  comment.push_back("Long section 1 is the generated trace:");
  comment.push_back(fmt::format("{} points, {} m apart.", b.profile.size(), crgFigure(surface.increment)));
  if (b.statistical) {
    const StatisticalDescription& d = *b.statistical;
    comment.push_back(fmt::format("Road code {}, WE = {}, GWM0 = {} m**3/rad.", shown(d.NRKOD), typed(d.WE),
                                  typed(d.GWM0)));
  }
  if (b.IFILTR && b.IFILTR->known() && b.IFILTR->asInteger() == 1) {
    comment.push_back(fmt::format("Smoothed by the tyre filter, SLA = {} m.", typed(b.SLA)));
  }
  comment.push_back("The results file holds this one trace only, but OpenCRG needs");
  comment.push_back("at least two long sections across the road. Long section 2,");
  comment.push_back(
      fmt::format("DEY = {} m to the left, is therefore all missing values:", crgFigure(surface.vIncrement)));
  comment.push_back("no height is made up for it. Readers that fill missing values");
  comment.push_back("repeat long section 1 there. Missing values in long section 1");
  comment.push_back("stand for heights the results file printed as asterisks.");

  std::string out = generate::crgHeader(comment, surface);
  const std::string missing = generate::crgMissing(width);
  for (const ProfileNode& p : b.profile) {
    out += p.X.known() ? generate::crgReal(p.X.value, width) : missing;
    out += missing;
    out += "\n";
  }
  return out;
}

}  // namespace niwelak::internal
