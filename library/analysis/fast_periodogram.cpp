#include "library/analysis/fast_periodogram.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <new>
#include <numbers>
#include <stdexcept>

#include "library/generate/transform_memory.h"

namespace niwelak::internal {

Periodogram fastProfilePeriodogram(std::span<const double> heights, double H) {
  const std::size_t N = heights.size();
  if (N < 2 || N % 2 != 0 || !(H > 0.0)) {
    throw std::invalid_argument("periodogram needs an even number of heights and a positive step");
  }
  const std::size_t lines = N / 2 + 1;
  const auto release = [](void* p) { fftw_free(p); };
  std::unique_ptr<double, decltype(release)> in(fftw_alloc_real(N), release);
  std::unique_ptr<fftw_complex, decltype(release)> out(fftw_alloc_complex(lines), release);
  if (!in || !out) throw std::bad_alloc();
  // FFTW_ESTIMATE leaves the input alone while planning; measuring would
  // overwrite it.
  generate::tryTransformWork(N);  // FFTW would end the process where it cannot allocate
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(N), in.get(), out.get(), FFTW_ESTIMATE);
  if (plan == nullptr) throw std::bad_alloc();
  std::copy(heights.begin(), heights.end(), in.get());
  fftw_execute(plan);
  fftw_destroy_plan(plan);

  Periodogram p;
  p.DOMEGA = std::numbers::pi / (static_cast<double>(N / 2) * H);
  const double scale = p.DOMEGA / 2;
  p.omega.resize(lines);
  p.amplitude.resize(lines);
  p.power.resize(lines);
  for (std::size_t k = 0; k < lines; ++k) {
    const double amplitude = std::hypot(out.get()[k][0], out.get()[k][1]) / static_cast<double>(N);
    p.omega[k] = static_cast<double>(k) * p.DOMEGA;
    p.amplitude[k] = amplitude;
    p.power[k] = amplitude * amplitude / scale;
  }
  return p;
}

Periodogram anyLengthPeriodogram(std::span<const double> heights, double H) {
  return heights.size() <= DIRECT_PERIODOGRAM_POINTS ? profilePeriodogram(heights, H)
                                                     : fastProfilePeriodogram(heights, H);
}

}  // namespace niwelak::internal
