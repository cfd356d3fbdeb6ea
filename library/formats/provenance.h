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

#include "niwelak/provenance.h"

namespace niwelak::generate {

// The facts, their kinds and the functions that add and read them are the
// public ones (niwelak/provenance.h): the same names here, so that the
// code of every format calls them as its own.
using niwelak::COMPUTED_DIGITS;
using niwelak::Fact;
using niwelak::Invocation;
using niwelak::Provenance;

using niwelak::addCount;
using niwelak::addFlag;
using niwelak::addNumber;
using niwelak::addText;
using niwelak::countFact;
using niwelak::invocationFacts;
using niwelak::numberFact;
using niwelak::textFact;

// Whether `key` is a key as described above, dots of nesting included.
bool isFactKey(std::string_view key);

// A list of numbers, each in the shortest form that reads back to it (or
// to it rounded to that many significant digits), separated by commas.
void addNumbers(Provenance& facts, std::string_view key, std::span<const double> values, int significantDigits = 0);

// The shortest decimal form of `value` that reads back to it, or to
// `value` rounded to that many significant digits.
std::string shortestFigure(double value, int significantDigits = 0);

// The first fact of that key, or null.
const Fact* findFact(const Provenance& facts, std::string_view key);
// Its value read as what the key holds, or nothing when it is absent or
// not of that form.
std::optional<std::vector<double>> numbersFact(const Provenance& facts, std::string_view key);
std::optional<bool> flagFact(const Provenance& facts, std::string_view key);

// `inner` appended to `outer` under "prefix." keys.
void appendNested(Provenance& outer, std::string_view prefix, const Provenance& inner);
// The facts of `facts` under "prefix." keys, the prefix taken off.
Provenance nestedFacts(const Provenance& facts, std::string_view prefix);

}  // namespace niwelak::generate
