#include "library/generate/counter_gaussian_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "library/generate/line_math.h"

namespace niwelak::generate {
namespace {

// Lines drawn at a time: the engine's words for them made uniforms on one
// pass, the uniforms made draws in the vector lanes on the next.
constexpr std::size_t BATCH = 256;

// The draws of BATCH lines from their uniforms, into out[0 .. 2 BATCH - 1]
// (real and imaginary parts): the same arithmetic as draw(), so the same
// bits in whichever lanes the processor has.
NIWELAK_VECTOR_CLONES void drawBatch(const double* __restrict u, const double* __restrict v, double* __restrict out) {
  for (std::size_t i = 0; i < BATCH; ++i) {
    const double radius = std::sqrt(-line_math::log(u[i]));
    const line_math::CosSin w = line_math::turn(v[i]);
    out[2 * i] = radius * w.cos;
    out[2 * i + 1] = radius * w.sin;
  }
}

}  // namespace

std::complex<double> CounterGaussianLines::draw(std::uint64_t a, std::uint64_t b) {
  const double radius = std::sqrt(-line_math::log(radiusUniform(a)));
  const line_math::CosSin w = line_math::turn(angleUniform(b));
  return {radius * w.cos, radius * w.sin};
}

void CounterGaussianLines::fill(std::size_t first, std::complex<double>* out, std::size_t count) const {
  std::size_t k = first;
  const std::size_t end = first + count;
  // A run that starts on the second line of a pair takes that line alone.
  if (k < end && (k - 1) % 2 == 1) *out++ = line(k++);
  std::array<double, BATCH> u, v;
  std::array<double, 2 * BATCH> drawn;
  while (k + 1 < end) {
    const std::size_t lines = std::min(BATCH, (end - k) / 2 * 2);
    for (std::size_t i = 0; i < lines; i += 2) {
      const PhiloxCounter block = pair((k + i - 1) / 2);
      u[i] = radiusUniform(block[0]);
      v[i] = angleUniform(block[1]);
      u[i + 1] = radiusUniform(block[2]);
      v[i + 1] = angleUniform(block[3]);
    }
    // A short batch is padded with a uniform of 1, whose draw is 0.
    std::fill(u.begin() + static_cast<std::ptrdiff_t>(lines), u.end(), 1.0);
    std::fill(v.begin() + static_cast<std::ptrdiff_t>(lines), v.end(), 0.0);
    drawBatch(u.data(), v.data(), drawn.data());
    std::memcpy(static_cast<void*>(out), drawn.data(), lines * sizeof(std::complex<double>));
    out += lines;
    k += lines;
  }
  if (k < end) *out = line(k);
}

}  // namespace niwelak::generate
