#pragma once
// What the writers of road heights (csv_road_writer.h, crg_road_writer.h,
// npy_road_writer.h) need to know of a road besides its heights: the grid
// along it, the lateral places of its tracks, whether it repeats, the
// spectrum it was drawn from when that is known, and the facts its file
// says of itself.  A generated road's layout comes from its plan; heights
// from anywhere else bring their own (files.h, writeHeights), so both are
// written by the same code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/formats/output_blocks.h"
#include "library/formats/provenance.h"
#include "library/generate/generation_plan.h"
#include "library/generate/realization_batch.h"
#include "niwelak/road_class.h"

namespace niwelak::generate {

struct RoadLayout {
  std::uint64_t realizations = 1;
  int tracks = 1;
  std::size_t roadPoints = 0;    // per track, after the lead-in
  std::size_t leadInPoints = 0;  // per track, before the road
  double step = 0.0;             // [m]
  double x0 = 0.0;               // x of the road's first point, after the lead-in [m]
  std::vector<double> positions;  // lateral position v of each track [m], numbered from the right
  // Between neighbouring tracks when they are evenly spaced (and for one
  // track, where an OpenCRG file puts its long section of missing values);
  // nothing when they are not.
  std::optional<double> trackSpacing;
  std::optional<bool> periodic;
  std::optional<DrawnSpectrum> spectrum;
  std::optional<double> coherence;    // WKO
  std::optional<std::uint64_t> seed;  // of a generated road
  Provenance facts;                   // what the file says of itself
  unsigned threads = 1;               // that format the output

  std::size_t points() const { return leadInPoints + roadPoints; }
};

// The layout of a generated road, with its generation's provenance.
RoadLayout roadLayout(const GenerationPlan& plan);

// The heights of one track as a writer takes them: the lead-in, then the road.
struct TrackHeights {
  std::span<const double> leadIn;
  std::span<const double> road;
};

// A writer cuts the output of each realization into pieces whose bytes
// depend on nothing but their own heights (output_blocks.h), so that they
// can be formatted on any thread, apart from the others, and only written
// in order: the bytes are those of one thread writing piece after piece.
class RoadWriter {
 public:
  RoadWriter(std::FILE* out, unsigned threads, std::string what)
      : out_(out), threads_(threads), what_(std::move(what)) {}
  virtual ~RoadWriter() = default;
  // The output of realization `index` (the first brings what comes before
  // the data); any thread may call it, for realizations in any order.  The
  // pieces refer to the tracks' heights, which must outlive them.
  virtual PieceList pieces(std::uint64_t index, std::span<const TrackHeights> tracks) const = 0;
  // Realization `index` whole: its pieces formatted on the writer's
  // threads and written in order.  Realizations 0, 1, ... in turn; returns
  // an empty string, or what went wrong.
  std::string write(std::uint64_t index, std::span<const TrackHeights> tracks) const;
  // One finished piece, written in order by the caller.
  std::string write(const TextPiece& piece) const;

 private:
  std::FILE* out_;
  unsigned threads_;
  std::string what_;  // the format's name, for messages
};

// Hands the synthesised realizations of a plan to a writer, with the
// lead-in the plan makes of each track: whole, or in pieces formatted on
// the threads that made them.
class PlanSink : public RealizationSink {
 public:
  PlanSink(const GenerationPlan& plan, std::unique_ptr<RoadWriter> writer)
      : plan_(plan), writer_(std::move(writer)) {}
  std::string accept(std::uint64_t index, const Realization& realization) override;
  std::optional<PieceList> pieces(std::uint64_t index, const Realization& realization) override;
  std::string write(const TextPiece& piece) override { return writer_->write(piece); }

 private:
  const GenerationPlan& plan_;
  std::unique_ptr<RoadWriter> writer_;
};

}  // namespace niwelak::generate
