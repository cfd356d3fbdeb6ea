#pragma once
// How the spectral lines of a generated road stand for its spectrum.  Line
// k of a road of N points (k = 1 .. N/2, at OMEGA = k DOMEGA) carries the
// integral of the road PSD over its own cell of angular frequency, within
// the band:
//   cell 1        [0, 3/2 DOMEGA]
//   cell k        [(k - 1/2) DOMEGA, (k + 1/2) DOMEGA]
//   cell N/2      [(N/2 - 1/2) DOMEGA, N/2 DOMEGA], up to the Nyquist frequency.
// The cells tile [0, pi / step], so the expected variance of a road is the
// integral of the PSD over the band up to the Nyquist frequency, whatever
// its length.  A road shorter than the band's longest wave cannot hold the
// waves beyond its own length; the first cell, which starts at 0, gives
// their variance to the road's longest wave.
//
// With the tyre filter the cell integral is that of the filtered PSD, and
// a line's amplitude takes the sign of sin x / x at the line's frequency:
// the filtered road is then, line by line, the unfiltered road of the same
// draws times sqrt(filtered / unfiltered cell integral) with that sign,
// which is the moving average over 2 SLA of the unfiltered road up to the
// variation of sin x / x across a cell (at most 0.44 SLA DOMEGA of a
// line's amplitude).
//
// The generator draws its amplitudes from this model, and the analyses
// compare generated roads with it.
#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "library/generate/road_spectrum_model.h"

namespace niwelak::generate {

// Asked now and then by a long computation whether to stop; true stops it
// by throwing Interrupted.  It may be asked on any thread the computation
// runs on.
using Interruption = std::function<bool()>;
struct Interrupted {};

class SpectralLineModel {
 public:
  // `lines` = N/2 lines above the mean, spaced `omegaStep` = DOMEGA.
  SpectralLineModel(const RoadSpectrumModel& spectrum, double omegaStep, std::size_t lines);

  std::size_t lines() const { return lines_; }
  double omegaStep() const { return omegaStep_; }
  const RoadSpectrumModel& spectrum() const { return spectrum_; }

  // Edges of cell k, 1 <= k <= lines() [rad/m], before the band cuts them.
  double cellLow(std::size_t k) const;
  double cellHigh(std::size_t k) const;

  // The variance line k carries [m^2]: the PSD's integral over its cell
  // within the band.
  double variance(std::size_t k) const;
  // variance(k) for k = first, first + 1, ... into `out`, in parallel over
  // `threads` threads when there are many, asking `interrupted` between
  // runs of lines.
  void variances(std::size_t first, std::span<double> out, unsigned threads = 1,
                 const Interruption& interrupted = {}) const;

  // The expected periodogram of line k, |DFT_k|^2 / (N^2 DOMEGA / 2)
  // [m^3/rad], the convention in which a line of the interactive program
  // equals its PSD: variance / DOMEGA, and for the real Nyquist line
  // 2 variance / DOMEGA.
  double meanPeriodogram(std::size_t k) const;
  double meanPeriodogramOf(std::size_t k, double variance) const;

  // A line's amplitude sqrt(variance(k) / 2) by a cheaper formula, for
  // the cells seriesCell() admits: whole cells inside the band, of one
  // power law and no filter, at least SERIES_FIRST_LINE lines up.  There
  // the cell integral is GWM0 DOMEGA^(1-WE) k^-WE S(k), with S the midpoint
  // series of (1 + t/k)^-WE over t in [-1/2, 1/2]: one logarithm and one
  // exponential per line instead of four transcendentals.  Within 1e-13
  // of the amplitude of variance(k) (the series' remainder is below 1e-17,
  // the rest is the rounding of k^(-WE/2) in exp and log).  The
  // counter-based stream draws its amplitudes this way; the roads of the
  // Mersenne Twister keep variance(k).
  static constexpr std::size_t SERIES_FIRST_LINE = 32;
  bool seriesCell(std::size_t k) const;
  double seriesAmplitude(std::size_t k) const;
  // seriesAmplitude(k) for k = first .. first + count - 1, every one a
  // series cell, into `out`, in the processor's vector lanes (the same
  // bits as one at a time).  The series cells are one run of lines, so
  // its two ends tell whether a run is all of them.
  void seriesAmplitudes(std::size_t first, std::size_t count, double* out) const;

  // +1, or -1 where the tyre filter's sin x / x is negative at k DOMEGA.
  double sign(std::size_t k) const;

  // Whether the band reaches below the road's longest wave, so that the
  // first line also carries the waves the road cannot hold.
  bool lumpsLongerWaves() const { return spectrum_.omegaLow < omegaStep_; }

 private:
  // Cells well inside the band and narrow against both the power law's
  // scale and the filter's period take a fixed Gauss rule (see the .cpp).
  bool quickCell(std::size_t k) const;
  double quickFilteredVariance(std::size_t k) const;

  RoadSpectrumModel spectrum_;
  double omegaStep_;
  std::size_t lines_;
  // sin and cos of SLA * (DOMEGA / 2) * t_i at the rule's nodes t_i.
  std::array<double, 6> nodeSine_{}, nodeCosine_{};
  // The midpoint series' coefficients in 1 / k^2, and sqrt(GWM0
  // DOMEGA^(1-WE) / 2); seriesScale_ 0 where the series is not used.
  std::array<double, 6> seriesTerms_{};
  double seriesScale_ = 0.0;
};

}  // namespace niwelak::generate
