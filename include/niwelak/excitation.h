#pragma once
// What a vehicle driving at a constant speed V over a road feels at its
// wheels: for each track the height z(t) under the front wheel and its
// velocity dz/dt = V dz/dx, and the same under the rear wheel, which
// follows at the wheelbase L, L / V later.  Sample k is at t = k / rate,
// the front wheel then at x = start + k V / rate, from the start of the
// road path (its lead-in's, if any) to the profile's end.
//
// Between its points a profile is a cubic spline: periodic for a road that
// repeats after its last point, not-a-knot for one that does not, or the
// program's own spline table for a block of a results file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "niwelak/api.h"
#include "niwelak/provenance.h"
#include "niwelak/results.h"

namespace niwelak {

struct ExcitationTrack {
  std::string label;                // the columns' number: front<label>_z_m ...
  std::string name;                 // how a message names it ("block 2"), or empty
  std::span<const double> heights;  // at x0 + i step
  // A lead-in a file holds before x0, at the same step (the road then
  // does not repeat).
  std::span<const double> leadIn;
  double x0 = 0.0, step = 0.0;
  bool periodic = false;            // the road repeats after its last point
  // When set, the block's spline table is the curve, and the fields above
  // are not used.
  const ResultsBlock* block = nullptr;
};

struct ExcitationSettings {
  double speed = 0.0;                // V [m/s]
  std::optional<double> rate;        // [Hz]; default: four samples per period of the shortest wave, 2 step
  std::optional<double> wheelbase;   // L [m]; nothing: front wheels only
  // A lead-in the wheels start on [m]: flat at 0, then fading the road in
  // over its last `blend` metres (default half of it).
  double leadIn = 0.0;
  std::optional<double> blend;
  // Whether the excitation reads the tracks' heights through their spans
  // for as long as it lives instead of keeping a copy of them: a copy of
  // the road less in memory, but the heights must then outlive it.
  bool borrowHeights = false;
};

// Four samples per period of the shortest wave, rounded up to whole Hz.
NIWELAK_API double defaultExcitationRate(double speed, double shortestWave);

struct ExcitationData;

class NIWELAK_API Excitation {
 public:
  // Error (InvalidArgument) when the settings or tracks do not fit: a
  // speed or rate that is not positive, a negative wheelbase, tracks of
  // different extent, a lead-in blend longer than a road that does not
  // repeat, or too many samples.
  Excitation(const std::vector<ExcitationTrack>& tracks, const ExcitationSettings& settings);

  std::uint64_t samples() const;
  double rate() const;              // [Hz]
  bool hasRear() const;
  double delaySamples() const;      // L rate / V, possibly whole
  double time(std::uint64_t k) const;   // [s]
  double roadStartTime() const;     // when the front wheels reach the profile's first point [s]
  double leadInBlend() const;       // the blend in effect [m]; 0 without a lead-in

  // "t_s,front1_z_m,front1_dzdt_m_per_s,rear1_z_m,rear1_dzdt_m_per_s,..."
  std::string header() const;
  std::size_t columns() const;      // values of a row after t
  // Rows first .. first + count - 1, row after row, into `out`
  // (count columns() values); the values of sample k do not depend on
  // the rows computed with it.
  void rows(std::uint64_t first, std::uint64_t count, std::span<double> out) const;

  // The header line, the facts as comment lines (provenance.h) and every
  // row as CSV, to a path as the tool writes its output (files.h);
  // Error (File) when it cannot be written.  The rows are computed and
  // formatted in pieces on `threads` threads (0: one per hardware thread)
  // and written in order, a few pieces in hand at a time: the same bytes
  // for any number of threads.
  void writeCsv(const std::string& path, const Provenance& facts = {}) const;
  void writeCsv(const std::string& path, const Provenance& facts, unsigned threads) const;
  // The least that writeCsv writes: the header, comments and times
  // exactly, each value at its shortest; a file system without that much
  // room is refused before anything is written.
  std::uint64_t leastCsvBytes(const Provenance& facts = {}) const;

 private:
  std::shared_ptr<const ExcitationData> data_;
};

}  // namespace niwelak
