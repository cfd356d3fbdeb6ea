#pragma once
// The OpenCRG text layout that every road surface file of the tool follows,
// whether generated or exported: the header blocks with the reference line
// and the lateral layout written out in full, and the fixed-width reals of
// the data records.
//
// The reference line is straight along x from (0, 0), heading 0, its start
// and end given in u, x and y: a reader given no end point computes one and
// warns on every load.  The long sections are numbered from the right and
// lie at v = V_RIGHT + (k - 1) V_INCREMENT; the increment is always written
// with both limits, because a reader given only the limits assumes its own
// default increment, silently.
#include <cstdint>
#include <string>
#include <vector>

namespace niwelak::generate {

inline constexpr std::size_t CRG_HEADER_RECORD = 72;  // longest header record
inline constexpr std::size_t CRG_DATA_RECORD = 80;    // longest data record

// LRFI: 10-character reals, eight to a record; LDFI: 20-character reals,
// four to a record.
enum class CrgPrecision { Single, Double };

// Text: the fixed-width reals above.  Binary (KRBI, KDBI): IEEE numbers of
// 4 or 8 bytes, most significant byte first, cross section after cross
// section with no gap, right after the line of $; a missing value is a
// NaN, and NaNs fill the last 80-byte record.
enum class CrgEncoding { Text, Binary };

inline constexpr std::size_t CRG_BINARY_RECORD = 80;

// The format line's code: LRFI, LDFI, KRBI or KDBI.
const char* crgFormatCode(CrgPrecision precision, CrgEncoding encoding);

int crgFieldWidth(CrgPrecision precision);

// A header figure in at most 15 significant digits, trailing zeros dropped:
// a number the user typed reads back as typed (0.1, not 0.100000001), and
// one computed from it loses its binary tail (102.3 for 1023 x 0.1).
std::string crgFigure(double value);

// `value` in exactly `width` characters, right-justified, with as many
// decimals as fit; an exponent form when no fixed form does.  A value that
// is not finite is written as missing.  The digits are those of printf's
// %.*f and %*.*E (the decimal nearest the exact value, ties to even).
std::string crgReal(double value, int width);
// The same into `out`, which takes `width` characters (10 to 21).
void writeCrgReal(char* out, double value, int width);

// The missing-value field: "*missing*" right-justified in `width` characters.
std::string crgMissing(int width);

struct CrgSurface {
  std::uint64_t crossSections = 0;  // points along the reference line
  double startU = 0.0;              // u of the first cross section [m]
  double increment = 0.0;           // between cross sections [m]
  int longSections = 0;
  double vRight = 0.0;              // v of long section 1 [m]
  double vIncrement = 0.0;          // between neighbouring long sections [m]
  CrgPrecision precision = CrgPrecision::Single;
  CrgEncoding encoding = CrgEncoding::Text;

  double endU() const;
  double vLeft() const;  // v of the last long section
};

// $CT with the `comment` records, $ROAD_CRG, $KD_Definition and the line of
// $ that opens the data.  Records longer than a header record are cut.
std::string crgHeader(const std::vector<std::string>& comment, const CrgSurface& surface);

}  // namespace niwelak::generate
