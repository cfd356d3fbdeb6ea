#include "library/analysis/fast_periodogram.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <new>
#include <numbers>
#include <stdexcept>

#include "library/generate/transform_memory.h"

namespace niwelak::internal {

namespace {

// The transform of the heights once `in` holds them, `release` called
// as soon as it may be: each buffer goes before the next is taken.
Periodogram periodogramOf(std::size_t N, double H, const std::function<void(double*)>& fill,
                          const std::function<void()>& release) {
  if (N < 2 || N % 2 != 0 || !(H > 0.0)) {
    throw std::invalid_argument("periodogram needs an even number of heights and a positive step");
  }
  const std::size_t lines = N / 2 + 1;
  const auto free = [](void* p) { fftw_free(p); };
  std::unique_ptr<double, decltype(free)> in(fftw_alloc_real(N), free);
  if (!in) throw std::bad_alloc();
  fill(in.get());
  release();
  std::unique_ptr<fftw_complex, decltype(free)> out(fftw_alloc_complex(lines), free);
  if (!out) throw std::bad_alloc();
  // FFTW_ESTIMATE leaves the input alone while planning (measuring would
  // overwrite it), and its plan depends on the sizes and alignment alone.
  generate::tryTransformWork(N);  // FFTW would end the process where it cannot allocate
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(N), in.get(), out.get(), FFTW_ESTIMATE);
  if (plan == nullptr) throw std::bad_alloc();
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  in.reset();  // the copy of the heights goes before the periodogram's rows come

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

}  // namespace

Periodogram fastProfilePeriodogram(std::span<const double> heights, double H) {
  return periodogramOf(
      heights.size(), H, [&](double* in) { std::copy(heights.begin(), heights.end(), in); }, [] {});
}

Periodogram fastProfilePeriodogram(std::vector<double>&& heights, double H) {
  return periodogramOf(
      heights.size(), H, [&](double* in) { std::copy(heights.begin(), heights.end(), in); },
      [&] { std::vector<double>().swap(heights); });
}

Periodogram anyLengthPeriodogram(std::span<const double> heights, double H) {
  return heights.size() <= DIRECT_PERIODOGRAM_POINTS ? profilePeriodogram(heights, H)
                                                     : fastProfilePeriodogram(heights, H);
}

}  // namespace niwelak::internal
