#include "tool/analysis/profile_export.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "tool/analysis/block_summary.h"

namespace niwelak::tool {
namespace {

std::string csvNumber(const FieldValue& f) { return f.known() ? fmt::format("{}", f.value) : "NaN"; }

// A real in exactly `width` characters, with as many decimals as fit; the
// OpenCRG readers take any fixed-point or exponent form.
std::string crgReal(double value, int width) {
  for (int decimals = width - 3; decimals >= 1; --decimals) {
    const std::string s = fmt::format("{:{}.{}f}", value, width, decimals);
    if (static_cast<int>(s.size()) == width) return s;
  }
  return fmt::format("{:{}.{}e}", value, width, width - 8);
}

std::string crgMissing(int width) {
  std::string s = " *missing*";
  s.resize(static_cast<std::size_t>(width), '*');
  return s;
}

}  // namespace

std::string profileCsv(const ResultsBlock& b) {
  std::string out = "x_m,z_m\n";
  for (const ProfileNode& p : b.profile) out += csvNumber(p.XOD) + "," + csvNumber(p.X) + "\n";
  return out;
}

std::string profileCrg(const ResultsBlock& b, int index, bool doublePrecision, const std::string& source) {
  if (!b.H.known() || !(b.H.value > 0)) throw std::invalid_argument("the step H of the block is not a positive number");
  if (!b.DEY.known() || !(b.DEY.value > 0)) {
    throw std::invalid_argument("the trace distance DEY of the block is not a positive number");
  }
  const int width = doublePrecision ? 20 : 10;
  std::vector<std::string> header;
  header.push_back("$CT");
  header.push_back(fmt::format("Road profile of block {} of {},", index, source.substr(0, 30)));
  header.push_back("exported by niwelak-tool.");
  header.push_back("Long section 1 is the generated trace:");
  header.push_back(fmt::format("{} points, {} m apart.", b.profile.size(), shown(b.H)));
  if (b.statistical) {
    const StatisticalDescription& d = *b.statistical;
    header.push_back(fmt::format("Road code {}, WE = {}, GWM0 = {} m**3/rad.", shown(d.NRKOD), shown(d.WE),
                                 shown(d.GWM0)));
  }
  if (b.IFILTR && b.IFILTR->known() && b.IFILTR->asInteger() == 1) {
    header.push_back(fmt::format("Smoothed by the tyre filter, SLA = {} m.", shown(b.SLA)));
  }
  header.push_back("The results file holds this one trace only, but OpenCRG needs");
  header.push_back("at least two long sections across the road. Long section 2,");
  header.push_back(fmt::format("DEY = {} m to the left, is therefore all missing values:", shown(b.DEY)));
  header.push_back("no height is made up for it. Readers that fill missing values");
  header.push_back("repeat long section 1 there. Missing values in long section 1");
  header.push_back("stand for heights the results file printed as asterisks.");
  header.push_back("$");
  header.push_back("$ROAD_CRG");
  header.push_back(fmt::format("REFERENCE_LINE_START_U   = {}", b.X1.known() ? shown(b.X1) : "0.0"));
  header.push_back(fmt::format("REFERENCE_LINE_INCREMENT = {}", shown(b.H)));
  header.push_back("LONG_SECTION_V_RIGHT     = 0.0");
  header.push_back(fmt::format("LONG_SECTION_V_LEFT      = {}", shown(b.DEY)));
  header.push_back(fmt::format("LONG_SECTION_V_INCREMENT = {}", shown(b.DEY)));
  header.push_back("$");
  header.push_back("$KD_Definition");
  header.push_back(doublePrecision ? "#:LDFI" : "#:LRFI");
  header.push_back("D:long section 1,m");
  header.push_back("D:long section 2,m");
  header.push_back("$");
  header.push_back("$$$$");

  std::string out;
  for (std::string line : header) {
    // Header records hold at most 72 characters.
    if (line.size() > 72) line.resize(72);
    out += line + "\n";
  }
  for (const ProfileNode& p : b.profile) {
    out += p.X.known() ? crgReal(p.X.value, width) : crgMissing(width);
    out += crgMissing(width);
    out += "\n";
  }
  return out;
}

}  // namespace niwelak::tool
