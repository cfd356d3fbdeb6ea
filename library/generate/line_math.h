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
  // 2/3 + 2/5 z + ... + 2/23 z^10 by Estrin's scheme (see exp).
  const double z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const double q0 = 2.0 / 3.0 + z * (2.0 / 5.0), q1 = 2.0 / 7.0 + z * (2.0 / 9.0), q2 = 2.0 / 11.0 + z * (2.0 / 13.0),
               q3 = 2.0 / 15.0 + z * (2.0 / 17.0), q4 = 2.0 / 19.0 + z * (2.0 / 21.0), q5 = 2.0 / 23.0;
  const double p = ((q0 + z2 * q1) + z4 * (q2 + z2 * q3)) + z8 * (q4 + z2 * q5);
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
  // Estrin's scheme, in pairs and then in powers r^2, r^4, r^8: a quarter
  // of Horner's chain of dependent operations, so that the processor
  // overlaps them; the terms fall fast enough that it loses no digit.
  const double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  const double q0 = 1.0 + r, q1 = 0.5 + r * (1.0 / 6.0), q2 = 1.0 / 24.0 + r * (1.0 / 120.0),
               q3 = 1.0 / 720.0 + r * (1.0 / 5040.0), q4 = 1.0 / 40320.0 + r * (1.0 / 362880.0),
               q5 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0), q6 = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0),
               q7 = 1.0 / 87178291200.0;
  const double s0 = q0 + r2 * q1, s1 = q2 + r2 * q3, s2 = q4 + r2 * q5, s3 = q6 + r2 * q7;
  const double p = (s0 + r4 * s1) + r8 * (s2 + r4 * s3);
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
  // Both series in z = r^2 by Estrin's scheme (see exp).
  const double z = r * r, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const double s0 = 1.5707963267948966 - z * 0.6459640975062463, s1 = 0.07969262624616705 - z * 0.004681754135318688,
               s2 = 0.00016044118478735983 - z * 3.598843235212085e-06,
               s3 = 5.692172921967927e-08 - z * 6.688035109811468e-10, s4 = 6.0669357311061955e-12;
  const double s = r * (((s0 + z2 * s1) + z4 * (s2 + z2 * s3)) + z8 * s4);
  const double c0 = 1.0 - z * 1.2337005501361697, c1 = 0.25366950790104803 - z * 0.02086348076335296,
               c2 = 0.0009192602748394266 - z * 2.5202042373060607e-05,
               c3 = 4.710874778818172e-07 - z * 6.386603083791852e-09, c4 = 6.565963114979473e-11;
  const double c = ((c0 + z2 * c1) + z4 * (c2 + z2 * c3)) + z8 * c4;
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
