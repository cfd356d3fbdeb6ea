#pragma once
// The road a description lays out (road_description.h), on the grid
// x = i step, i = 0 .. M - 1, M = ceil(L / step) + 1 for the sum L of the
// sections' lengths: the last point is the first at or beyond L, as for a
// road of `--length L`.
//
// Each section's road is its own periodic road of the generator, made of
// its spectrum and the description's road options, over its stretch: the
// section, the halves of the transitions beside it, and for the first
// section the lead-in's blend before x = 0; at least WU long, so that its
// band's longest waves are there.  Its seed is sectionSeed(seed, j), its
// realization r the composed road's realization r.  Over a transition the
// two sections' roads are weighed as section_transition.h says; a section
// of level 0 is not synthesised and is exactly 0.  The events are added
// on top, point by point, on the tracks they reach, in the description's
// order.
//
// The composed road's plan (CompositionPlan::road) keeps, after its M
// points, the first section's road over the blend before x = 0 (its
// `synthesizedPoints` are M + blendPoints), so that GenerationPlan::leadIn
// fades that in before the road as for any road cut out of a longer one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/generate/generation_plan.h"
#include "library/generate/section_transition.h"
#include "library/generate/spectral_line_model.h"
#include "niwelak/road_description.h"

namespace niwelak::generate {

// The seed of section j (from 0): the (j + 1)-th output of splitmix64
// started from the description's seed, so that the sections' draws are
// independent of each other and each depends on its number alone.
std::uint64_t sectionSeed(std::uint64_t seed, std::size_t section);

struct SectionPlan {
  // The section's own road; for a section of level 0 a plan with a
  // stand-in level, never synthesised.
  GenerationPlan plan;
  bool flat = false;          // level 0
  long long first = 0;        // grid index of the section road's point 0
  std::size_t points = 0;     // of its points, those used: first .. first + points - 1
  long long coreFirst = 0;    // the grid points it alone covers: coreFirst .. coreLast
  long long coreLast = -1;
};

struct TransitionPlan {
  double centre = 0.0;  // the boundary of its sections [m]
  double length = 0.0;  // [m]
  long long first = 0;  // grid points with centre - length/2 <= x < centre + length/2
  std::vector<TransitionWeights> weights;  // at first, first + 1 ...
};

struct CompositionPlan {
  GenerationPlan road;
  std::vector<SectionPlan> sections;
  std::vector<TransitionPlan> transitions;  // transitions[j]: from section j into j + 1
  double length = 0.0;                      // L [m]
};

struct CompositionOutcome {
  std::optional<CompositionPlan> plan;
  std::string error;  // in the user's words, when there is no plan
};

// Every check of the description (checkRoadDescription) and the plan.
CompositionOutcome planComposition(const RoadDescription& description);

// What a composition holds besides the road's heights: every section's
// transform tables and kept amplitudes, and the sections' roads being
// made at once, one a thread.
std::uint64_t compositionWorkBytes(const CompositionPlan& plan);

// Where the composed heights go: track t of realization r as
// M + blendPoints doubles, the road's M points and then the blend's points
// before x = 0 (x = -blendPoints step .. -step).
using ComposedTrack = std::function<double*(std::uint64_t realization, int track)>;
// Called once for each realization once its heights are complete, on the
// thread that completed it; false stops the run (Interrupted).
using ComposedRealization = std::function<bool(std::uint64_t realization)>;

// Every realization, on up to plan.road.threads threads: the sections of
// every realization are shared out, one section's road to a thread at a
// time.  Interrupted when `interrupted` says so; std::invalid_argument,
// naming the section, for a section's road that cannot reach its target.
void composeRoad(const CompositionPlan& plan, const ComposedTrack& out, const ComposedRealization& done,
                 const Interruption& interrupted = {});

}  // namespace niwelak::generate
