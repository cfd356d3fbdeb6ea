// The road of a description in memory (niwelak::generate of a
// description): the composition of library/generate/road_composition.h
// written in a Road's buffer, and each track's lead-in before it.
#include "library/road_synthesis.h"

#include <algorithm>
#include <stdexcept>

#include "library/generate/road_composition.h"
#include "library/road_data.h"
#include "library/run_control.h"
#include "niwelak/error.h"

namespace niwelak {

Road library::composeRoad(const RoadDescription& description, const ProgressCallback& progress,
                          const std::function<bool()>& stopRequested) {
  generate::CompositionOutcome outcome = generate::planComposition(description);
  if (!outcome.plan) throw Error(Error::Kind::InvalidArgument, outcome.error);
  const generate::CompositionPlan& plan = *outcome.plan;
  std::shared_ptr<RoadData> data = allocateRoad(plan.road, plan.road.options, generate::compositionWorkBytes(plan));
  const std::uint64_t total = plan.road.options.realizations;

  RunControl control(total, progress, stopRequested);
  const generate::Interruption interrupted = [&control] { return control.interrupted(); };
  const auto track = [&](std::uint64_t r, int t) { return data->slots(r) + static_cast<std::size_t>(t) * data->trackStride; };
  const auto complete = [&](std::uint64_t r) {
    const generate::Realization view = data->view(r);
    for (int t = 0; t < view.tracks() && data->plan.leadInPoints > 0; ++t) {
      const std::vector<double> leadIn = data->plan.leadIn(view.track(t));
      std::copy(leadIn.begin(), leadIn.end(), view.slot(t) - leadIn.size());
    }
    return control.completed();
  };
  try {
    generate::composeRoad(plan, track, complete, interrupted);
  } catch (const generate::Interrupted&) {
    throw Error(Error::Kind::Cancelled, "generation stopped before it was complete");
  } catch (const std::invalid_argument& e) {
    throw Error(Error::Kind::InvalidArgument, e.what());  // a section that cannot reach its target
  }
  if (control.cancelled()) throw Error(Error::Kind::Cancelled, "generation stopped before it was complete");
  return RoadAccess::make(std::move(data));
}

const RoadDescription* Road::description() const { return data_->plan.description.get(); }

}  // namespace niwelak
