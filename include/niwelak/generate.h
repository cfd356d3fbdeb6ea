#pragma once
// niwelak::generate: seeded random roads in memory (road.h).
//
// The library's own code does not include this header: its generator's
// code is a namespace of this function's name, and the two cannot be seen
// in one place.  It includes road.h, which has everything else.
#include "niwelak/api.h"
#include "niwelak/road.h"
#include "niwelak/road_description.h"

namespace niwelak {

// Every realization of the options, made by `options.jobs` workers.
// Error (InvalidArgument) for options that cannot be carried out, or when
// every realization together needs more memory than is available;
// Error (Cancelled) when `progress` returns false.
NIWELAK_API Road generate(const GenerateOptions& options, const ProgressCallback& progress = {});

// Asked every few milliseconds, on the thread that called generate, while
// the work runs (also within a long realization and while the amplitudes
// of a long road's lines are computed); true stops the run, which then
// throws Error (Cancelled).  A binding checks its program's signals here.
using StopRequest = std::function<bool()>;
NIWELAK_API Road generate(const GenerateOptions& options, const ProgressCallback& progress,
                          const StopRequest& stopRequested);

// The road a description lays out (road_description.h): its sections,
// transitions and events, every realization of it.  Error
// (InvalidArgument) for a description checkRoadDescription refuses.
NIWELAK_API Road generate(const RoadDescription& description, const ProgressCallback& progress = {},
                          const StopRequest& stopRequested = {});

}  // namespace niwelak
