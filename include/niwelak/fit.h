#pragma once
// What a measured (or generated) road is made of, in the generator's own
// terms: the level Gd(n0) of its spectrum, its waviness (one free slope, or
// two slopes broken at n0 = 0.1 cycles/m), and the coherence coefficient
// WKO between its tracks, each with a confidence interval; and the options
// that make statistically equivalent roads from such a fit.
//
// Coherence: between two tracks dy apart the generator's model has the
// magnitude-squared coherence (MSC) exp(-2 WKO dy OMEGA / OMEGA0).  The
// estimate is Welch's: Hann-windowed segments overlapping by half, each
// segment's mean taken out, cross and auto spectra averaged line by line,
// MSC = |Pab|^2 / (Paa Pbb).  Its looks are the segments, fewer in effect
// for the overlap: n = K^2 / (K + 2 (K - 1) rho), rho = 1/36 for the Hann
// window at half overlap.  Each line's interval is Fisher's: atanh of the
// coherence (the square root of the MSC) is near normal with variance
// 1 / (2 n - 2).  WKO is the maximum-likelihood fit of the model to the
// even lines (neighbours share the window's leakage, and the first line
// the mean each segment loses) under the exact
// distribution of an MSC estimate of n independent looks,
//   p(c) = (n - 1) (1 - g)^n (1 - c)^(n - 2) 2F1(n, n; 1; g c),  g = true MSC,
// where g is the model's coherence as the window sees it: exp(-WKO dy
// OMEGA) averaged over the window's response |W|^2 about the line,
// weighted by the tracks' spectrum (a power law fitted to their auto
// spectra over the fitted lines), squared.  On a short road WKO rests on
// the few lines of its short segments where the tracks still cohere (on
// 102.4 m, segments of 12.8 m, the first four or five), so that
//  - the maximum is biased high by O(1 / information), by 2 % to 5 %
//    there; it loses that first-order bias (Cox and Snell's, from the
//    exact law's expectations at the estimate), rather than taking longer
//    segments, which would leave fewer looks per line, or shorter ones,
//    whose wider lobe averages the coherence over more;
//  - its likelihood is skewed (flat towards high WKO, where the coherence
//    and its information fade): the interval is the likelihood ratio's,
//    where the log-likelihood falls chi-square(1, confidence) / 2 below its
//    maximum, bounded at 0 and infinite above when the lines never make a
//    high WKO that unlikely; Wald's symmetric interval from the curvature
//    covered 91 % of seeds on 100 m.
// The window's average matters as much: left out, it pulls WKO 0.5 on
// 100 m some 2 % low.
//
// Spectrum: maximum likelihood on the band-averaged PSD estimate of
// psd.h (its rows of M lines are the PSD times chi-square with 2M degrees
// of freedom over 2M, the lines' own exponential law summed), the model's
// logarithm linear in its parameters (ln Gd(n0) and one or two slopes).
// The estimates lose the first-order bias of maximum likelihood (which
// moves the slope below n0, fitted to a few tens of lines, by some 0.05),
// and their intervals are Wald's, from the Fisher information; the level
// of waviness 2 is iso8608Level's, whose interval is exact.  The bands used
// are those iso8608Level reads its level from, the tyre filter of a
// generated road divided out.  Pooled over tracks, the rows every track has
// are averaged and each counts the looks the tracks' coherence leaves it
// (M T^2 / sum over all pairs i, j of their model MSC at its frequency).
//
// A road that does not repeat (FitOptions::periodic false) is read through
// the tapered estimate of iso8608.h, whose neighbouring lines share
// leakage: its slopes are fitted to the even lines alone, as good as
// independent, by weighted least squares on the rows' logarithms (each
// less digamma(m) - ln m, weighted by 1 / trigamma(m), m its looks), which
// stays unbiased where a handful of single lines carry the slope below n0;
// the level loses exp(variance / 2), and the intervals are Wald's from the
// same weights.  Its level of waviness 2 is iso8608Level's.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "niwelak/api.h"
#include "niwelak/iso8608.h"
#include "niwelak/kurtosis.h"
#include "niwelak/psd.h"
#include "niwelak/road.h"

