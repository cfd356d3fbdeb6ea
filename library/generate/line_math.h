#pragma once
// The logarithm, exponential and quarter-turn sine and cosine that the
// counter-based stream draws its lines and amplitudes with, in additions,
// multiplications, divisions and square roots only: no table and no
// branch, so that a loop of them runs in the processor's vector lanes, and
// correctly rounded operations only, so that they give the same bits on
// every IEEE machine, in vector lanes or not (the build contracts no
// product into a fused multiply-add).  Each is within a few units in the
// last place of the exact function (tested against the C library's).
#include <bit>
#include <cstdint>

// A loop of these functions compiled twice on x86-64, for AVX2 and for
// the baseline, the better one chosen when the program starts; elsewhere
// once.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NIWELAK_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define NIWELAK_VECTOR_CLONES
#endif

namespace niwelak::generate::line_math {

// ln 2 = LN2_HIGH + LN2_LOW, LN2_HIGH with its last 12 bits zero, so that
// its product by an exponent below 2^12 is exact.
inline constexpr double LN2_HIGH = 0x1.62e42fefa3000p-1;
inline constexpr double LN2_LOW = 0x1.3de6af278ece6p-42;
// Adding it rounds a double below 2^51 in magnitude to an integer, which
// the low bits of the sum then hold.
inline constexpr double ROUNDER = 0x1.8p52;

// ln x for a normal positive x.  x = m 2^e with m in [sqrt(1/2), sqrt 2),
// and ln m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...), s = (m - 1) / (m + 1),
// |s| <= 0.172: twelve terms leave a remainder below 1e-19.  m - 1 is
// exact, so the result keeps its relative accuracy near x = 1.
inline double log(double x) {
  // In integers and bits, no branch: whether m from [1, 2) is above
  // sqrt 2 (the mantissa of sqrt 2 rounded up), and if so m halved and the
  // exponent one more.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t mantissa = bits & 0x000fffffffffffffu;
  const std::uint64_t high = mantissa > 0x6a09e667f3bccu ? 1u : 0u;
  const double m = std::bit_cast<double>(mantissa | ((0x3ffu - high) << 52));
  // The biased exponent as a double, through the mantissa of 2^52.
  const double e = std::bit_cast<double>(((bits >> 52) + high) | 0x4330000000000000u) - (0x1p52 + 1023.0);
  const double s = (m - 1.0) / (m + 1.0);
  const double z = s * s;
  double p = 2.0 / 23.0;
  p = p * z + 2.0 / 21.0;
  p = p * z + 2.0 / 19.0;
  p = p * z + 2.0 / 17.0;
  p = p * z + 2.0 / 15.0;
  p = p * z + 2.0 / 13.0;
  p = p * z + 2.0 / 11.0;
  p = p * z + 2.0 / 9.0;
  p = p * z + 2.0 / 7.0;
  p = p * z + 2.0 / 5.0;
  p = p * z + 2.0 / 3.0;
  const double logM = 2.0 * s + s * z * p;
  return e * LN2_HIGH + (e * LN2_LOW + logM);
}

// e^y for -700 < y < 700: y = n ln 2 + r, |r| <= ln 2 / 2, e^r by its
// Taylor series to r^14 (remainder below 3e-19), times 2^n.
inline double exp(double y) {
  const double shifted = y * 0x1.71547652b82fep+0 + ROUNDER;
  const double n = shifted - ROUNDER;
  const auto whole = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(shifted) -
                                               std::bit_cast<std::uint64_t>(ROUNDER));
  const double r = (y - n * LN2_HIGH) - n * LN2_LOW;
  double p = 1.0 / 87178291200.0;
  p = p * r + 1.0 / 6227020800.0;
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  // 2^n in two factors, so that n down to -1074 + 1022 stays normal in each.
  const std::int64_t half = whole / 2;
  const double a = std::bit_cast<double>(static_cast<std::uint64_t>(half + 1023) << 52);
  const double b = std::bit_cast<double>(static_cast<std::uint64_t>(whole - half + 1023) << 52);
  return p * a * b;
}

// cos and sin of 2 pi v for 0 <= v < 1: 4v = n + r with n whole and
// |r| <= 1/2 (both exact), the quarter turns n mod 4 exchanging and
// negating cos and sin of (pi/2) r, which are their Taylor series in r to
// r^16 and r^17 (remainders below 1e-17).
struct CosSin {
  double cos, sin;
};

inline CosSin turn(double v) {
  const double t = 4.0 * v;
  const double shifted = t + ROUNDER;
  const double r = t - (shifted - ROUNDER);
  const std::uint64_t quarter = std::bit_cast<std::uint64_t>(shifted) & 3u;
  const double z = r * r;
  double s = 6.0669357311061955e-12;
  s = s * z - 6.688035109811468e-10;
  s = s * z + 5.692172921967927e-08;
  s = s * z - 3.598843235212085e-06;
  s = s * z + 0.00016044118478735983;
  s = s * z - 0.004681754135318688;
  s = s * z + 0.07969262624616705;
  s = s * z - 0.6459640975062463;
  s = s * z + 1.5707963267948966;
  s = s * r;
  double c = 6.565963114979473e-11;
  c = c * z - 6.386603083791852e-09;
  c = c * z + 4.710874778818172e-07;
  c = c * z - 2.5202042373060607e-05;
  c = c * z + 0.0009192602748394266;
  c = c * z - 0.02086348076335296;
  c = c * z + 0.25366950790104803;
  c = c * z - 1.2337005501361697;
  c = c * z + 1.0;
  // Quarter turns 1 and 3 exchange the two; 1 and 2 negate the cosine,
  // 2 and 3 the sine.
  // In bits, with no branch.
  const std::uint64_t odd = 0u - (quarter & 1u);
  const std::uint64_t cBits = std::bit_cast<std::uint64_t>(c), sBits = std::bit_cast<std::uint64_t>(s);
  const std::uint64_t cosine = (cBits & ~odd) | (sBits & odd);
  const std::uint64_t sine = (sBits & ~odd) | (cBits & odd);
  const std::uint64_t cosineSign = ((quarter + 1u) & 2u) << 62;
  const std::uint64_t sineSign = (quarter & 2u) << 62;
  return {std::bit_cast<double>(cosine ^ cosineSign), std::bit_cast<double>(sine ^ sineSign)};
}

}  // namespace niwelak::generate::line_math
