#include "library/generate/road_synthesizer.h"

#include "library/generate/road_target.h"

#include <fftw3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "library/generate/complex_gaussian_stream.h"
#include "library/generate/counter_gaussian_lines.h"
#include "library/generate/local_variance.h"
#include "library/generate/parallel_for.h"
#include "library/generate/transform_memory.h"

namespace niwelak::generate {
namespace {

// FFTW's planner is not reentrant; executing a plan is.
std::mutex& plannerMutex() {
  static std::mutex mutex;
  return mutex;
}

// rho = exp(-a k) and 1 - rho^2 follow the lines by recurrences that
// restart from the exact values every RESTART lines (see mixLines); a run
// of lines begins on a restart, so that it computes what one pass over
// all lines would.
constexpr std::size_t RESTART = 64;
constexpr std::size_t LINES_PER_RUN = 64 * RESTART;

// Below this many lines a realization is not worth a second thread.
constexpr std::size_t LINES_FOR_THREADS = std::size_t{1} << 15;

std::complex<double>* spectrum(const Realization& out, int t) {
  return reinterpret_cast<std::complex<double>*>(out.slot(t));
}

}  // namespace

RoadSynthesizer::RoadSynthesizer(const GenerationPlan& plan, Interruption interrupted)
    : plan_(plan), model_(plan.spectrum, plan.omegaStep, plan.spectralLines()), interrupted_(std::move(interrupted)) {
  if (plan_.keepsAmplitudes()) {
    amplitude_.resize(plan_.spectralLines() + 1);
    const std::size_t lines = plan_.spectralLines();
    if (counterStream()) {
      // The same formula as each realization's own, so that a realization
      // does not depend on how many are made beside it.
      constexpr std::size_t PER_RUN = std::size_t{1} << 14;
      parallelFor((lines + PER_RUN - 1) / PER_RUN, plan_.threads, [&](std::size_t r) {
        if (interrupted_ && interrupted_()) throw Interrupted{};
        for (std::size_t k = 1 + r * PER_RUN; k <= std::min(lines, (r + 1) * PER_RUN); ++k) amplitude_[k] = amplitude(k);
      });
    } else {
      model_.variances(1, std::span<double>(amplitude_).subspan(1), plan_.threads, interrupted_);
      for (std::size_t k = 1; k <= lines; ++k) {
        amplitude_[k] = model_.sign(k) * std::sqrt(k < lines ? amplitude_[k] / 2.0 : amplitude_[k]);
      }
    }
    kept_ = true;
  }

  // Planned once on a scratch slot and then executed on every realization's
  // slots, which share its alignment.  FFTW_ESTIMATE picks the algorithm
  // from the size alone: measuring would let timing noise choose it, and
  // with it the last bits of the heights.  FFTW's own threads are not used:
  // its threaded plans differ in the last bits with the number of threads.
  const std::size_t points = plan_.synthesizedPoints;
  const auto planInverse = [points]() -> fftw_plan_s* {
    try {
      Realization scratch(1, points);
      std::lock_guard lock(plannerMutex());
      tryTransformWork(points);
      return fftw_plan_dft_c2r_1d(static_cast<int>(points), reinterpret_cast<fftw_complex*>(scratch.slot(0)),
                                  scratch.slot(0), FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    } catch (const std::bad_alloc&) {
      return nullptr;  // told when the plan is needed
    }
  };
  try {
    inverse_ = std::async(std::launch::async, planInverse).share();
  } catch (const std::system_error&) {
    // No thread to spare (no room for its stack): planned when first needed.
    inverse_ = std::async(std::launch::deferred, planInverse).share();
  }
  if (plan_.laplace()) {
    {
      Realization scratch(1, points);
      std::lock_guard lock(plannerMutex());
      forward_ = fftw_plan_dft_r2c_1d(static_cast<int>(points), scratch.slot(0),
                                      reinterpret_cast<fftw_complex*>(scratch.slot(0)), FFTW_ESTIMATE);
    }
    if (forward_ == nullptr || inverse_.get() == nullptr) throw std::bad_alloc();
    shape_ = shapeForKurtosis();
  }
}

// Given the local variance V, the heights are Gaussian with the variance
// s2(x) = sum_s g(x - s)^2 V(s) / N, g the kernel (the inverse transform of
// the lines' amplitudes), and so their kurtosis is 3 E[s2^2] / E[s2]^2.
// With V gamma of mean 1 and variance 1 / shape, independent between
// stretches b of the hold, s2(x) = sum_b V_b w_b(x) / N with
// w_b(x) = sum_{s in b} g(x - s)^2, and
//   kurtosis = 3 (1 + C / shape),  C = mean_x sum_b w_b(x)^2 / (sum_s g(s)^2)^2,
// the mean over x being what every point has, since the stretches begin
// at a uniformly drawn point.  C is 1 when one stretch holds the whole road
// and falls as the hold shortens beside the kernel's width.  By the
// circle's symmetry, sum_x w_b(x)^2 = sum_{|d| < m} (m - |d|) R(d) for a
// stretch of m points, R the circular autocorrelation of g^2.
double RoadSynthesizer::shapeForKurtosis() const {
  const std::size_t n = plan_.synthesizedPoints;
  const std::size_t lines = plan_.spectralLines();
  Realization scratch(1, n);
  auto* z = reinterpret_cast<std::complex<double>*>(scratch.slot(0));
  z[0] = 0.0;
  for (std::size_t k = 1; k <= lines; ++k) z[k] = amplitude(k);
  fftw_execute_dft_c2r(inverse_.get(), reinterpret_cast<fftw_complex*>(scratch.slot(0)), scratch.slot(0));
  double* g = scratch.slot(0);
  double total = 0.0;
  for (std::size_t x = 0; x < n; ++x) {
    g[x] *= g[x];
    total += g[x];
  }
  fftw_execute_dft_r2c(forward_, g, reinterpret_cast<fftw_complex*>(g));
  for (std::size_t k = 0; k <= lines; ++k) z[k] = std::norm(z[k]);
  fftw_execute_dft_c2r(inverse_.get(), reinterpret_cast<fftw_complex*>(g), g);
  // g now holds N R(d).
  const auto block = [&](std::size_t m) {
    double sum = static_cast<double>(m) * g[0];
    for (std::size_t d = 1; d < m; ++d) sum += static_cast<double>(m - d) * (g[d] + g[n - d]);
    return sum / static_cast<double>(n);
  };
  const std::size_t hold = plan_.holdPoints();
  const std::size_t whole = n / hold;
  const std::size_t rest = n - whole * hold;
  double sum = static_cast<double>(whole) * block(hold);
  if (rest > 0) sum += block(rest);
  const double c = sum / (static_cast<double>(n) * total * total);
  return 3.0 * c / (plan_.options.kurtosis - 3.0);
}

// The tracks' unit draws made white noise by the inverse transform, times
// sqrt(V(x)) of the local variance shared by every track (a rough stretch
// is rough across the road), and transformed back: lines of unit variance
// on average, as the Gaussian road's, since V has mean 1 and is
// independent of the noise; the mean line is dropped, as there.
void RoadSynthesizer::modulate(std::uint64_t index, Realization& out, unsigned threads, bool drawn) const {
  const std::size_t n = plan_.synthesizedPoints;
  const std::size_t lines = plan_.spectralLines();
  const std::vector<double> variance =
      localVariance(plan_.options.seed, index, n, plan_.holdPoints(), shape_);
  fftw_plan_s* inverse = inverse_.get();
  parallelFor(static_cast<std::size_t>(plan_.tracks()), threads, [&](std::size_t t) {
    double* slot = out.slot(static_cast<int>(t));
    std::complex<double>* s = spectrum(out, static_cast<int>(t));
    if (!drawn) {
      for (std::size_t k = 1; k <= lines; ++k) ComplexGaussianStream::fromPair(s[k]);
    }
    s[lines] = std::sqrt(2.0) * s[lines].real();
    fftw_execute_dft_c2r(inverse, reinterpret_cast<fftw_complex*>(slot), slot);
    const double scale = 1.0 / static_cast<double>(n);
    for (std::size_t x = 0; x < n; ++x) slot[x] *= std::sqrt(variance[x]) * scale;
    fftw_execute_dft_r2c(forward_, slot, reinterpret_cast<fftw_complex*>(slot));
    s[0] = 0.0;
  });
}

RoadSynthesizer::~RoadSynthesizer() {
  if (forward_ != nullptr) {
    std::lock_guard lock(plannerMutex());
    fftw_destroy_plan(forward_);
  }
  fftw_plan_s* plan = inverse_.get();
  if (plan != nullptr) {
    std::lock_guard lock(plannerMutex());
    fftw_destroy_plan(plan);
  }
}

Realization RoadSynthesizer::makeRealization() const { return Realization(plan_.tracks(), plan_.synthesizedPoints); }

// A line carries the variance of its cell of the spectrum (see
// spectral_line_model.h), split evenly between the line and its
// conjugate; the Nyquist line is its own conjugate and keeps it whole.
// The sign of the tyre filter's sin x / x goes with the amplitude, so the
// filtered road is the moving average of the unfiltered one.
double RoadSynthesizer::amplitude(std::size_t k) const {
  if (kept_) return amplitude_[k];
  if (counterStream() && model_.seriesCell(k)) return model_.seriesAmplitude(k);
  const std::size_t lines = plan_.spectralLines();
  const double variance = model_.variance(k);
  return model_.sign(k) * std::sqrt(k < lines ? variance / 2.0 : variance);
}

// Lines first .. last - 1 of every track, whose slots hold the pairs of the
// tracks' own draws: made draws and mixed in place, line by line.
//
// The tracks lie on one line at equal spacing, and the exponential
// coherence on a line is Markov: track t is rho times track t - 1 plus
// sqrt(1 - rho^2) times a fresh draw.  These coefficients are the Cholesky
// factor of the coherence matrix in closed form, exact also where it is
// singular: spacing 0 or WKO = 0 give rho = 1 and identical tracks, with no
// pivoting or jitter.
//
// rho = exp(-a k) and 1 - rho^2 follow the lines by recurrences, both of
// positive terms only, so 1 - rho^2 keeps its accuracy where rho is near 1;
// they restart from the exact values every RESTART lines, which bounds
// their rounding to a few dozen units in the last place.
void RoadSynthesizer::amplitudes(std::size_t first, std::size_t count, double* out) const {
  if (kept_) {
    std::copy_n(amplitude_.begin() + static_cast<std::ptrdiff_t>(first), count, out);
  } else if (counterStream() && count > 0 && model_.seriesCell(first) && model_.seriesCell(first + count - 1)) {
    model_.seriesAmplitudes(first, count, out);
  } else {
    for (std::size_t i = 0; i < count; ++i) out[i] = amplitude(first + i);
  }
}

void RoadSynthesizer::mixLines(std::size_t first, std::size_t last, Realization& out, bool drawn) const {
  const int tracks = plan_.tracks();
  const double a = plan_.options.coherence * plan_.options.trackSpacing * plan_.omegaStep / REFERENCE_OMEGA;
  const double rhoStep = std::exp(-a);
  const double rhoSquaredStep = std::exp(-2.0 * a);
  const double oneMinusRhoSquaredStep = -std::expm1(-2.0 * a);
  double rho = 1.0;
  double oneMinusRhoSquared = 0.0;
  // The amplitudes of a few hundred lines at a time, which the counter
  // stream computes side by side.
  constexpr std::size_t CHUNK = 256;
  std::array<double, CHUNK> scales;
  for (std::size_t chunk = first; chunk < last; chunk += CHUNK) {
    const std::size_t end = std::min(last, chunk + CHUNK);
    amplitudes(chunk, end - chunk, scales.data());
    if (tracks == 1) {
      // Nothing to mix: the draw times its amplitude, as below.
      std::complex<double>* line0 = spectrum(out, 0);
      for (std::size_t k = chunk; k < end; ++k) {
        if (!drawn) ComplexGaussianStream::fromPair(line0[k]);
        line0[k] = scales[k - chunk] * line0[k];
      }
      continue;
    }
    for (std::size_t k = chunk; k < end; ++k) {
      if ((k - 1) % RESTART == 0) {
        const double exponent = a * static_cast<double>(k);
        rho = std::exp(-exponent);
        oneMinusRhoSquared = -std::expm1(-2.0 * exponent);
      } else {
        rho *= rhoStep;
        oneMinusRhoSquared = rhoSquaredStep * oneMinusRhoSquared + oneMinusRhoSquaredStep;
      }
      const double innovation = std::sqrt(oneMinusRhoSquared);
      const double scale = scales[k - chunk];

      std::complex<double>* line0 = spectrum(out, 0);
      if (!drawn) ComplexGaussianStream::fromPair(line0[k]);
      std::complex<double> mixed = line0[k];
      line0[k] = scale * mixed;
      for (int t = 1; t < tracks; ++t) {
        std::complex<double>& line = spectrum(out, t)[k];
        if (!drawn) ComplexGaussianStream::fromPair(line);
        mixed = rho * mixed + innovation * line;
        line = scale * mixed;
      }
    }
  }
}

void RoadSynthesizer::synthesize(std::uint64_t index, Realization& out, unsigned threads) const {
  const int tracks = plan_.tracks();
  const std::size_t lines = plan_.spectralLines();
  if (lines < LINES_FOR_THREADS) threads = 1;

  const bool laplace = plan_.laplace();
  const bool counter = counterStream();
  const std::size_t runs = (lines + LINES_PER_RUN - 1) / LINES_PER_RUN;
  // The counter-based draws of lines first .. last - 1 of every track,
  // straight into their slots.
  const auto drawRun = [&](std::size_t first, std::size_t last) {
    for (int t = 0; t < tracks; ++t) {
      CounterGaussianLines(plan_.options.seed, index, static_cast<std::uint32_t>(t))
          .fill(first, spectrum(out, t) + first, last - first);
    }
  };
  for (int t = 0; t < tracks; ++t) spectrum(out, t)[0] = 0.0;  // zero mean
  // The counter stream's draws start every thread of the run at once, so
  // they wait until the transform is planned: the planner's own memory and
  // the threads' stacks are not held together (the plan counts them one
  // after the other).  Meanwhile this thread alone draws and mixes the
  // first runs of lines, as the Mersenne Twister's draws run one thread a
  // track while it plans.
  std::size_t early = 0;
  if (counter && !laplace) {
    while (early < runs && inverse_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
      if (interrupted_ && interrupted_()) throw Interrupted{};
      const std::size_t first = 1 + early * LINES_PER_RUN;
      const std::size_t last = std::min(lines + 1, first + LINES_PER_RUN);
      drawRun(first, last);
      mixLines(first, last, out, true);
      ++early;
    }
  }
  if (counter && inverse_.get() == nullptr) throw std::bad_alloc();

  if (!counter) {
    // Each track's own draws first, in line order, straight into its slot:
    // the engine's pairs on one thread per track, made draws in the runs of
    // lines below, with the mixing.
    parallelFor(static_cast<std::size_t>(tracks), threads, [&](std::size_t t) {
      std::complex<double>* s = spectrum(out, static_cast<int>(t));
      ComplexGaussianStream(plan_.options.seed, index, static_cast<std::uint32_t>(t)).fillPairs(s + 1, lines);
    });
  } else if (laplace) {
    // The modulation needs every line of the noise before any is mixed.
    parallelFor(runs, threads, [&](std::size_t r) {
      if (interrupted_ && interrupted_()) throw Interrupted{};
      const std::size_t first = 1 + r * LINES_PER_RUN;
      drawRun(first, std::min(lines + 1, first + LINES_PER_RUN));
    });
  }

  if (laplace) modulate(index, out, threads, counter);

  parallelFor(runs - early, threads, [&](std::size_t r) {
    if (interrupted_ && interrupted_()) throw Interrupted{};
    const std::size_t first = 1 + (early + r) * LINES_PER_RUN;
    const std::size_t last = std::min(lines + 1, first + LINES_PER_RUN);
    // Each run draws its own lines where it mixes them, while they are in
    // the cache.
    if (counter && !laplace) drawRun(first, last);
    mixLines(first, last, out, laplace || counter);
  });

  // The Nyquist line is its own conjugate and so real; the real part of a
  // unit complex draw has variance 1/2, hence the factor sqrt 2, which
  // gives it the whole variance of its half cell.  The modulated noise's
  // Nyquist line has it already.
  for (int t = 0; t < tracks && !laplace; ++t) {
    std::complex<double>& nyquist = spectrum(out, t)[lines];
    nyquist = std::sqrt(2.0) * nyquist.real();
  }

  fftw_plan_s* inverse = inverse_.get();
  if (inverse == nullptr) throw std::bad_alloc();
  parallelFor(static_cast<std::size_t>(tracks), threads, [&](std::size_t t) {
    double* slot = out.slot(static_cast<int>(t));
    fftw_execute_dft_c2r(inverse, reinterpret_cast<fftw_complex*>(slot), slot);
  });
  scaleToTarget(plan_, out);
}

}  // namespace niwelak::generate
