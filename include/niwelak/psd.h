#pragma once
// The one-sided displacement PSD of a profile, estimated from its
// periodogram with a confidence interval, in the program's convention
// G(OMEGA) [m^3/rad] per angular frequency OMEGA [rad/m], and per spatial
// frequency n = OMEGA / (2 pi) [cycles/m] as Gd(n) = 2 pi G(OMEGA) [m^3].
//
// Bands: averages over 1/6-octave bands of lines after the slope of a road
// of waviness 2 is divided out, so a steep spectrum does not tilt a band's
// average toward its low end.  With random amplitudes a band of M lines is
// its PSD times chi-square with 2M degrees of freedom over 2M, which gives
// the interval.  Welch: Hann-windowed segments overlapping by half,
// averaged line by line.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "niwelak/api.h"
#include "niwelak/provenance.h"
#include "niwelak/results.h"
#include "niwelak/road_class.h"

namespace niwelak {

// A profile that `generate` made with this band and tyre filter: each of
// its lines carries the integral of the PSD over its own cell of
// frequency, which the estimate then takes as its reference.  Without it a
// profile's lines are taken as the PSD at their own frequencies, unfiltered,
// and its band is where its lines carry more than the rounding of its
// heights.
struct GeneratedBand {
  double waveLow = 0.1;         // WL [m]
  double waveHigh = 100.0;      // WU [m]
  double tyreHalfLength = 0.0;  // SLA [m]
};

// The band and tyre filter of a road drawn from that spectrum, as a file
// records it (RoadProfile::spectrum).
inline GeneratedBand generatedBand(const DrawnSpectrum& s) { return {s.waveLow, s.waveHigh, s.tyreHalfLength}; }

struct RoadProfile;  // files.h

enum class PsdMethod { Bands, Welch };

struct PsdOptions {
  PsdMethod method = PsdMethod::Bands;
  std::optional<GeneratedBand> generated;  // bands only
  // Bands only: the road repeats after its last point, and its plain
  // periodogram is read.  Otherwise (every measured road, a generated one
  // cut out of a longer road) the heights are differenced, the
  // differences tapered by a Hann window, and their periodogram
  // recoloured by 1 / (4 sin^2(OMEGA H / 2)): the jump from the end back
  // to the start, whose lines fall as OMEGA^-2 like a road's, no longer
  // leaks into every line.  Each line is compared with what the reference
  // road gives through the same steps, and the intervals count the
  // correlation the taper brings to neighbouring lines (dof about half of
  // 2 lines).  Line 1 is left out.
  bool periodic = false;
  // Welch: the length of each segment [m], rounded to an even number of
  // points (default: an eighth of the profile), and the confidence.
  std::optional<double> windowLength;
  double confidence = 0.95;
};

struct PsdRow {
  double omega = 0.0;                      // centre [rad/m]
  double omegaFrom = 0.0, omegaTo = 0.0;   // the lines it averages, half a line beyond either end [rad/m]
  double G = 0.0, Glow = 0.0, Ghigh = 0.0; // [m^3/rad]
  double variance = 0.0;                   // what its lines hold of the profile's variance [m^2]
  double lines = 0.0;                      // periodogram lines averaged
  double dof = 0.0;                        // degrees of freedom of the chi-square interval; infinite when exact
};

struct PsdEstimate {
  PsdMethod method = PsdMethod::Bands;
  std::vector<PsdRow> rows;  // by frequency
  double confidence = 0.95;
  // Random amplitudes: the interval is the sampling interval.  Fixed ones
  // (the program's blocks): the bounds equal the estimate, dof infinite.
  bool sampled = true;
  double DOMEGA = 0.0;       // line spacing of the periodogram (of a segment, for Welch) [rad/m]
  std::size_t segmentPoints = 0, segments = 0;  // Welch
  double dof = 0.0;                             // Welch: degrees of freedom of every line
};

// Error (InvalidArgument) for fewer than 4 heights, a step that is not
// positive, a window that does not fit the profile, or a profile with no
// line to estimate.  An odd number of heights loses its last for the bands.
NIWELAK_API PsdEstimate psdEstimate(std::span<const double> heights, double step, const PsdOptions& options = {});
// A profile of a file as the file describes it: the band and tyre filter
// of the spectrum it records, periodic only when it says so; Error
// (InvalidArgument) when the options name a band or periodicity of their own.
NIWELAK_API PsdEstimate psdEstimate(const RoadProfile& profile, const PsdOptions& options = {});
// A block of a results file: its lines as the block's class, band and
// filter say, its amplitudes as the spectrum check finds them.
NIWELAK_API PsdEstimate psdEstimate(const ResultsBlock& block, const PsdOptions& options = {});

// The road PSD G(OMEGA) [m^3/rad] a block was made from, through its tyre
// filter and zero outside its band; empty when the block does not carry
// its class and band.
NIWELAK_API std::function<double(double)> blockClassDensity(const ResultsBlock& block);
// The same for a class, band and filter.
NIWELAK_API std::function<double(double)> classDensity(const RoadClass& roadClass, const GeneratedBand& band);
// The same for the spectrum a profile was drawn from (RoadProfile::spectrum).
NIWELAK_API std::function<double(double)> classDensity(const DrawnSpectrum& spectrum);

// The estimate as CSV, in both conventions, beside the class PSD (NaN
// without one) and the ISO 8608 class limits at each frequency.
NIWELAK_API std::string psdCsv(const PsdEstimate& estimate, const std::function<double(double)>& classDensity = {});
// The same text with `facts` as comment lines after its header
// (provenance.h), to a path as the tool writes its output (files.h): the
// rows formatted in pieces on `threads` threads (0: one per hardware
// thread) and written in order, so the bytes do not depend on their
// number and the text is never whole in memory.  `classDensity` is called
// from those threads.  Error (File) when the path cannot be written.
NIWELAK_API void writePsdCsv(const std::string& path, const PsdEstimate& estimate,
                             const std::function<double(double)>& classDensity, const Provenance& facts,
                             unsigned threads = 0);

}  // namespace niwelak
