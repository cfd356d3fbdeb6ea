#pragma once
// What a vehicle driving at a constant speed V over a road feels at its
// wheels: for each track, the height z(t) under the front wheel and its
// velocity dz/dt = V dz/dx, and the same under the rear wheel, which
// follows the front one at the wheelbase L, that is L / V later.
//
// Sample k is at t = k / rate; the front wheel is then at
// x = start + k V / rate, from the road path's start (the lead-in's, if
// any) to the profile's end (its last point, or the end of its period).
// The rear wheel is where the front one was q = L rate / V samples
// earlier, at start + (k - q) V / rate, computed in the same way, so with
// a whole number of samples q it has exactly the front's values of sample
// k - q; before the road path's start it stands where the path says
// (level, or the periodic road's end).
//
// In the time domain the spectrum is the road's through the speed: a
// wave of n cycles/m is felt at f = n V Hz, and a one-sided PSD Gd(n)
// [m^3] becomes G_t(f) = Gd(n) / V [m^2/Hz] (and G(Omega) [m^3/rad]
// becomes G(Omega) / V [m^2 s/rad] at omega = Omega V).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/analysis/road_path.h"

namespace niwelak::internal {

// Four samples per period of the shortest wave, twice its Nyquist rate,
// rounded up to a whole number of Hz: rate = ceil(4 V / shortestWave).
double defaultExcitationRate(double speed, double shortestWave);

struct WheelTrack {
  std::string label;  // the column names' number: front<label>_z_m ...
  RoadPath path;
};

struct ExcitationSettings {
  double speed = 0.0;                // V [m/s]
  double rate = 0.0;                 // [Hz]
  std::optional<double> wheelbase;   // L [m]; nothing: front wheels only
};

// A delay within this fraction of a sample from a whole number of samples
// is taken as that whole number.
inline constexpr double WHOLE_SAMPLE_TOLERANCE = 1e-9;
// More samples than this are refused: the file would hold terabytes.
inline constexpr std::uint64_t MAX_EXCITATION_SAMPLES = std::uint64_t{1} << 31;

class Excitation {
 public:
  // Nothing, with the reason in `why`, when the settings do not fit: a
  // speed or rate that is not positive, a negative wheelbase, tracks of
  // different extent, or too many samples.
  static std::optional<Excitation> make(std::vector<WheelTrack> tracks, const ExcitationSettings& settings,
                                        std::string& why);

  std::uint64_t samples() const { return samples_; }
  bool hasRear() const { return settings_.wheelbase.has_value(); }
  double delaySamples() const { return delay_; }  // q, possibly whole
  double time(std::uint64_t k) const;             // t of sample k [s]
  const ExcitationSettings& settings() const { return settings_; }

  // "t_s,front1_z_m,front1_dzdt_m_per_s,rear1_z_m,rear1_dzdt_m_per_s,..."
  std::string header() const;
  std::size_t columns() const;  // values of a row after t
  // The row of sample k, in the header's order after t.
  void row(std::uint64_t k, std::span<double> out) const;

  // The header line, `comments` (whole lines, each ending in a line feed)
  // and every row, as CSV, the rows computed and formatted on up to
  // `threads` threads (the same bytes for any number).  Empty, or what
  // failed.
  std::string write(std::FILE* out, const std::string& comments = {}, unsigned threads = 1) const;
  // The least that write() puts out: the header, the comments and the
  // times exactly, each value at its shortest ("0" and the comma before
  // it); what the values take beyond that is known only once they are
  // computed.
  std::uint64_t leastBytes(const std::string& comments = {}) const;
  // What the rows take of it, counted on up to `threads` threads.
  std::uint64_t leastRowBytes(unsigned threads) const;

 private:
  Excitation(std::vector<WheelTrack> tracks, const ExcitationSettings& settings)
      : tracks_(std::move(tracks)), settings_(settings) {}
  double position(double k) const;

  std::vector<WheelTrack> tracks_;
  ExcitationSettings settings_;
  double start_ = 0.0;
  double delay_ = 0.0;
  std::uint64_t samples_ = 0;
};

}  // namespace niwelak::internal
