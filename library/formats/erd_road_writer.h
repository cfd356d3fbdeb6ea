#pragma once
// ERD files (road_erd.h), text data: one channel per track, one line per
// sample, heights in millimetres.
//
//   ERDFILEV2.00
//         2,   8192,     -1,      1,      5,          0.1,     -1,
//   TITLE   ...
//   SHORTNAMtrack1  track2
//   UNITSNAMmm      mm
//   XUNITS  m
//   NIWELAK x0_m: 0
//   NIWELAK tool_version: ...       (one line per fact of the provenance)
//   END
//   1.2345 -0.5
//   ...
//
// Line 2 is laid out as the LTPP files lay it out, whose fields 5 and 7
// (5 and -1) it copies.  Each height h [m] is written in mm with the
// digits of the shortest decimal that reads back to h, the point moved
// three places: a reader that moves it back (ours) reads h itself, one
// that divides by 1000 is within an ulp of it.  The step is written in the
// shortest form that reads back to it.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "library/formats/provenance.h"
#include "library/generate/generation_plan.h"
#include "library/generate/realization_batch.h"
#include "library/formats/road_layout.h"

namespace niwelak::generate {

// Heights from anywhere: each track's samples at x0 + n step, all of one
// length.
struct ErdContent {
  double x0 = 0.0;    // [m]
  double step = 0.0;  // [m]
  std::vector<std::span<const double>> tracks;  // [m]
  std::vector<std::string> names;  // SHORTNAM, one a track ("track1" ... when empty); blanks become '_'
  std::string title;
  Provenance facts;  // written as NIWELAK lines
};

// Why the content cannot be written (no tracks, tracks of unequal
// lengths, a step that is not a positive number ...), or empty.
std::string erdContentProblem(const ErdContent& content);

// The header, END line included.
std::string erdHeader(const ErdContent& content);

// The whole file to `out`, or to a text; an empty string when written, or
// why not.  Both check the content first.
std::string writeErd(std::FILE* out, const ErdContent& content);
std::string erdText(const ErdContent& content, std::string& error);

// The text of one height [m] as written, in mm.
std::string erdHeightText(double metres);

// Why a plan cannot be written as ERD (several realizations), or empty.
std::string erdRestrictions(const GenerationPlan& plan);

// Roads of a layout, generated or from anywhere: the lead-in and the road
// of each track as one channel from x0 minus the lead-in, with the
// layout's facts.  One realization a file.
class ErdRoadWriter : public RoadWriter {
 public:
  ErdRoadWriter(std::FILE* out, RoadLayout layout)
      : RoadWriter(out, layout.threads, "erd"), layout_(std::move(layout)) {}
  PieceList pieces(std::uint64_t index, std::span<const TrackHeights> tracks) const override;

 private:
  RoadLayout layout_;
};

}  // namespace niwelak::generate
