/*
 * Reads the text of one fixed-width field back into a value, a state that says why there is none,
 * or an error naming what was expected. parseField first looks for a field filled with one sign,
 * then checks the shape of what follows the leading blanks, and then converts it. For reals, the
 * exponent found by the shape check goes on to halfUnitOf, which tells how precisely the printed
 * digits give the value.
 */
#include "library/formats/field_value.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace niwelak::internal {
namespace {

bool allOf(std::string_view s, char c) {
  // An empty text is no fill, so parseField goes on to the number checks and reports an error
  // there.
  if (s.empty()) return false;
  for (char x : s)
    if (x != c) return false;
  return true;
}

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// True for an empty text, which lets .5 and 5. through realShape; a caller that needs a digit asks
// for it separately.
bool isDigits(std::string_view s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A real as the renderer prints it: [-][digits].digits for F, and the same
// followed by E, a sign and two exponent digits for E.  Returns the count of
// digits before the point and the printed exponent through the outputs.
bool realShape(std::string_view s, FieldType type, int& exponent) {
  exponent = 0;
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  std::string_view mantissa = s;
  if (type == FieldType::Exponent) {
    const std::size_t e = s.find('E');
    // E, a sign and two digits are four characters, so 1.5E+100 is refused.
    if (e == std::string_view::npos || s.size() - e != 4) return false;
    const std::string_view exp = s.substr(e + 1);
    if ((exp[0] != '+' && exp[0] != '-') || !isDigits(exp.substr(1))) return false;
    exponent = (exp[1] - '0') * 10 + (exp[2] - '0');
    if (exp[0] == '-') exponent = -exponent;
    mantissa = s.substr(0, e);
  }
  const std::size_t point = mantissa.find('.');
  if (point == std::string_view::npos) return false;
  return isDigits(mantissa.substr(0, point)) && isDigits(mantissa.substr(point + 1)) && mantissa.size() > 1;
}

// Half a unit of the last significant digit that a field can carry.
double halfUnitOf(double value, FieldType type, int decimals, int exponent) {
  constexpr int SHOWN_DIGITS = 9;
  if (type == FieldType::Exponent) {
    if (value == 0.0) return 0.0;
    const int digits = decimals < SHOWN_DIGITS ? decimals : SHOWN_DIGITS;
    // 0.1234E+03 with 4 decimals gives 0.5 * 10^(3 - 4) = 0.05, half of the last place of 123.4.
    return 0.5 * std::pow(10.0, exponent - digits);
  }
  // Fixed: the decimal exponent e of the value decides whether the ninth
  // significant digit falls before the last decimal place.
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) return 0.5 * std::pow(10.0, -decimals);
  // 1234.5 has e = 4. With 3 decimals the half unit is 0.0005; with 6 the ninth digit is the fifth
  // decimal, and it is 0.000005.
  const int e = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  if (e + decimals > SHOWN_DIGITS) return 0.5 * std::pow(10.0, e - SHOWN_DIGITS);
  return 0.5 * std::pow(10.0, -decimals);
}

}  // namespace

FieldParse parseField(std::string_view text, const FieldSlot& slot, int line) {
  FieldParse out;
  FieldValue& f = out.field;
  f.line = line;
  f.column = slot.column;
  f.width = slot.width;
  // Fills are looked for before trimming, so they must take the whole width. They are states, not
  // errors: error stays empty.
  if (allOf(text, '*')) {
    f.state = FieldState::Asterisks;
    return out;
  }
  // An integer field knows only asterisks; one full of minus signs ends as an error.
  if (slot.type != FieldType::Integer) {
    if (allOf(text, '+')) {
      f.state = FieldState::PlusInfinity;
      return out;
    }
    if (allOf(text, '-')) {
      f.state = FieldState::MinusInfinity;
      return out;
    }
    if (allOf(text, '?')) {
      f.state = FieldState::NotANumber;
      return out;
    }
  }
  const std::string_view body = trimLeft(text);
  if (slot.type == FieldType::Integer) {
    std::string_view digits = body;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    long long v = 0;
    if (digits.empty() || !isDigits(digits) ||
        std::from_chars(body.data(), body.data() + body.size(), v).ptr != body.data() + body.size()) {
      out.error = "an integer";
      return out;
    }
    f.value = static_cast<double>(v);
    return out;
  }
  int exponent = 0;
  // from_chars alone would also take inf, nan or 12 without a point, so the shape is checked
  // first.
  if (!realShape(body, slot.type, exponent)) {
    out.error = slot.type == FieldType::Fixed ? "a fixed-point number" : "a number in exponent form";
    return out;
  }
  double v = 0.0;
  const auto result = std::from_chars(body.data(), body.data() + body.size(), v);
  if (result.ec != std::errc() || result.ptr != body.data() + body.size()) {
    out.error = "a number";
    return out;
  }
  f.value = v;
  f.halfUnit = halfUnitOf(v, slot.type, slot.decimals, exponent);
  return out;
}

std::string_view stateDescription(FieldState state) {
  switch (state) {
    case FieldState::Number:
      return "a number";
    case FieldState::Asterisks:
      return "asterisks (the value did not fit its field)";
    case FieldState::PlusInfinity:
      return "plus signs (positive infinity)";
    case FieldState::MinusInfinity:
      return "minus signs (negative infinity)";
    case FieldState::NotANumber:
      return "question marks (not a number)";
  }
  return "unknown";
}

}  // namespace niwelak::internal
