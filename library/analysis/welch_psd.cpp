#include "library/analysis/welch_psd.h"

#include <fftw3.h>
#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "library/analysis/psd_estimate.h"
#include "library/generate/transform_memory.h"

namespace niwelak::internal {

std::optional<niwelak::PsdEstimate> welchPsd(std::span<const double> heights, double step,
                                             const WelchOptions& options, std::string& why) {
  const std::size_t N = heights.size();
  if (!(step > 0.0) || !std::isfinite(step)) {
    why = "the step is not a positive number";
    return std::nullopt;
  }
  const std::size_t L = options.segmentPoints > 0 ? options.segmentPoints : N / 16 * 2;
  if (L % 2 != 0 || L < 4 || L > N) {
    why = fmt::format("Welch's segments need an even number of points, at least 4 and at most the profile's {}; "
                      "{} do not fit",
                      N, L);
    return std::nullopt;
  }
  const std::size_t hop = L / 2;
  const std::size_t K = (N - L) / hop + 1;

  std::vector<double> w(L);
  double power = 0.0;
  for (std::size_t j = 0; j < L; ++j) {
    w[j] = 0.5 * (1.0 - std::cos(2 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(L)));
    power += w[j] * w[j];
  }

  const auto release = [](void* p) { fftw_free(p); };
  std::unique_ptr<double, decltype(release)> in(fftw_alloc_real(L), release);
  std::unique_ptr<fftw_complex, decltype(release)> out(fftw_alloc_complex(L / 2 + 1), release);
  if (!in || !out) throw std::bad_alloc();
  generate::tryTransformWork(L);  // FFTW would end the process where it cannot allocate
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(L), in.get(), out.get(), FFTW_ESTIMATE);
  if (plan == nullptr) throw std::bad_alloc();
  std::vector<double> sum(L / 2 + 1, 0.0);
  for (std::size_t s = 0; s < K; ++s) {
    const std::span<const double> segment = heights.subspan(s * hop, L);
    long double total = 0.0L;
    for (double z : segment) total += z;
    const double mean = static_cast<double>(total / static_cast<long double>(L));
    for (std::size_t j = 0; j < L; ++j) in.get()[j] = w[j] * (segment[j] - mean);
    fftw_execute(plan);
    for (std::size_t k = 0; k <= L / 2; ++k) {
      sum[k] += out.get()[k][0] * out.get()[k][0] + out.get()[k][1] * out.get()[k][1];
    }
  }
  fftw_destroy_plan(plan);

  // Correlation of the periodograms of segments m hops apart.
  double spread = 0.0;
  for (std::size_t m = 1; m < K && m * hop < L; ++m) {
    double overlap = 0.0;
    for (std::size_t j = 0; j + m * hop < L; ++j) overlap += w[j] * w[j + m * hop];
    const double rho = overlap * overlap / (power * power);
    spread += (1.0 - static_cast<double>(m) / static_cast<double>(K)) * rho;
  }

  niwelak::PsdEstimate e;
  e.method = PsdMethod::Welch;
  e.sampled = true;
  e.segmentPoints = L;
  e.segments = K;
  e.dof = 2.0 * static_cast<double>(K) / (1.0 + 2.0 * spread);
  e.DOMEGA = 2 * std::numbers::pi / (static_cast<double>(L) * step);
  e.confidence = options.confidence;
  // One-sided per angular frequency: E |X_k|^2 = G(OMEGA_k) (2 pi / 2 step) sum w^2.
  const double scale = step / (std::numbers::pi * power * static_cast<double>(K));
  const IntervalFactors f = exponentialMeanInterval(e.dof / 2.0, options.confidence);
  for (std::size_t k = 1; k < L / 2; ++k) {
    PsdRow r;
    r.omega = static_cast<double>(k) * e.DOMEGA;
    r.omegaFrom = r.omega - 0.5 * e.DOMEGA;
    r.omegaTo = r.omega + 0.5 * e.DOMEGA;
    r.G = sum[k] * scale;
    r.Glow = r.G * f.low;
    r.Ghigh = r.G * f.high;
    r.variance = r.G * e.DOMEGA;
    r.lines = static_cast<double>(K);
    r.dof = e.dof;
    e.rows.push_back(r);
  }
  return e;
}

}  // namespace niwelak::internal
