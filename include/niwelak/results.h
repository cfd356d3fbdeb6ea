#pragma once
// The results file NIWZBIOR.WYN of the interactive program (and the files
// `niwelak-tool generate --format wyn` writes in its layout): one block per
// pass, every number as it was printed, with where it stands and how
// precisely its digits give it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "niwelak/api.h"

namespace niwelak {

// A value too wide for its field is printed as asterisks, infinities and
// NaN as "+", "-" or "?" all over: the reader keeps that fact and never
// guesses a number for it.
enum class FieldState { Number, Asterisks, PlusInfinity, MinusInfinity, NotANumber };

struct Field {
  double value = 0.0;
  FieldState state = FieldState::Number;
  // The largest distance between the printed value and the number the
  // program held: half a unit of the last significant digit shown.
  double halfUnit = 0.0;
  int line = 0;    // 1-based line of the file
  int column = 0;  // 1-based first column
  int width = 0;

  bool known() const { return state == FieldState::Number; }
  // An integer field (NSPL, IST, NRKOD ...) as the integer it holds.
  int asInteger() const { return static_cast<int>(value); }
};

// One interval of the spline: S(t) = AK t^3 + BK t^2 + CK t + DK, 0 <= t <= H.
struct SplineInterval {
  Field AK, BK, CK, DK;
  int line = 0;
};

// One node of the profile: the abscissa XOD [m] and the height X [m].
struct ProfileNode {
  Field XOD, X;
  int line = 0;
};

// Present only for blocks generated from a statistical description (IST = 0).
struct StatisticalDescription {
  Field NRKOD, WE, GWM0, WKO;
  Field ND, DOMEGA, WL, WU, DF2, OMODD, OMODG;
};

struct ResultsBlock {
  int firstLine = 0;
  int lastLine = 0;

  Field X1, NSPL, H;
  std::vector<SplineInterval> WPRDX;

  // The data section's own copies of X1 and H, and the tyre half length.
  Field X1again, SLA, Hagain;
  Field mean, standardDeviation, minimum, maximum;
  std::vector<ProfileNode> profile;

  Field IST;
  std::optional<Field> IFILTR;  // only when IST = 0
  Field SLAagain;
  Field NX, NY, DEX, DEY, ALX, ALY;
  std::optional<StatisticalDescription> statistical;  // only when IST = 0
};

// A field that holds no number.
struct UnreadableField {
  int line = 0;
  int column = 0;
  std::string name;  // e.g. "X(17)", "WE"
  FieldState state = FieldState::Asterisks;
};

struct ResultsFile {
  std::vector<ResultsBlock> blocks;
  std::vector<UnreadableField> unreadable;
};

// Error (File) when the file cannot be read ("PATH: why") or does not
// follow the layout ("PATH:LINE: what was expected there").
NIWELAK_API ResultsFile readResults(const std::string& path);
// The same for a text already in memory; `name` stands for the path in
// messages.
NIWELAK_API ResultsFile parseResults(std::string_view text, const std::string& name = "results");

// The heights X(1..NSPL) of a block; Error (InvalidArgument) naming the
// first line whose height is not a number.
NIWELAK_API std::vector<double> blockHeights(const ResultsBlock& block);

// "asterisks", "plus infinity" ... for a field without a number.
NIWELAK_API std::string describeState(FieldState state);

}  // namespace niwelak
