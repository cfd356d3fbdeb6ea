// The road of a description in memory (niwelak::generate of a
// description): the composition of library/generate/road_composition.h
// written in a Road's buffer, and each track's lead-in before it.
#include "library/road_synthesis.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "library/generate/road_composition.h"
#include "library/road_data.h"
#include "niwelak/error.h"

namespace niwelak {

Road library::composeRoad(const RoadDescription& description, const ProgressCallback& progress,
                          const std::function<bool()>& stopRequested) {
  generate::CompositionOutcome outcome = generate::planComposition(description);
  if (!outcome.plan) throw Error(Error::Kind::InvalidArgument, outcome.error);
  const generate::CompositionPlan& plan = *outcome.plan;
  std::shared_ptr<RoadData> data = allocateRoad(plan.road, plan.road.options, generate::compositionWorkBytes(plan));
  const std::uint64_t total = plan.road.options.realizations;

  // As for a road of options: every thread asks the flag, the calling one
  // the caller too, where a binding sees the signals sent to its program.
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::uint64_t done = 0;
  bool cancelled = false;
  const std::thread::id caller = std::this_thread::get_id();
  const generate::Interruption interrupted = [&]() -> bool {
    if (stop.load()) return true;
    if (!stopRequested || std::this_thread::get_id() != caller) return false;
    std::lock_guard lock(mutex);
    if (!stop.load() && stopRequested()) {
      cancelled = true;
      stop = true;
    }
    return stop.load();
  };
  const auto track = [&](std::uint64_t r, int t) { return data->slots(r) + static_cast<std::size_t>(t) * data->trackStride; };
  const auto complete = [&](std::uint64_t r) {
    const generate::Realization view = data->view(r);
    for (int t = 0; t < view.tracks() && data->plan.leadInPoints > 0; ++t) {
      const std::vector<double> leadIn = data->plan.leadIn(view.track(t));
      std::copy(leadIn.begin(), leadIn.end(), view.slot(t) - leadIn.size());
    }
    std::lock_guard lock(mutex);
    ++done;
    if (progress && !stop.load() && !progress(done, total)) cancelled = true;
    if (!cancelled && std::this_thread::get_id() == caller && stopRequested && stopRequested()) cancelled = true;
    if (cancelled) stop = true;
    return !cancelled;
  };
  try {
    generate::composeRoad(plan, track, complete, interrupted);
  } catch (const generate::Interrupted&) {
    throw Error(Error::Kind::Cancelled, "generation stopped before it was complete");
  } catch (const std::invalid_argument& e) {
    throw Error(Error::Kind::InvalidArgument, e.what());  // a section that cannot reach its target
  }
  if (cancelled) throw Error(Error::Kind::Cancelled, "generation stopped before it was complete");
  return RoadAccess::make(std::move(data));
}

const RoadDescription* Road::description() const { return data_->plan.description.get(); }

}  // namespace niwelak
