/*
 * Checks the in-place transform FFT against exact small cases, known impulse responses and a
 * direct evaluation of the defining sum. A flag of 1 selects the positive exponent without
 * scaling; the other flags tried here select the negative exponent and divide by N. Tests pass
 * their input through transformed(), which returns the result and leaves the input intact, so the
 * same data can also go to directTransform(). The last test looks for state carried from one call
 * to the next by repeating lengths in mixed order.
 */
#include "program/synthesis/fft.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace niwelak {
namespace {

using Spectrum = std::vector<Complex>;
constexpr long double kTruePi = std::numbers::pi_v<long double>;

struct Wide {
  long double re, im;
};

// The defining sum, in extended precision with the true pi, as the yardstick.
std::vector<Wide> directTransform(const Spectrum& x, bool positive) {
  const std::size_t N = x.size();
  const long double sign = positive ? 1.0L : -1.0L;
  std::vector<Wide> y(N, Wide{0.0L, 0.0L});
  for (std::size_t k = 0; k < N; ++k) {
    for (std::size_t n = 0; n < N; ++n) {
      // The exponential repeats after N steps, so reducing n*k modulo N keeps the angle within one
      // turn and its rounding error small. For N = 8, n = 5 and k = 3, the product 15 becomes 7,
      // or 7/8 of a turn.
      const long double a = sign * 2.0L * kTruePi * static_cast<long double>((n * k) % N) / N;
      y[k].re += x[n].re * std::cos(a) - x[n].im * std::sin(a);
      y[k].im += x[n].im * std::cos(a) + x[n].re * std::sin(a);
    }
    // The factor 1/N belongs to the backward direction alone, so a forward and a backward pass
    // together restore the input.
    if (!positive) {
      y[k].re /= N;
      y[k].im /= N;
    }
  }
  return y;
}

Spectrum randomSpectrum(int N, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Spectrum x(N);
  // Braced initialisers are evaluated left to right, so re is drawn before im and a given seed
  // repeats the same sequence.
  for (Complex& c : x) c = {dist(gen), dist(gen)};
  return x;
}

// Taking x by value gives FFT its own array to overwrite; callers go on using their input
// afterwards.
Spectrum transformed(Spectrum x, Integer INV) {
  FFT(x.data(), static_cast<Integer>(x.size()), INV);
  return x;
}

void expectNear(const Spectrum& got, const std::vector<Wide>& want, double tolerance) {
  // A failed ASSERT leaves only this helper, which keeps the loop from indexing past the shorter
  // vector; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_NEAR(got[k].re, static_cast<double>(want[k].re), tolerance);
    EXPECT_NEAR(got[k].im, static_cast<double>(want[k].im), tolerance);
  }
}

void expectSameBits(const Spectrum& a, const Spectrum& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // There is no tolerance here, but equality is that of float values: zeros of either sign
    // match, and a NaN matches nothing.
    EXPECT_EQ(a[k].re, b[k].re);
    EXPECT_EQ(a[k].im, b[k].im);
  }
}

TEST(Fft, LengthOneLeavesTheElementAlone) {
  for (Integer INV : {1, 0}) {
    const Spectrum y = transformed({{0.3f, -7.25f}}, INV);
    EXPECT_EQ(y[0].re, 0.3f);
    EXPECT_EQ(y[0].im, -7.25f);
  }
}

TEST(Fft, LengthTwoIsSumAndDifference) {
  const Complex a{1.5f, -2.25f}, b{0.75f, 4.0f};
  // The inputs are multiples of 1/4, so sums, differences and halves are exact in a Real: 1.5 +
  // 0.75 = 2.25, and the backward direction halves it to 1.125.
  const Spectrum up = transformed({a, b}, 1);
  EXPECT_EQ(up[0].re, 2.25f);
  EXPECT_EQ(up[0].im, 1.75f);
  EXPECT_EQ(up[1].re, 0.75f);
  EXPECT_EQ(up[1].im, -6.25f);
  const Spectrum down = transformed({a, b}, 0);
  EXPECT_EQ(down[0].re, 1.125f);
  EXPECT_EQ(down[0].im, 0.875f);
  EXPECT_EQ(down[1].re, 0.375f);
  EXPECT_EQ(down[1].im, -3.125f);
}

TEST(Fft, ImpulseAtTheFirstElementSpreadsEvenly) {
  // Every twiddle that touches it is exp(0): the result is exact, and the
  // division by a power of two is exact as well.
  Spectrum x(64, Complex{0.0f, 0.0f});
  x[0] = {1.0f, 0.0f};
  for (const Complex& c : transformed(x, 1)) {
    EXPECT_EQ(c.re, 1.0f);
    EXPECT_EQ(c.im, 0.0f);
  }
  for (const Complex& c : transformed(x, 0)) {
    EXPECT_EQ(c.re, 1.0f / 64.0f);
    EXPECT_EQ(c.im, 0.0f);
  }
}

TEST(Fft, ImpulseAtTheSecondElementGivesTheUnitCircle) {
  for (int N : {4, 16, 1024}) {
    SCOPED_TRACE(N);
    Spectrum x(N, Complex{0.0f, 0.0f});
    x[1] = {1.0f, 0.0f};
    const Spectrum y = transformed(x, 1);
    for (int k = 0; k < N; ++k) {
      const long double a = 2.0L * kTruePi * k / N;
      EXPECT_NEAR(y[k].re, static_cast<double>(std::cos(a)), 2e-6);
      EXPECT_NEAR(y[k].im, static_cast<double>(std::sin(a)), 2e-6);
    }
  }
}

