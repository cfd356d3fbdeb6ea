#include "tool/generate/road_synthesizer.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <mutex>
#include <new>
#include <span>
#include <vector>

#include "tool/generate/complex_gaussian_stream.h"
#include "tool/generate/spectral_line_model.h"

namespace niwelak::generate {
namespace {

// FFTW's planner is not reentrant; executing a plan is.
std::mutex& plannerMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

RoadSynthesizer::RoadSynthesizer(const GenerationPlan& plan) : plan_(plan), amplitude_(plan.spectralLines() + 1) {
  // A line carries the variance of its cell of the spectrum (see
  // spectral_line_model.h), split evenly between the line and its
  // conjugate; the Nyquist line is its own conjugate and keeps it whole.
  // The sign of the tyre filter's sin x / x goes with the amplitude, so the
  // filtered road is the moving average of the unfiltered one.
  const SpectralLineModel model(plan_.spectrum, plan_.omegaStep, plan_.spectralLines());
  const std::size_t lines = plan_.spectralLines();
  model.variances(1, std::span<double>(amplitude_).subspan(1), plan_.jobs);
  for (std::size_t k = 1; k <= lines; ++k) {
    amplitude_[k] = model.sign(k) * std::sqrt(k < lines ? amplitude_[k] / 2.0 : amplitude_[k]);
  }

  // Planned once on a scratch slot and then executed on every realization's
  // slots, which share its alignment.  FFTW_ESTIMATE picks the algorithm
  // from the size alone: measuring would let timing noise choose it, and
  // with it the last bits of the heights.
  Realization scratch(1, plan_.points);
  std::lock_guard lock(plannerMutex());
  inverse_ = fftw_plan_dft_c2r_1d(static_cast<int>(plan_.points), reinterpret_cast<fftw_complex*>(scratch.slot(0)),
                                  scratch.slot(0), FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  if (inverse_ == nullptr) {
    throw std::bad_alloc();
  }
}

RoadSynthesizer::~RoadSynthesizer() {
  std::lock_guard lock(plannerMutex());
  fftw_destroy_plan(inverse_);
}

Realization RoadSynthesizer::makeRealization() const { return Realization(plan_.tracks(), plan_.points); }

void RoadSynthesizer::fillSpectra(std::uint64_t index, Realization& out) const {
  const int tracks = plan_.tracks();
  const std::size_t lines = plan_.spectralLines();
  const double dOmega = plan_.omegaStep;

  // Each track's own draws first, in line order, straight into its slot;
  // the mixing below then works in place, line by line.
  std::vector<std::complex<double>*> spectra;
  for (int t = 0; t < tracks; ++t) {
    spectra.push_back(reinterpret_cast<std::complex<double>*>(out.slot(t)));
    spectra.back()[0] = 0.0;  // zero mean
    ComplexGaussianStream(plan_.options.seed, index, static_cast<std::uint32_t>(t)).fill(spectra.back() + 1, lines);
  }

  // The tracks lie on one line at equal spacing, and the exponential
  // coherence on a line is Markov: track t is rho times track t - 1 plus
  // sqrt(1 - rho^2) times a fresh draw.  These coefficients are the
  // Cholesky factor of the coherence matrix in closed form, exact also
  // where it is singular: spacing 0 or WKO = 0 give rho = 1 and identical
  // tracks, with no pivoting or jitter.
  //
  // rho = exp(-a k) and 1 - rho^2 follow the lines by recurrences, both of
  // positive terms only, so 1 - rho^2 keeps its accuracy where rho is near
  // 1; they restart from the exact values every RESTART lines, which
  // bounds their rounding to a few dozen units in the last place.
  constexpr std::size_t RESTART = 64;
  const double a = plan_.options.coherence * plan_.options.trackSpacing * dOmega / REFERENCE_OMEGA;
  const double rhoStep = std::exp(-a);
  const double rhoSquaredStep = std::exp(-2.0 * a);
  const double oneMinusRhoSquaredStep = -std::expm1(-2.0 * a);
  double rho = 1.0;
  double oneMinusRhoSquared = 0.0;
  for (std::size_t k = 1; k <= lines; ++k) {
    if ((k - 1) % RESTART == 0) {
      const double exponent = a * static_cast<double>(k);
      rho = std::exp(-exponent);
      oneMinusRhoSquared = -std::expm1(-2.0 * exponent);
    } else {
      rho *= rhoStep;
      oneMinusRhoSquared = rhoSquaredStep * oneMinusRhoSquared + oneMinusRhoSquaredStep;
    }
    const double innovation = std::sqrt(oneMinusRhoSquared);
    const double amplitude = amplitude_[k];

    std::complex<double> mixed = spectra[0][k];
    spectra[0][k] = amplitude * mixed;
    for (std::size_t t = 1; t < spectra.size(); ++t) {
      mixed = rho * mixed + innovation * spectra[t][k];
      spectra[t][k] = amplitude * mixed;
    }
  }

  // The Nyquist line is its own conjugate and so real; the real part of a
  // unit complex draw has variance 1/2, hence the factor sqrt 2, which
  // gives it the whole variance of its half cell.
  for (int t = 0; t < tracks; ++t) {
    std::complex<double>& nyquist = spectra[static_cast<std::size_t>(t)][lines];
    nyquist = std::sqrt(2.0) * nyquist.real();
  }
}

void RoadSynthesizer::synthesize(std::uint64_t index, Realization& out) const {
  fillSpectra(index, out);
  for (int t = 0; t < plan_.tracks(); ++t) {
    fftw_execute_dft_c2r(inverse_, reinterpret_cast<fftw_complex*>(out.slot(t)), out.slot(t));
  }
}

}  // namespace niwelak::generate
