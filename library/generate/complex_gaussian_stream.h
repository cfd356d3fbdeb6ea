#pragma once
// The Mersenne Twister stream (RandomStream::Mt19937; the counter-based
// one is counter_gaussian_lines.h): standard circular complex Gaussian
// draws (E|w|^2 = 1, uniform phase) from a 64-bit Mersenne Twister.  Each (seed, realization, track) has its own
// stream, so a realization never depends on how many run beside it, and
// adding tracks leaves the existing ones unchanged.
#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>

namespace niwelak::generate {

class ComplexGaussianStream {
 public:
  ComplexGaussianStream(std::uint64_t seed, std::uint64_t realization, std::uint32_t track);

  // Marsaglia's polar method: (u + i v) sqrt(-ln s / s) with s = u^2 + v^2
  // uniform on (0, 1), so |w|^2 = -ln s is exponential with mean 1 and the
  // phase is uniform, with no trigonometric call.
  std::complex<double> next() {
    for (;;) {
      const double u = 2.0 * uniform() - 1.0;
      const double v = 2.0 * uniform() - 1.0;
      const double s = u * u + v * v;
      if (s > 0.0 && s < 1.0) {
        const double f = std::sqrt(-std::log(s) / s);
        return {u * f, v * f};
      }
    }
  }

  // The next `count` draws, in order, into `out`.
  void fill(std::complex<double>* out, std::size_t count);

  // The same in two steps, so that the costly one runs on any number of
  // threads: the accepted pairs (u, v) of the next `count` draws, in order,
  // into `out` (the engine's part, which must run in order) ...
  void fillPairs(std::complex<double>* out, std::size_t count);
  // ... and then each pair made its draw, in place, in any order: the same
  // arithmetic as next(), so the same bits.
  static void fromPair(std::complex<double>& w) {
    const double u = w.real(), v = w.imag();
    const double s = u * u + v * v;
    const double f = std::sqrt(-std::log(s) / s);
    w = {u * f, v * f};
  }

 private:
  // The top 53 bits: every double in [0, 1) at spacing 2^-53.
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

  std::mt19937_64 engine_;
};

}  // namespace niwelak::generate
