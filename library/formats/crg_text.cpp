#include "library/formats/crg_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace niwelak::generate {
namespace {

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


constexpr std::string_view MISSING = "*missing*";

void writeMissing(char* out, int width) {
  const std::size_t pad = static_cast<std::size_t>(width) - MISSING.size();
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, MISSING.data(), MISSING.size());
}

// Exact products of a significand and a power of ten (GCC and Clang).
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t POWERS_OF_TEN[] = {1ull,
                                           10ull,
                                           100ull,
                                           1000ull,
                                           10000ull,
                                           100000ull,
                                           1000000ull,
                                           10000000ull,
                                           100000000ull,
                                           1000000000ull,
                                           10000000000ull,
                                           100000000000ull,
                                           1000000000000ull,
                                           10000000000000ull,
                                           100000000000000ull,
                                           1000000000000000ull,
                                           10000000000000000ull,
                                           100000000000000000ull,
                                           1000000000000000000ull,
                                           10000000000000000000ull};

int digitCount(Wide v) {
  int count = 1;
  while (v >= 10) {
    v /= 10;
    ++count;
  }
  return count;
}

// |value| times 10^decimals rounded to an integer, ties to even, as
// printf's %.*f rounds the exact binary value; false when that takes more
// than 128 bits, which is more digits than any field holds.
bool scaledMagnitude(double value, int decimals, Wide& out) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // |value| = m 2^e exactly.
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e = biased == 0 ? -1074 : biased - 1075;
  if (m == 0) {
    out = 0;
    return true;
  }
  if (e >= 0) {
    if (e > 74) return false;
    const Wide whole = static_cast<Wide>(m) << e;  // below 2^127
    const Wide unit = POWERS_OF_TEN[decimals];
    if (whole > ~static_cast<Wide>(0) / unit) return false;
    out = whole * unit;
    return true;
  }
  const Wide product = static_cast<Wide>(m) * POWERS_OF_TEN[decimals];  // below 2^53 10^19 < 2^117
  const int shift = -e;
  if (shift >= 120) {
    out = 0;  // below 2^117 / 2^120: rounds to zero, never a tie
    return true;
  }
  Wide whole = product >> shift;
  const Wide rest = product - (whole << shift);
  const Wide half = static_cast<Wide>(1) << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  out = whole;
  return true;
}

// The fixed form with the most decimals that fits the field, as the loop
// over %.*f from width - 2 decimals down to none would find it; false when
// none fits.
bool writeFixed(char* out, double value, int width) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  // Digits before the point, from the exact comparison with the powers of
  // ten; rounding may add one, which the loop below sees.
  int integerDigits = 1;
  while (integerDigits < 20 && magnitude >= static_cast<double>(POWERS_OF_TEN[integerDigits])) ++integerDigits;
  const int sign = negative ? 1 : 0;
  const int most = std::min(width - 2, width - 1 - sign - integerDigits);
  for (int decimals = std::max(most, 0); decimals >= 0; --decimals) {
    Wide scaled = 0;
    if (!scaledMagnitude(value, decimals, scaled)) continue;
    const Wide unit = POWERS_OF_TEN[decimals];
    const Wide whole = scaled / unit;
    const int wholeDigits = digitCount(whole);
    const int length = sign + wholeDigits + (decimals > 0 ? 1 + decimals : 0);
    if (length > width) continue;
    char* p = out + (width - length);
    std::memset(out, ' ', static_cast<std::size_t>(width - length));
    if (negative) *p++ = '-';
    Wide w = whole;
    for (int i = wholeDigits - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + static_cast<int>(w % 10));
      w /= 10;
    }
    p += wholeDigits;
    if (decimals > 0) {
      *p++ = '.';
      auto fraction = static_cast<std::uint64_t>(scaled - whole * unit);
      for (int i = decimals - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
      }
    }
    return true;
  }
  return false;
}

}  // namespace

const char* crgFormatCode(CrgPrecision precision, CrgEncoding encoding) {
  const bool single = precision == CrgPrecision::Single;
  if (encoding == CrgEncoding::Binary) return single ? "KRBI" : "KDBI";
  return single ? "LRFI" : "LDFI";
}

int crgFieldWidth(CrgPrecision precision) { return precision == CrgPrecision::Double ? 20 : 10; }

std::string crgFigure(double value) {
  if (value == 0.0) {
    return "0.0";  // also for -0
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string crgReal(double value, int width) {
  std::string text(static_cast<std::size_t>(width), ' ');
  writeCrgReal(text.data(), value, width);
  return text;
}

void writeCrgReal(char* out, double value, int width) {
  if (!std::isfinite(value)) {
    writeMissing(out, width);
    return;
  }
  if (writeFixed(out, value, width)) return;
  // Sign, one digit, the point and a four-character exponent around the
  // decimals, for magnitudes no fixed form holds, which roads never reach;
  // one decimal fewer for each further digit of the exponent, so that the
  // field keeps its width.
  char text[80];
  for (int decimals = width - 7; decimals >= 0; --decimals) {
    const int length = std::snprintf(text, sizeof text, "%*.*E", width, decimals, value);
    if (length <= width || decimals == 0) break;
  }
  std::memcpy(out, text, static_cast<std::size_t>(width));
}

std::string crgMissing(int width) {
  std::string text(static_cast<std::size_t>(width), ' ');
  writeMissing(text.data(), width);
  return text;
}

double CrgSurface::endU() const {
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
  text += record(std::string("#:") + crgFormatCode(s.precision, s.encoding));
  for (int k = 1; k <= s.longSections; ++k) {
    text += record("D:long section " + std::to_string(k) + ",m");
  }
  text += record("$");
  text += record(std::string(CRG_HEADER_RECORD, '$'));
  return text;
}

}  // namespace niwelak::generate
