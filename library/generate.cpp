// niwelak::generate, which no file that sees the generator's namespace of
// the same name can declare.
#include "niwelak/generate.h"

#include "library/road_synthesis.h"

namespace niwelak {

Road generate(const GenerateOptions& options, const ProgressCallback& progress) {
  return library::synthesizeRoad(options, progress, {});
}

Road generate(const GenerateOptions& options, const ProgressCallback& progress, const StopRequest& stopRequested) {
  return library::synthesizeRoad(options, progress, stopRequested);
}

Road generate(const RoadDescription& description, const ProgressCallback& progress, const StopRequest& stopRequested) {
  return library::composeRoad(description, progress, stopRequested);
}

}  // namespace niwelak
