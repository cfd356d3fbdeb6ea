#pragma once
// Small helpers for reading what the program printed: fixed-width numeric
// fields, console lines, and the expected text of an F or E field computed
// independently from the float it should show.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/e2e/run_program.h"

namespace niwelak::e2e {

// The lines a console record stream shows: every record arrives as CR LF and
// its text without the carriage-control character, so splitting at CR LF
// and dropping the (empty) piece before the first CR LF gives the screen.
inline std::vector<std::string> screenLines(const std::string& out) {
  std::vector<std::string> lines = records(out);
  if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return lines;
}

// Index of the first line equal to `text` at or after `from`, or -1.
inline long findLine(const std::vector<std::string>& lines, const std::string& text,
                     std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i] == text) return static_cast<long>(i);
  return -1;
}

// Splits `text` into consecutive fields of `width` characters; a shorter
// tail is returned as it stands.
inline std::vector<std::string> fields(const std::string& text, std::size_t width) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size(); at += width) out.push_back(text.substr(at, width));
  return out;
}

inline double number(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

inline std::vector<double> numbers(const std::string& text, std::size_t width) {
  std::vector<double> out;
  for (const auto& f : fields(text, width)) out.push_back(number(f));
  return out;
}

// Half a unit of the last digit shown by an E field such as "-0.1234567E-02":
// the bound on how far the printed number may lie from the value behind it.
inline double halfUnitOfE(const std::string& field) {
  const std::size_t point = field.find('.');
  const std::size_t letter = field.find('E');
  const int digits = static_cast<int>(letter - point - 1);
  const int exponent = std::atoi(field.c_str() + letter + 1);
  // A field shows at most nine significant digits; the rest are zeros.
  return 0.5 * std::pow(10.0, exponent - std::min(digits, 9));
}

// The significant digits of a float as a decimal string (all of them, exactly:
// a float's binary fraction has a finite decimal expansion) and the exponent e
// with |x| = 0.d1d2... * 10^e.
struct Digits {
  std::string d;
  int e = 0;
};

inline Digits exactDigits(float x) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%.150e", std::fabs(static_cast<double>(x)));
  const std::string s = buf;
  const std::size_t letter = s.find('e');
  Digits r;
  r.d = s.substr(0, 1) + s.substr(2, letter - 2);
  r.e = std::atoi(s.c_str() + letter + 1) + 1;
  return r;
}

// Rounds to k significant digits the way a printed field does: from the
// 18 leading digits, an exact tie goes toward zero, and no more than nine
// digits are ever significant (later positions show 0).  Rounding up may
// carry out of the first digit, which raises the exponent.
inline Digits roundedDigits(float x, int k) {
  const Digits full = exactDigits(x);
  Digits r;
  r.e = full.e;
  auto roundTo = [&r](const std::string& digits, int keep, bool tieUp) {
    std::string d = digits.substr(0, static_cast<std::size_t>(keep));
    const char next = digits[static_cast<std::size_t>(keep)];
    const bool rest = digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
    if (next > '5' || (next == '5' && (rest || tieUp))) {
      int i = keep - 1;
      while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        ++d[static_cast<std::size_t>(i)];
      } else {
        d.insert(d.begin(), '1');
        d.resize(static_cast<std::size_t>(keep));
        ++r.e;
      }
    }
    return d;
  };
  // The 18-digit working value: ties to even on the exact tail.
  const bool odd = (full.d[17] - '0') % 2 == 1;
  std::string d18 = roundTo(full.d, 18, odd);
  const int kept = std::min(k, 9);
  r.d.clear();
  const int before = r.e;
  std::string d = roundTo(d18, kept, false);
  if (kept == 0) {
    // Rounding to no digit at all leaves either nothing or a carried 1.
    r.d = r.e != before ? "1" : "";
    return r;
  }
  r.d = d + std::string(static_cast<std::size_t>(k - kept), '0');
  return r;
}