namespace niwelak {

// A fitted figure with its confidence interval.
struct Interval {
  double value = 0.0, low = 0.0, high = 0.0;
  bool covers(double truth) const { return low <= truth && truth <= high; }
};

struct CoherenceOptions {
  // The length of each segment [m], rounded to an even number of points;
  // default: an eighth of the profile.
  std::optional<double> windowLength;
  // The lines WKO is fitted to [rad/m]; default: every line.
  std::optional<double> omegaLow, omegaHigh;
  double confidence = 0.95;
  // From the tracks' first differences (their slopes) rather than their
  // heights: the same filter on both tracks leaves their coherence as it
  // was, and the slopes' far flatter spectrum leaks far less through the
  // window's side lobes from the long waves, where the tracks are most
  // alike, into the short ones.
  bool differenced = true;
};

struct CoherenceRow {
  double omega = 0.0;          // [rad/m]
  double msc = 0.0;            // estimated magnitude-squared coherence
  double low = 0.0, high = 0.0;  // its interval (Fisher's z)
  double model = 0.0;          // exp(-2 WKO dy OMEGA) at the fitted WKO
  bool fitted = false;         // among the lines WKO is fitted to
};

struct CoherenceEstimate {
  double spacing = 0.0;  // dy [m]
  double DOMEGA = 0.0;   // line spacing of a segment [rad/m]
  std::size_t segmentPoints = 0, segments = 0;
  double looks = 0.0;    // n, the independent looks the segments count for
  // The exponent of the tracks' (differenced) spectrum over the fitted
  // lines, a power law in OMEGA, which weighs the window's average.
  double spectrumTilt = 0.0;
  double confidence = 0.95;
  std::vector<CoherenceRow> rows;  // lines 1 .. L/2 - 1
  Interval wko;                    // WKO [1]
  std::size_t linesFitted = 0;
};

// Error (InvalidArgument) for tracks of different lengths or steps, a
// spacing that is not positive, heights that are not finite, a window that
// does not fit (at least 4 points, and 8 segments) or no line to fit WKO to.
NIWELAK_API CoherenceEstimate coherenceEstimate(std::span<const double> a, std::span<const double> b, double step,
                                                double spacing, const CoherenceOptions& options = {});

// The spectrum of one track, or of all of them pooled.
struct SpectrumFit {
  RoadLevel level;        // iso8608Level: waviness 2 through n0
  Interval levelFree;     // Gd(n0) [m^3] of the free slope
  Interval waviness;      // the free slope
  // Two slopes, when the bands reach at least two rows either side of n0.
  struct TwoSlopes {
    Interval level;       // Gd(n0) [m^3] where the two slopes meet
    Interval low, high;   // w1 below n0, w2 above it
  };
  std::optional<TwoSlopes> twoSlopes;
  std::size_t bands = 0;  // rows of the estimate fitted
  std::size_t lines = 0;  // the periodogram lines they average
  double omegaLow = 0.0, omegaHigh = 0.0;  // the lines' range [rad/m]
  // The excess kurtosis of the track's heights with the interval a
  // Gaussian road of its autocorrelation gives it (kurtosis.h): an
  // interval above 0 says its tails are heavier than the Gaussian model's,
  // for which generate's --kurtosis (excess + 3) makes a Laplace road.  Nothing for the pooled
  // fit, and for heights all equal.
  std::optional<KurtosisEstimate> kurtosis;
};

struct FitOptions {
  // The band a generated road records (as for iso8608Level).
  std::optional<GeneratedBand> generated;
  std::optional<double> coherenceWindow;  // [m], as CoherenceOptions::windowLength
  double confidence = 0.95;
  // The road repeats after its last point (generate's default): its
  // spectrum is read from the plain periodogram; any other road, every
  // measured one, from its tapered differences (iso8608.h).
  bool periodic = false;
};

struct RoadFit {
  double step = 0.0;              // [m]
  std::size_t points = 0;         // per track
  std::vector<double> positions;  // lateral positions of the tracks [m]
  std::vector<SpectrumFit> tracks;
  std::optional<SpectrumFit> pooled;  // two tracks or more
  // Every pair of tracks i < j, and WKO from all of them together (the
  // maximum of their summed log-likelihoods); nothing for one track.
  std::vector<CoherenceEstimate> pairs;
  std::optional<Interval> wko;
  double confidence = 0.95;
  std::optional<GeneratedBand> generated;  // as given
};

// Error (InvalidArgument) for no track, tracks of different lengths,
// positions that do not match the tracks or coincide, or a track whose
// spectrum cannot be fitted (too short: fewer than 3 bands).
NIWELAK_API RoadFit fitRoad(const std::vector<std::span<const double>>& tracks, double step,
                            const std::vector<double>& positions, const FitOptions& options = {});

// The fit as a small JSON text, and back: the fitted figures, the band,
// step, points, tracks and their spacing, and `provenance` (where the
// fitted road came from) under "source".
struct SavedFit {
  double gdN0 = 0.0;          // [m^3] at n0
  double waviness = 2.0;      // one slope
  std::optional<double> slopeLow, slopeHigh;  // two slopes, when chosen
  double wko = 0.2;
  double step = 0.1;
  std::size_t points = 1024;
  int tracks = 1;
  double trackSpacing = 0.7;
  double waveLow = 0.1, waveHigh = 100.0, tyreHalfLength = 0.0;
  bool periodic = false;
  Provenance source;
  std::string json;           // the text it was read from (empty when made here)
};
// The figures of a fit: the pooled spectrum (or the one track's), the two
// slopes when their interval does not contain the free slope's value, WKO
// from the pairs (or 0.2 for one track).
NIWELAK_API SavedFit savedFit(const RoadFit& fit, bool periodic, const Provenance& source = {});
NIWELAK_API std::string fitJson(const SavedFit& fit);
// Error (InvalidArgument) "what is wrong" for a text that is not a fit.
NIWELAK_API SavedFit parseFitJson(const std::string& text);
// The options of `generate` for statistically equivalent roads: level,
// slope(s), band, step, points, tracks, spacing and WKO of the fit.
NIWELAK_API GenerateOptions fitOptions(const SavedFit& fit);

}  // namespace niwelak

namespace niwelak {

struct RoadFile;

// The fit of the tracks of one realization of a file (readRoads): what the
// file records of itself (the band and tyre filter of a generated road,
// the tracks' positions or spacing, whether it repeats) is taken from it.
struct FileFitOptions {
  std::optional<int> realization;  // default: the first profile's
  std::optional<double> spacing;   // [m]: when the file does not give the tracks' positions
  std::optional<double> coherenceWindow;
  double confidence = 0.95;
};
struct FileFit {
  RoadFit fit;
  SavedFit saved;                  // with the file's provenance as its source
  std::vector<std::string> names;  // of the profiles fitted, as the file names them
  std::string positionsFrom;       // where the lateral positions came from, in words
};
// Error (InvalidArgument) when the file holds no profile of that
// realization, its tracks' positions are unknown, or the fit fails.
NIWELAK_API FileFit fitRoadFile(const RoadFile& file, const std::string& path, const FileFitOptions& options = {});

}  // namespace niwelak
