#pragma once
// The abscissa x = n * step of a CSV row, written as std::to_chars writes
// it with 12 significant digits (the form %.12g gives), but from integers:
// a step that is a short decimal, as a step typed by a user is, makes n *
// step that decimal times n, which 12 digits show exactly whenever it has
// no more than 12 significant digits.  Any other step or row takes the
// library's own conversion.
#include <cstddef>
#include <cstdint>

namespace niwelak::generate {

class AbscissaText {
 public:
  explicit AbscissaText(double step);

  // Writes the text of x = n * step at `out` (at most MAX_LENGTH
  // characters) and returns the end.
  char* write(char* out, std::int64_t n) const;

  static constexpr std::size_t MAX_LENGTH = 32;

 private:
  // D = v * 10^-decimals_ in the form %g gives it, or null when %g would
  // show it otherwise (more than 12 significant digits, or an exponent).
  char* writeDecimal(char* out, std::uint64_t v, bool negative) const;

  double step_;
  // step = significand_ * 10^-decimals_ read back to the double step_, when
  // such a short decimal exists (significand_ != 0).
  std::uint64_t significand_ = 0;
  int decimals_ = 0;
};

}  // namespace niwelak::generate
