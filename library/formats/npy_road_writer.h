#pragma once
// NumPy's array file (.npy, format version 1.0): the heights [m] as
// float64, little-endian, of shape (realizations, tracks, points) in C
// order, so that numpy.load gives heights[r, t, n] at x = x0_m + n step_m.
// The points of a track are those a CSV writes: a lead-in first, when
// there is one, then the road.
//
// The file's header is a Python dict literal with the three keys numpy
// reads (descr, fortran_order, shape) and allows nothing else; what the
// array does not say is written after the dict as a Python comment, which
// numpy.load passes over:
//   # niwelak-tool road: step_m=0.1 x0_m=0 lead_in_points=0 periodic=true
//     track_spacing_m=0.7 we=2 gwm0=1e-06 wl_m=0.1 wu_m=100 sla_m=0 wko=0.2
//     seed=42
//     provenance={"tool": "niwelak-tool", ...}
// (on one line; numbers in the shortest form that reads back to the same
// double).  `periodic` says whether the road after the lead-in repeats after
// its last point.  The tool's reader takes the step, x0, the lead-in and
// the periodicity from it.  Last comes what the file says of itself, the
// facts of its provenance as a JSON object on one line (provenance_json.h),
// as long as the header stays within the 10000 bytes that numpy.load reads
// without being told to allow more; a command line too long for that
// leaves it out.
#include <cstdio>
#include <string>

#include "library/formats/road_layout.h"
#include "library/generate/generation_plan.h"

namespace niwelak::generate {

// The whole header: magic, version, length, dict, comment, padding to a
// multiple of 64 bytes, line feed.  Heights from elsewhere than a plan
// leave out of the comment what their layout does not know: periodic,
// track_spacing_m (tracks not evenly spaced), the spectrum's five figures
// (we to sla_m), wko and seed.
std::string npyHeader(const RoadLayout& layout);
std::string npyHeader(const GenerationPlan& plan);

class NpyRoadWriter : public RoadWriter {
 public:
  NpyRoadWriter(std::FILE* out, RoadLayout layout);
  PieceList pieces(std::uint64_t index, std::span<const TrackHeights> tracks) const override;

 private:
  const RoadLayout layout_;
};

}  // namespace niwelak::generate
