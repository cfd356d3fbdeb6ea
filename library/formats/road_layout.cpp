#include "library/formats/road_layout.h"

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

std::string PlanSink::accept(std::uint64_t index, const Realization& realization) {
  const auto tracks = static_cast<std::size_t>(realization.tracks());
  std::vector<std::vector<double>> leadIns(tracks);
  std::vector<TrackHeights> heights(tracks);
  for (std::size_t t = 0; t < tracks; ++t) {
    const auto track = realization.track(static_cast<int>(t));
    if (plan_.leadInPoints > 0) leadIns[t] = plan_.leadIn(track);
    heights[t] = TrackHeights{leadIns[t], plan_.road(track)};
  }
  return writer_->write(index, heights);
}

}  // namespace niwelak::generate
