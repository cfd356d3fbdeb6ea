#include "library/generate/complex_gaussian_stream.h"

namespace niwelak::generate {
namespace {

// The standard fixes both the engine and seed_seq's mixing bit for bit, so
// a seed names the same road on every platform and compiler.
std::seed_seq streamSeed(std::uint64_t seed, std::uint64_t realization, std::uint32_t track) {
  return std::seed_seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                       static_cast<std::uint32_t>(realization), static_cast<std::uint32_t>(realization >> 32),
                       track};
}

}  // namespace

ComplexGaussianStream::ComplexGaussianStream(std::uint64_t seed, std::uint64_t realization, std::uint32_t track) {
  std::seed_seq sequence = streamSeed(seed, realization, track);
  engine_.seed(sequence);
}

void ComplexGaussianStream::fillPairs(std::complex<double>* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    for (;;) {
      const double u = 2.0 * uniform() - 1.0;
      const double v = 2.0 * uniform() - 1.0;
      const double s = u * u + v * v;
      if (s > 0.0 && s < 1.0) {
        out[i] = {u, v};
        break;
      }
    }
  }
}

void ComplexGaussianStream::fill(std::complex<double>* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = next();
  }
}

}  // namespace niwelak::generate
