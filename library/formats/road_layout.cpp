#include "library/formats/road_layout.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "library/formats/generation_provenance.h"

namespace niwelak::generate {

RoadLayout roadLayout(const GenerationPlan& plan) {
  const GenerateOptions& o = plan.options;
  RoadLayout l;
  l.realizations = o.realizations;
  l.tracks = o.tracks;
  l.roadPoints = plan.roadPoints;
  l.leadInPoints = plan.leadInPoints;
  l.step = o.step;
  for (int t = 0; t < o.tracks; ++t) l.positions.push_back(plan.lateralPosition(t));
  l.trackSpacing = o.trackSpacing;
  l.periodic = plan.periodic();
  // A composed road has a spectrum and a coherence per section: its
  // files record its description, not one of them as the road's.
  if (!plan.description) {
    l.spectrum = DrawnSpectrum{o.roadClass.we, o.roadClass.gwm0, o.waveLow, o.waveHigh, o.tyreHalfLength,
                               o.roadClass.weAbove};
    l.coherence = o.coherence;
  }
  l.seed = o.seed;
  l.facts = generationProvenance(plan);
  l.threads = plan.threads;
  return l;
}

std::string RoadWriter::write(std::uint64_t index, std::span<const TrackHeights> tracks) const {
  const PieceList list = pieces(index, tracks);
  return writePiecesInOrder(out_, list.count, threads_, list.format, what_);
}

std::string RoadWriter::write(const TextPiece& piece) const {
  if (piece.size() == 0 || std::fwrite(piece.data(), 1, piece.size(), out_) == piece.size()) return {};
  return "cannot write the " + what_ + " output: " + std::strerror(errno != 0 ? errno : EIO);
}

namespace {

// The heights of a realization as a writer takes them, with the lead-ins
// the plan makes of them, kept as long as the pieces that refer to them.
struct PlanHeights {
  std::vector<std::vector<double>> leadIns;
  std::vector<TrackHeights> tracks;

  PlanHeights(const GenerationPlan& plan, const Realization& realization)
      : leadIns(static_cast<std::size_t>(realization.tracks())), tracks(leadIns.size()) {
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      const auto track = realization.track(static_cast<int>(t));
      if (plan.leadInPoints > 0) leadIns[t] = plan.leadIn(track);
      tracks[t] = TrackHeights{leadIns[t], plan.road(track)};
    }
  }
};

}  // namespace

std::string PlanSink::accept(std::uint64_t index, const Realization& realization) {
  const PlanHeights heights(plan_, realization);
  return writer_->write(index, heights.tracks);
}

std::optional<PieceList> PlanSink::pieces(std::uint64_t index, const Realization& realization) {
  auto heights = std::make_shared<const PlanHeights>(plan_, realization);
  PieceList list = writer_->pieces(index, heights->tracks);
  return PieceList{list.count, [heights, format = std::move(list.format)](std::size_t piece, TextPiece& out) {
                     format(piece, out);
                   }};
}

}  // namespace niwelak::generate