// Places the sign and the optional leading zero, right-aligned in w.
inline std::string rightAligned(std::string body, bool negative, bool nonZeroShown, int w) {
  if (body[0] == '.' && static_cast<int>(body.size()) + (negative ? 2 : 1) <= w) body = "0" + body;
  if (negative && nonZeroShown) body = "-" + body;
  if (static_cast<int>(body.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

inline bool anyNonZero(const std::string& digits) {
  return digits.find_first_not_of('0') != std::string::npos;
}

// Expected text of an Ew.d field showing `x`.
inline std::string fieldE(float x, int w, int d) {
  Digits r;
  if (x == 0.0f) {
    r.d = std::string(static_cast<std::size_t>(d), '0');
  } else {
    r = roundedDigits(x, d);
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", r.e >= 0 ? '+' : '-', std::abs(r.e));
  return rightAligned("." + r.d + exponent, std::signbit(x), anyNonZero(r.d), w);
}

// Expected text of an Fw.d field showing `x`.
inline std::string fieldF(float x, int w, int d) {
  const std::string zero = "." + std::string(static_cast<std::size_t>(d), '0');
  if (x == 0.0f) return rightAligned(zero, false, false, w);
  const int k = exactDigits(x).e + d;
  if (k < 0) return rightAligned(zero, std::signbit(x), false, w);
  if (k >= w) return std::string(static_cast<std::size_t>(w), '*');
  const Digits r = roundedDigits(x, k);
  // Digits before the point (when e > 0), then exactly d after it.
  std::string all = r.e > 0 ? r.d : std::string(static_cast<std::size_t>(-r.e), '0') + r.d;
  const std::size_t intDigits = r.e > 0 ? static_cast<std::size_t>(r.e) : 0;
  all.resize(intDigits + static_cast<std::size_t>(d), '0');
  const std::string body = all.substr(0, intDigits) + "." + all.substr(intDigits);
  return rightAligned(body, std::signbit(x), anyNonZero(all), w);
}

// The grid quantities that follow from the steps and the band, evaluated
// as the program's arithmetic does: extended intermediates, each stored
// value rounded to a float.
struct Grid {
  float dex = 0.1f, dey = 0.7f, wl = 0.1f, wu = 100.0f;
  static constexpr float PI = 3.1415927f;
  static constexpr float PI2 = 6.2831855f;
  static constexpr int ND = 513, NX = 1024, NY = 2;

  float domega() const { return static_cast<float>(PI / ((ND - 1) * static_cast<long double>(dex))); }
  float omega(int i) const { return static_cast<float>((i - 1) * static_cast<long double>(domega())); }
  float h() const { return static_cast<float>(PI / ((ND - 1) * static_cast<long double>(domega()))); }
  float alx() const { return static_cast<float>((NX - 1) * static_cast<long double>(dex)); }
  float aly() const { return static_cast<float>((NY - 1) * static_cast<long double>(dey)); }
  float df2() const {
    const float longest = static_cast<float>(PI2 / static_cast<long double>(domega()));
    return longest > wu ? wu : longest;
  }
  float omodd() const { return static_cast<float>(PI2 / static_cast<long double>(wu)); }
  float omodg() const { return static_cast<float>(PI2 / static_cast<long double>(wl)); }
};

// The road spectrum at grid point i: the class's power law inside the open
// band, times the squared tyre-enveloping factor when the filter is on.
inline float roadSpectrum(const Grid& g, int i, float we, float gwm0, bool filter, float sla) {
  const float omega = g.omega(i);
  if (omega <= g.omodd() || omega >= g.omodg()) return 0.0f;
  float gwm = static_cast<float>(gwm0 * std::pow(1.0L / omega, static_cast<long double>(we)));
  if (filter) {
    const long double angle = static_cast<long double>(omega) * sla;
    float f = 1.0f;
    if (omega > 1.0e-9f && static_cast<float>(angle) != 0.0f) f = static_cast<float>(std::sin(angle) / static_cast<float>(angle));
    gwm = static_cast<float>(gwm * static_cast<float>(f * f));
  }
  return gwm;
}

}  // namespace niwelak::e2e
