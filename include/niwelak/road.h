#pragma once
// Roads in memory and the options they are generated from (generate.h):
// any number of coherent tracks, any number of realizations, the same
// heights, bit for bit, as `niwelak-tool generate` writes for the same
// options and seed.
//
// At each spectral line k DOMEGA, DOMEGA = 2 pi / (N step), the tracks'
// complex amplitudes are independent Gaussian draws mixed so that tracks
// dy apart have the coherence exp(-WKO dy OMEGA / OMEGA0) (the
// magnitude-squared coherence is its square), each line carrying the
// integral of the road PSD over its own cell of frequency, and each track
// is one inverse real transform.  A realization depends only on the
// options and its number: not on the number of jobs, nor on how many
// realizations are made beside it, and adding tracks leaves the first ones
// as they were.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "niwelak/api.h"
#include "niwelak/provenance.h"
#include "niwelak/road_class.h"

namespace niwelak {

// The random stream a road's spectral lines are drawn from; a seed names a
// road only together with its stream.
//   Philox:  a counter-based generator (Philox4x64-10) keyed by the seed:
//            every line's draw is a function of (seed, realization, track,
//            line) alone, so a long road's lines are drawn on all its
//            threads.  The default.
//   Mt19937: a 64-bit Mersenne Twister per (seed, realization, track),
//            drawn in line order: the stream of every road made before
//            the choice existed, and of every file that names none.
enum class RandomStream { Mt19937, Philox };
inline constexpr RandomStream DEFAULT_RANDOM_STREAM = RandomStream::Philox;
// "mt19937" or "philox", as files and options name them.
inline const char* randomStreamName(RandomStream stream) {
  return stream == RandomStream::Philox ? "philox" : "mt19937";
}
// The stream of that name; nullopt for any other text.
inline std::optional<RandomStream> randomStreamNamed(std::string_view name) {
  for (const RandomStream stream : {RandomStream::Philox, RandomStream::Mt19937}) {
    if (name == randomStreamName(stream)) return stream;
  }
  return std::nullopt;
}

struct GenerateOptions {
  RoadClass roadClass;                  // WE and GWM0 (road_class.h)
  double step = 0.1;                    // DEX [m]
  std::optional<std::uint64_t> points;  // points per track (default 1024); or
  std::optional<double> length;         // the distance the last point must reach [m]
  int tracks = 2;
  double trackSpacing = 0.7;            // DEY [m]
  double waveLow = 0.1;                 // WL [m]
  double waveHigh = 100.0;              // WU [m]
  double tyreHalfLength = 0.0;          // SLA [m]; 0: no tyre filter
  double coherence = 0.2;               // WKO
  // Kurtosis of the heights: 3 makes the Gaussian road; above 3 the road
  // is a moving average of the same kernel over Gaussian white noise times
  // the square root of a local variance, gamma distributed with mean 1 and
  // held over stretches of `kurtosisHold` metres (0: the band's longest
  // wavelength WU), whose gamma shape gives the heights this kurtosis
  // while their PSD stays the road's (docs/library.md).
  double kurtosis = 3.0;
  double kurtosisHold = 0.0;
  std::uint64_t seed = 0;
  RandomStream stream = DEFAULT_RANDOM_STREAM;
  std::uint64_t realizations = 1;
  unsigned jobs = 0;                    // worker threads; 0: one per hardware thread
  std::uint64_t memoryLimitBytes = 0;   // 0: most of the physical memory
  // A lead-in before the road [m], flat at 0 and then fading the road in
  // over its last `blend` metres (default half of it); 0: none.
  double leadIn = 0.0;
  std::optional<double> blend;
  // false: each track is cut out of a periodic road at least twice as
  // long, so that its two ends differ.
  bool periodic = true;
  // A road made to a target: each realization multiplied by one factor so
  // that its heights reach it exactly (the spectrum's shape, the tracks'
  // coherence and the seed's draws stay as they are).  targetIri [m/km]:
  // the mean of its tracks' IRIs (iri.h, the standard car at 80 km/h),
  // or with targetIriEachTrack every track's own IRI, each track then
  // with its own factor.  targetRms [m]: the standard deviation of all
  // its tracks' heights together.  Over the road's points, not the
  // lead-in, which is scaled with the road it fades in.  At most one.
  std::optional<double> targetIri;
  bool targetIriEachTrack = false;
  std::optional<double> targetRms;
  // The level Gd(n0) drawn log-uniformly, from the seed, between half and
  // twice the class's own: within the ISO 8608 class for a class named by
  // its letter (its limits a factor 4 apart, the class's level their
  // geometric mean).  One level for the whole run; the road's options
  // (Road::options) then hold the drawn level, and this flag cleared, so
  // that they make the same road again.
  bool drawLevel = false;
  // For the provenance of the files written of the road (provenance.h):
  // how the writing program was run, and whether the seed was drawn
  // (randomSeed) rather than given.
  Invocation invocation;
  bool seedDrawn = false;
  // The fit the options came from (fit.h), which the provenance then
  // records under "fit." keys; empty for options given outright.
  Provenance fittedFrom;
};

inline constexpr std::uint64_t DEFAULT_POINTS = 1024;

// The options that make again the road a file of generated roads records
// in its provenance (provenance.h; RoadFile::provenance, files.h), with
// the file's own seed, class, band, tyre filter, coherence, kurtosis and
// variance hold, tracks and their spacing, step, points, lead-in and
// blend, periodicity, realizations, targets and random stream; `jobs`,
// `memoryLimitBytes` and `invocation` are left to the caller.  Generated
// with them, the heights are those of the file, bit for bit, and written
// in its format, the file's bytes but for the command line it records.
// Error (InvalidArgument), in words that follow the file's name, for
// facts of a file not made by generate, a road composed from a
// description (generate it again from that), a fact missing or not of its
// form (naming it), or a fact that is not what the others make of it (an
// edited file).
NIWELAK_API GenerateOptions regenerationOptions(const Provenance& facts);

// What a set of options comes to before anything is synthesised.
struct RoadPlan {
  std::size_t synthesizedPoints = 0;  // N of the periodic road synthesised: even, a fast transform length
  std::size_t roadPoints = 0;         // of those, the first ones kept: all, or the cut-out of a road not periodic
  std::size_t leadInPoints = 0;       // kept before the road, at x = -leadInPoints step .. -step
  std::size_t blendPoints = 0;        // the last ones of the lead-in, which fade the road in
  double omegaStep = 0.0;             // DOMEGA [rad/m]
  unsigned jobs = 1;                  // worker threads
  // Adjustments the user should be told of: points rounded up to a fast
  // transform length, a lead-in lengthened to whole steps ...
  std::vector<std::string> notes;
};

// Error (InvalidArgument), with the tool's message, for options that
// cannot be carried out.
NIWELAK_API RoadPlan planRoad(const GenerateOptions& options);

struct RoadData;  // the heights and the plan they were made by
struct RoadDescription;  // road_description.h

// The heights of every track of every realization, as the tool writes
// them: first the lead-in, if any, then the road, point i of a track at
// x = (i - leadInPoints()) step.  Tracks are numbered from the right
// (negative v) to the left, centred on the reference line.
//
// The heights stay where the synthesis left them, in one buffer: track t
// of realization r starts at data() + r realizationStride() + t
// trackStride(), its points one after another.  A Road is a value whose
// copies share that buffer, which is never changed after `generate`.
class NIWELAK_API Road {
 public:
  std::uint64_t realizations() const;
  int tracks() const;
  std::size_t points() const;  // per track: leadInPoints() + roadPoints()
  std::size_t leadInPoints() const;
  std::size_t roadPoints() const;
  double step() const;
  double x(std::size_t i) const;  // abscissa of point i [m]
  double lateralPosition(int track) const;  // v [m]
  bool periodic() const;
  const GenerateOptions& options() const;  // as given, with the jobs resolved
  const RoadPlan& plan() const;
  // The description a composed road was made from (road_description.h);
  // null for a road of one spectrum made from options.  Its options() are
  // then the road's own with its first section's spectrum, and its plan()
  // is not periodic, of synthesizedPoints = roadPoints + blendPoints (the
  // first section's road over the blend is kept after the road's points).
  const RoadDescription* description() const;

  std::span<const double> track(std::uint64_t realization, int track) const;
  const double* data() const;
  std::size_t trackStride() const;        // in doubles
  std::size_t realizationStride() const;  // in doubles

 private:
  friend struct RoadAccess;  // the library's own writers
  explicit Road(std::shared_ptr<const RoadData> data) : data_(std::move(data)) {}
  std::shared_ptr<const RoadData> data_;
};

// Told after each realization is complete, in whatever order the workers
// finish them, one call at a time: how many of how many.  Returning false
// stops the run, which then throws Error (Cancelled).
using ProgressCallback = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The memory a run may take when GenerateOptions::memoryLimitBytes is 0,
// and which bound sets it, in words: the least of most of the machine's
// memory, of the control group's limit, and what the address-space and
// data-size limits (RLIMIT_AS, RLIMIT_DATA) leave beside what the process
// already holds of them.
struct MemoryAvailable {
  std::uint64_t bytes = 0;
  std::string bound;
};
NIWELAK_API MemoryAvailable availableMemory();

// A seed from the system's entropy source, for runs that name none; print
// it, so that the run can be repeated.
NIWELAK_API std::uint64_t randomSeed();

}  // namespace niwelak
