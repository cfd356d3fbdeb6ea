#include "library/generate/road_composition.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "library/generate/parallel_for.h"
#include "library/generate/road_events.h"
#include "library/generate/road_synthesizer.h"
#include "library/generate/transform_memory.h"

namespace niwelak::generate {
namespace {

// An event's heights at the grid points it may cover, the same in every
// realization, and the tracks it reaches.
struct EventSamples {
  std::size_t first = 0;
  std::vector<double> heights;
  std::vector<int> tracks;
};

std::vector<EventSamples> sampleEvents(const CompositionPlan& plan) {
  const GenerationPlan& road = plan.road;
  const double step = road.options.step;
  const auto last = static_cast<double>(road.roadPoints - 1);
  std::vector<EventSamples> samples;
  for (const RoadEvent& e : road.description->events) {
    EventSamples s;
    // A point either side too: eventHeight itself says where the event
    // begins and ends, and is 0 beyond.
    const double from = std::clamp(std::floor(e.at / step) - 1.0, 0.0, last);
    const double to = std::clamp(std::ceil(eventEnd(e) / step) + 1.0, 0.0, last);
    s.first = static_cast<std::size_t>(from);
    for (auto i = s.first; i <= static_cast<std::size_t>(to); ++i) {
      s.heights.push_back(eventHeight(e, static_cast<double>(i) * step));
    }
    for (int t = 0; t < road.tracks(); ++t) {
      if (eventReaches(e, road.lateralPosition(t))) s.tracks.push_back(t);
    }
    samples.push_back(std::move(s));
  }
  return samples;
}

// Both sections of a transition write it, the first to come its own
// weighed road, the second adding its own: the sum of the same two
// products whichever comes first.  A flag a transition of a realization,
// guarded by one of a few locks, so that many realizations of many
// sections cost a byte each.
class TransitionLocks {
 public:
  explicit TransitionLocks(std::size_t transitions) : written_(transitions, 0) {}
  std::mutex& lock(std::size_t k) { return stripes_[k % STRIPES]; }
  unsigned char& written(std::size_t k) { return written_[k]; }

 private:
  static constexpr std::size_t STRIPES = 64;
  std::array<std::mutex, STRIPES> stripes_;
  std::vector<unsigned char> written_;
};

}  // namespace

// The sections' roads are made one a thread, at most one a task, each
// task of one realization of one section.
std::uint64_t compositionWorkBytes(const CompositionPlan& plan) {
  std::uint64_t tables = 0;
  std::uint64_t largest = 0;
  for (const SectionPlan& s : plan.sections) {
    if (s.flat) continue;
    tables += transformWorkBytes(s.plan.synthesizedPoints);
    if (s.plan.keepsAmplitudes()) tables += (s.plan.spectralLines() + 1) * sizeof(double);
    largest = std::max(largest, s.plan.bytesPerRealization());
  }
  const std::uint64_t tasks = plan.road.options.realizations * plan.sections.size();
  // Each realization's count of sections to come and flag a transition.
  const std::uint64_t bookkeeping =
      plan.road.options.realizations * (sizeof(std::atomic<std::size_t>) + plan.transitions.size());
  return tables + bookkeeping + std::min<std::uint64_t>(plan.road.threads, tasks) * largest;
}

void composeRoad(const CompositionPlan& plan, const ComposedTrack& out, const ComposedRealization& done,
                 const Interruption& interrupted) {
  const GenerationPlan& road = plan.road;
  const std::uint64_t realizations = road.options.realizations;
  const std::size_t sections = plan.sections.size();
  const int tracks = road.tracks();
  const auto roadPoints = static_cast<long long>(road.roadPoints);
  const long long stored = roadPoints + static_cast<long long>(road.blendPoints);
  // The blend's points before x = 0 are kept after the road's.
  const auto at = [&](long long g) { return static_cast<std::size_t>(g >= 0 ? g : stored + g); };

  std::vector<std::unique_ptr<RoadSynthesizer>> synthesizers(sections);
  parallelFor(sections, road.threads, [&](std::size_t j) {
    if (!plan.sections[j].flat) synthesizers[j] = std::make_unique<RoadSynthesizer>(plan.sections[j].plan, interrupted);
  });
  const std::vector<EventSamples> events = sampleEvents(plan);

  const std::size_t tasks = static_cast<std::size_t>(realizations) * sections;
  TransitionLocks transitions(static_cast<std::size_t>(realizations) * (sections - 1));
  const auto remaining = std::make_unique<std::atomic<std::size_t>[]>(static_cast<std::size_t>(realizations));
  for (std::uint64_t r = 0; r < realizations; ++r) remaining[r] = sections;
  // Fewer sections than threads: each section's road on several.
  const unsigned each = std::max<unsigned>(1, road.threads / static_cast<unsigned>(std::min<std::size_t>(tasks, road.threads)));

  parallelFor(tasks, road.threads, [&](std::size_t task) {
    if (interrupted && interrupted()) throw Interrupted{};
    const std::uint64_t r = task / sections;
    const std::size_t j = task % sections;
    const SectionPlan& section = plan.sections[j];
    Realization z;
    if (!section.flat) {
      z = synthesizers[j]->makeRealization();
      try {
        synthesizers[j]->synthesize(r, z, each);
      } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("section " + std::to_string(j + 1) + ": " + e.what());
      }
    }
    // Height of the section's road at grid point g; 0 for a flat one.
    const auto own = [&](int t, long long g) {
      return section.flat ? 0.0 : z.track(t)[static_cast<std::size_t>(g - section.first)];
    };
    for (int t = 0; t < tracks; ++t) {
      double* heights = out(r, t);
      for (long long g = section.coreFirst; g <= section.coreLast; ++g) heights[at(g)] = own(t, g);
    }
    const auto weigh = [&](std::size_t b, bool after) {
      const TransitionPlan& transition = plan.transitions[b];
      const std::size_t k = static_cast<std::size_t>(r) * (sections - 1) + b;
      std::lock_guard lock(transitions.lock(k));
      unsigned char& written = transitions.written(k);
      for (int t = 0; t < tracks; ++t) {
        double* heights = out(r, t);
        for (std::size_t p = 0; p < transition.weights.size(); ++p) {
          const long long g = transition.first + static_cast<long long>(p);
          const double w = after ? transition.weights[p].b : transition.weights[p].a;
          const double part = w * own(t, g);
          heights[at(g)] = written != 0 ? heights[at(g)] + part : part;
        }
      }
      written = 1;
    };
    if (j > 0) weigh(j - 1, true);
    if (j + 1 < sections) weigh(j, false);

    if (remaining[r].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The last section of realization r: its road is complete.
    for (const EventSamples& e : events) {
      for (int t : e.tracks) {
        double* heights = out(r, t) + e.first;
        for (std::size_t k = 0; k < e.heights.size(); ++k) heights[k] += e.heights[k];
      }
    }
    if (done && !done(r)) throw Interrupted{};
  });
}

}  // namespace niwelak::generate
