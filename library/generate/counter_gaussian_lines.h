#pragma once
// Standard circular complex Gaussian draws (E|w|^2 = 1, uniform phase)
// for the spectral lines of one track, each a pure function of (seed,
// realization, track, line): any run of lines can be drawn on any thread
// in any order, a realization never depends on how many run beside it,
// and adding tracks leaves the existing ones unchanged.
//
// One Philox4x64-10 block gives two lines: the key is (seed, LINE_DRAWS),
// the counter (line pair, track, realization, 0), lines 2j + 1 and 2j + 2
// taking words 0, 1 and 2, 3 of pair j.  A pair of words (a, b) is made a
// draw by Box-Muller: with u = (top 53 bits of a + 1) 2^-53 in (0, 1] and
// v = (top 53 bits of b) 2^-53 in [0, 1), w = sqrt(-ln u) e^(2 pi i v), so
// |w|^2 = -ln u is exponential with mean 1 and the phase is uniform: every
// pair of words makes a draw, with no rejection.
#include <complex>
#include <cstddef>
#include <cstdint>

#include "library/generate/philox.h"

namespace niwelak::generate {

class CounterGaussianLines {
 public:
  // The second word of the key, which sets these draws apart from any
  // other use of the same seed.
  static constexpr std::uint64_t LINE_DRAWS = 1;

  CounterGaussianLines(std::uint64_t seed, std::uint64_t realization, std::uint32_t track)
      : key_{seed, LINE_DRAWS}, track_(track), realization_(realization) {}

  // The draw of line k >= 1.
  std::complex<double> line(std::size_t k) const {
    const PhiloxCounter block = pair((k - 1) / 2);
    const std::size_t word = (k - 1) % 2 == 0 ? 0 : 2;
    return draw(block[word], block[word + 1]);
  }

  // Lines first .. first + count - 1 into out[0 .. count - 1].
  void fill(std::size_t first, std::complex<double>* out, std::size_t count) const;

  // The draw of a pair of words; the logarithm, sine and cosine are
  // line_math.h's, which give the same bits on every machine.
  static std::complex<double> draw(std::uint64_t a, std::uint64_t b);
  // The top 53 bits of a word, as (bits + 1) 2^-53 in (0, 1] and as
  // bits 2^-53 in [0, 1).
  // (Converted as signed: they are below 2^63, and the signed conversion is
  // one instruction.)
  static double radiusUniform(std::uint64_t a) {
    return static_cast<double>(static_cast<std::int64_t>((a >> 11) + 1)) * 0x1.0p-53;
  }
  static double angleUniform(std::uint64_t b) { return static_cast<double>(static_cast<std::int64_t>(b >> 11)) * 0x1.0p-53; }

 private:
  PhiloxCounter pair(std::uint64_t j) const { return philox4x64({j, track_, realization_, 0}, key_); }

  PhiloxKey key_;
  std::uint64_t track_;
  std::uint64_t realization_;
};

}  // namespace niwelak::generate