TEST(Fft, TwiddleAnglesComeFromPiOneUlpLow) {
  // For N = 4 the quarter-turn twiddle is cos of 3.14159250/2 rounded to a
  // Real, which lies below pi/2: the real part of element 2 is positive
  // (pi rounded up would make it negative).
  Spectrum x(4, Complex{0.0f, 0.0f});
  x[1] = {1.0f, 0.0f};
  const Spectrum y = transformed(x, 1);
  // Since cos(arg) = sin(pi/2 - arg), the expected real part is the small gap between the true
  // quarter turn and the rounded one, about 7.5E-8. The matching sine differs from 1 by far less
  // than a Real can show, so the imaginary part is exactly 1.
  const long double arg = 3.14159250f / 2.0f;
  EXPECT_FLOAT_EQ(y[1].re, static_cast<float>(std::sin(kTruePi / 2.0L - arg)));
  EXPECT_FLOAT_EQ(y[3].re, -y[1].re);
  EXPECT_EQ(y[1].im, 1.0f);
}

TEST(Fft, SmallLengthsAgreeWithTheDefiningSum) {
  for (int N : {2, 4, 8, 16, 32, 64}) {
    SCOPED_TRACE(N);
    const Spectrum x = randomSpectrum(N, 17u + N);
    // The forward sum is not divided by N, so its error may grow with the length: the bound is
    // 2.56E-4 at N = 64, while the backward bound stays at 4E-6.
    expectNear(transformed(x, 1), directTransform(x, true), 4e-6 * N);
    expectNear(transformed(x, 0), directTransform(x, false), 4e-6);
  }
}

TEST(Fft, AnyFlagOtherThanOneTransformsBackwardAndDivides) {
  const Spectrum x = randomSpectrum(32, 5u);
  const Spectrum reference = transformed(x, 0);
  // The reference is checked against the defining sum first; otherwise the flags could agree with
  // each other on a wrong result.
  expectNear(reference, directTransform(x, false), 4e-6);
  for (Integer INV : {2, -1, 0}) {
    SCOPED_TRACE(INV);
    expectSameBits(transformed(x, INV), reference);
  }
}

TEST(Fft, ForwardThenBackwardRestoresTheInput) {
  const Spectrum x = randomSpectrum(1024, 99u);
  const Spectrum back = transformed(transformed(x, 1), 0);
  for (std::size_t k = 0; k < x.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_NEAR(back[k].re, x[k].re, 2e-6);
    EXPECT_NEAR(back[k].im, x[k].im, 2e-6);
  }
}

TEST(Fft, ConjugateSymmetricInputGivesRealOutput) {
  const int N = 1024;
  Spectrum x = randomSpectrum(N, 3u);
  x[0].im = 0.0f;
  x[N / 2].im = 0.0f;
  // One-based element k pairs with N+2-k: 2 with 1024, and 512 with 514. Elements 1 and 513 are
  // their own partners, so their imaginary parts had to be zeroed above for the symmetry to hold.
  for (int k = 2; k <= N / 2; ++k) x[N + 2 - k - 1] = {x[k - 1].re, -x[k - 1].im};
  const Spectrum y = transformed(x, 1);
  const auto want = directTransform(x, true);
  for (int k = 0; k < N; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_NEAR(y[k].im, 0.0, 1e-4);
    EXPECT_NEAR(y[k].re, static_cast<double>(want[k].re), 1e-4);
  }
}

// A transform does not depend on the transforms before it: the same input
// gives the same bits whatever lengths and directions came in between, and
// each length still agrees with its defining sum.
TEST(Fft, ResultsDoNotDependOnEarlierLengths) {
  const std::vector<int> lengths = {8, 16, 8, 1024, 2, 8, 4, 1024, 16};
  // Indexed directly by length, so 1025 entries are needed to reach 1024.
  std::vector<std::vector<Spectrum>> first(1025);
  for (const int N : lengths) {
    // The seed depends on N alone, so a repeated length gets identical input and its output can be
    // compared with the stored one.
    const Spectrum x = randomSpectrum(N, 900u + static_cast<unsigned>(N));
    for (const Integer INV : {1, -1}) {
      const Spectrum y = transformed(x, INV);
      std::vector<Spectrum>& seen = first[static_cast<std::size_t>(N)];
      const std::size_t slot = INV == 1 ? 0 : 1;
      if (seen.size() < 2) seen.resize(2);
      if (seen[slot].empty()) {
        seen[slot] = y;
        // The first result of a length has no earlier one to match, so short lengths are held to
        // the defining sum instead. That sum takes N*N steps, over a million for N = 1024.
        if (N <= 16) expectNear(y, directTransform(x, INV == 1), 1e-5);
        continue;
      }
      SCOPED_TRACE(N);
      for (std::size_t k = 0; k < y.size(); ++k) {
        // Comparing bit patterns is stricter than comparing values: it also tells +0 from -0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(y[k].re), std::bit_cast<std::uint32_t>(seen[slot][k].re)) << k;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(y[k].im), std::bit_cast<std::uint32_t>(seen[slot][k].im)) << k;
      }
    }
  }
}

}  // namespace
}  // namespace niwelak
