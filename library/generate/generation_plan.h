#pragma once
// What the user asks of `generate`, and the checked, completed plan the
// synthesis runs from.  Every refusal comes back as a message, never as an
// exception or an exit, so the caller decides how to report it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "niwelak/road.h"
#include "library/generate/invocation.h"
#include "library/generate/road_class_selection.h"
#include "library/generate/road_spectrum_model.h"
#include "library/generate/transform_memory.h"

namespace niwelak::generate {

// The options are the public GenerateOptions (niwelak/road.h), with its
// DEFAULT_POINTS; the plan adds what the synthesis needs besides them.
inline constexpr std::uint64_t MAX_POINTS = std::uint64_t{1} << 30;
inline constexpr int MAX_TRACKS = 10000;
// The slope exponents a road may have: beyond them the power law over any
// band spans more than the doubles.
inline constexpr double MIN_WE = 0.0;
inline constexpr double MAX_WE = 10.0;
// Bounds of the expected variance of the heights [m^2]: below, the
// variances of single lines lose their digits in subnormal numbers;
// above, the transform's sums approach overflow.
inline constexpr double MIN_VARIANCE = 1e-280;
inline constexpr double MAX_VARIANCE = 1e280;
inline constexpr double MAX_KURTOSIS = 30.0;

// The public RoadPlan (synthesizedPoints N, roadPoints, leadInPoints,
// blendPoints, omegaStep = DOMEGA = 2 pi / (N step), jobs: realizations
// synthesised at once, each on threads / jobs threads; notes), and what the
// synthesis needs besides it.
struct GenerationPlan : RoadPlan {
  GenerateOptions options;  // as given, with jobs resolved
  RoadSpectrumModel spectrum;
  unsigned threads = 1;     // threads of the run: --jobs, or one per hardware thread
  std::uint64_t spareRealizations = 0;  // beyond one per job, within the memory limit
  // With GenerateOptions::drawLevel: the class's own level Gd(n0) [m^3],
  // about which the one in `options` was drawn.
  std::optional<double> drawnAbout;
  // A road composed from a description (road_description.h), null for a
  // road of one spectrum; with it each section's level Gd(n0) [m^3] as
  // the section was planned (a drawn level drawn, 0 for a flat section).
  std::shared_ptr<const RoadDescription> description;
  std::vector<double> sectionLevels;

  int tracks() const { return options.tracks; }
  std::size_t spectralLines() const { return synthesizedPoints / 2; }  // lines 1..N/2 above the mean
  // Lateral position of a track [m], tracks centred on the reference line
  // and numbered from the right (negative v) to the left.
  double lateralPosition(int track) const;
  // Storage that one realization occupies while it is synthesised.
  std::uint64_t bytesPerRealization() const;
  // What the run holds besides its realizations: the transform's tables,
  // the amplitude table when it is kept, and the writers' buffers.
  std::uint64_t sharedBytes() const;
  // The most the run holds at once, with as many realizations as it keeps
  // in hand.
  std::uint64_t peakBytes() const;
  // Whether the lines' amplitudes are computed once and kept for every
  // realization, rather than by each realization for itself: only when
  // enough realizations share the table that it weighs little beside them.
  bool keepsAmplitudes() const;
  // Realizations in hand at once: one per job and the spare ones.
  std::uint64_t realizationsInHand() const;
  // Threads that work on one realization.
  unsigned threadsPerRealization() const { return std::max(1u, threads / std::max(1u, jobs)); }
  bool periodic() const { return options.periodic; }
  bool laplace() const { return options.kurtosis > 3.0; }
  // Points over which the local variance of a Laplace road is held: at
  // least one.
  std::size_t holdPoints() const;

  // What a writer writes of a synthesised track: the road, and the lead-in
  // before it (leadInPoints heights), which fades in the synthesised road
  // as it runs before the written part: the periodic road's own end, or
  // the stretch before the cut-out.
  std::span<const double> road(std::span<const double> track) const { return track.first(roadPoints); }
  std::vector<double> leadIn(std::span<const double> track) const;
};

struct PlanOutcome {
  std::optional<GenerationPlan> plan;
  std::string error;  // set when there is no plan
};

PlanOutcome planGeneration(const GenerateOptions& options);

// The lead-in's and its blend's whole steps into `plan`, whose roadPoints
// are set: the message for a lead-in or blend that cannot be made, or
// nothing.
std::string planLeadIn(const GenerateOptions& options, GenerationPlan& plan);

// The memory a run may take when GenerateOptions::memoryLimitBytes is 0,
// and which bound it is, in words: the least of four fifths of the
// machine's memory, four fifths of the control group's limit, and what the
// address-space (RLIMIT_AS) and data-size (RLIMIT_DATA) limits leave
// beside what the process already holds of them and the stacks of the
// `threads` the run starts.
struct MemoryLimit {
  std::uint64_t bytes = 0;
  std::string bound;
};
MemoryLimit memoryLimit(unsigned threads = 1);
std::uint64_t defaultMemoryLimitBytes(unsigned threads = 1);

// "not enough memory while <doing>", with what memoryLimit() finds
// available once the failed work has given its memory back.
std::string outOfMemory(const std::string& doing);


// The bytes each writer keeps for its output in flight (output_blocks.h),
// counted in sharedBytes.
std::uint64_t outputBufferBytes(unsigned threads);

// A seed for runs that name none, from the system's entropy source.
std::uint64_t drawSeed();

}  // namespace niwelak::generate
