/*
 * Formats the parts of an OpenCRG text: the header as a whole, and the single number and
 * missing-value fields from which a writer builds its data records. Header lines all go through
 * record(), which limits their length and ends them, and the keyed ones first through key(), which
 * takes its number from crgFigure. The end values of the grid are computed from its start,
 * increment and counts, so they cannot disagree with these.
 */
#include "tool/generate/crg_text.h"

#include <cmath>
#include <cstdio>

namespace niwelak::generate {
namespace {

// Text beyond the record length is cut off, not wrapped. Keyed lines stay clear of this: 24
// characters of name, 3 for the equals sign and at most 22 of figure make 49.
std::string record(std::string text) {
  if (text.size() > CRG_HEADER_RECORD) {
    text.resize(CRG_HEADER_RECORD);
  }
  return text + '\n';
}

std::string key(const char* name, double value) {
  char text[96];
  std::snprintf(text, sizeof text, "%-24s = %s", name, crgFigure(value).c_str());
  return record(text);
}

}  // namespace

int crgFieldWidth(CrgPrecision precision) { return precision == CrgPrecision::Double ? 20 : 10; }

std::string crgFigure(double value) {
  if (value == 0.0) {
    return "0.0";  // also for -0
  }
  char text[40];
  // 15 digits drop the binary tail: 3 * 0.1 prints as 0.3, not 0.30000000000000004.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string crgReal(double value, int width) {
  if (!std::isfinite(value)) {
    return crgMissing(width);
  }
  char text[80];
  // Tries the most decimals first. At width 10, -0.0123 takes 11 characters with 8 decimals and
  // exactly 10 with 7, giving -0.0123000. snprintf returns the full length even when it had to cut
  // the text, so a huge value is rejected here as well.
  for (int decimals = width - 2; decimals >= 0; --decimals) {
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (length > 0 && length <= width) {
      return std::string(static_cast<std::size_t>(width - length), ' ') + text;
    }
  }
  // Sign, one digit, the point and a four-character exponent around the
  // decimals.
  std::snprintf(text, sizeof text, "%*.*E", width, width - 7, value);
  return text;
}

// The mark has 9 characters, so the width must be at least 9 or the unsigned subtraction wraps;
// crgFieldWidth gives 10 or 20.
std::string crgMissing(int width) {
  const std::string text = "*missing*";
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

double CrgSurface::endU() const {
  // Both ends count: 101 cross sections 0.1 m apart span 10 m. Without the test for 0 the unsigned
  // count would wrap.
  return crossSections == 0 ? startU : startU + static_cast<double>(crossSections - 1) * increment;
}

double CrgSurface::vLeft() const { return vRight + static_cast<double>(longSections - 1) * vIncrement; }

std::string crgHeader(const std::vector<std::string>& comment, const CrgSurface& s) {
  std::string text = record("$CT");
  for (const std::string& line : comment) {
    text += record(line);
  }
  text += record("$");
  text += record("$ROAD_CRG");
  // The road runs along x, so x grows with u from 0 at the start.
  const double length = s.endU() - s.startU;
  text += key("REFERENCE_LINE_START_U", s.startU);
  text += key("REFERENCE_LINE_END_U", s.endU());
  text += key("REFERENCE_LINE_INCREMENT", s.increment);
  text += key("REFERENCE_LINE_START_X", 0.0);
  text += key("REFERENCE_LINE_START_Y", 0.0);
  text += key("REFERENCE_LINE_END_X", length);
  text += key("REFERENCE_LINE_END_Y", 0.0);
  text += key("REFERENCE_LINE_START_PHI", 0.0);
  text += key("REFERENCE_LINE_END_PHI", 0.0);
  text += key("LONG_SECTION_V_RIGHT", s.vRight);
  text += key("LONG_SECTION_V_LEFT", s.vLeft());
  text += key("LONG_SECTION_V_INCREMENT", s.vIncrement);
  text += record("$");
  text += record("$KD_Definition");
  text += record(s.precision == CrgPrecision::Double ? "#:LDFI" : "#:LRFI");
  for (int k = 1; k <= s.longSections; ++k) {
    text += record("D:long section " + std::to_string(k) + ",m");
  }
  text += record("$");
  text += record(std::string(CRG_HEADER_RECORD, '$'));
  return text;
}

}  // namespace niwelak::generate
