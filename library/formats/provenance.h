#pragma once
// What a file the tool writes says of itself: an ordered list of facts,
// each a key and a value, which every format carries in its own way (CSV
// comment lines and OpenCRG comment records: provenance_text.h; the
// sidecar of a wyn file: provenance_json.h).  The same list read back from
// any of them compares equal to the one written.
//
// Keys are lower case letters, digits and _ (units end them, as in the
// column names: step_m, gd_n0_m3); a file made from another one carries
// that input's own facts under "input." keys (input.seed, and
// input.input.seed for a file made from one that was itself made from
// another).  Values are one line of valid UTF-8: numbers in the shortest
// form that reads back to the same double, lists of numbers separated by
// commas, flags yes or no, text with any control character written \xHH.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/generate/invocation.h"

namespace niwelak::generate {

struct Fact {
  // How the value is written where the format has types (JSON): text,
  // one number, a list of numbers, or a flag.
  enum class Kind { Text, Number, Numbers, Flag };
  std::string key;
  std::string value;
  Kind kind = Kind::Text;

  // Two facts are the same when they say the same: the kind is only how a
  // typed format writes the value.
  bool operator==(const Fact& other) const { return key == other.key && value == other.value; }
};

using Provenance = std::vector<Fact>;

// Whether `key` is a key as described above, dots of nesting included.
bool isFactKey(std::string_view key);

void addText(Provenance& facts, std::string_view key, std::string_view value);
// A value computed from others (a length as points times step, say) is
// given to COMPUTED_DIGITS significant digits, so that 1023 x 0.1 shows as
// 102.3 rather than with its binary tail; a value as given keeps every
// digit.
inline constexpr int COMPUTED_DIGITS = 12;
void addNumber(Provenance& facts, std::string_view key, double value, int significantDigits = 0);
void addCount(Provenance& facts, std::string_view key, std::uint64_t value);
void addNumbers(Provenance& facts, std::string_view key, std::span<const double> values, int significantDigits = 0);
void addFlag(Provenance& facts, std::string_view key, bool value);

// The shortest decimal form of `value` that reads back to it, or to
// `value` rounded to that many significant digits.
std::string shortestFigure(double value, int significantDigits = 0);

// The first fact of that key, or null.
const Fact* findFact(const Provenance& facts, std::string_view key);
// Its value read as what the key holds, or nothing when it is absent or
// not of that form.
std::optional<std::string> textFact(const Provenance& facts, std::string_view key);
std::optional<double> numberFact(const Provenance& facts, std::string_view key);
std::optional<std::uint64_t> countFact(const Provenance& facts, std::string_view key);
std::optional<std::vector<double>> numbersFact(const Provenance& facts, std::string_view key);
std::optional<bool> flagFact(const Provenance& facts, std::string_view key);

// `inner` appended to `outer` under "prefix." keys.
void appendNested(Provenance& outer, std::string_view prefix, const Provenance& inner);
// The facts of `facts` under "prefix." keys, the prefix taken off.
Provenance nestedFacts(const Provenance& facts, std::string_view prefix);

// What every file begins with: the tool's version, the command line as
// typed (each word quoted for a shell, shell_quoting.h) and the
// subcommand that wrote it.
Provenance invocationFacts(const Invocation& invocation, std::string_view subcommand);

}  // namespace niwelak::generate
