#include "library/formats/generation_provenance.h"

#include <vector>

#include "library/generate/road_class_labels.h"
#include "niwelak/road_description.h"

namespace niwelak::generate {
namespace {

void addTrackFacts(Provenance& facts, const GenerationPlan& plan) {
  const GenerateOptions& o = plan.options;
  addCount(facts, "tracks", static_cast<std::uint64_t>(o.tracks));
  addNumber(facts, "track_spacing_m", o.trackSpacing);
  std::vector<double> positions;
  for (int t = 0; t < o.tracks; ++t) positions.push_back(plan.lateralPosition(t));
  addNumbers(facts, "track_positions_m", positions, COMPUTED_DIGITS);
  addCount(facts, "realizations", o.realizations);
  addText(facts, "realization_numbers",
          o.realizations == 1 ? std::string("1") : "1 to " + std::to_string(o.realizations));
}

void addLeadInFacts(Provenance& facts, const GenerationPlan& plan) {
  const GenerateOptions& o = plan.options;
  const double leadIn = static_cast<double>(plan.leadInPoints) * o.step;
  addNumber(facts, "lead_in_m", leadIn, COMPUTED_DIGITS);
  addNumber(facts, "lead_in_blend_m", static_cast<double>(plan.blendPoints) * o.step, COMPUTED_DIGITS);
  addText(facts, "lead_in_shape",
          leadIn > 0.0 ? "flat at 0 from x = -lead_in_m, then the road faded in over the blend by the weight "
                         "10s^3 - 15s^4 + 6s^5; the road begins at x = 0"
                       : "none");
  addFlag(facts, "periodic", plan.periodic());
}

// A road of several spectra: the road's own facts and its whole
// description, from which it is made again, but none of the facts of one
// spectrum (we, gwm0_m3_per_rad, band_wl_m ...), which the readers of a
// recorded spectrum would take for the whole road's.
Provenance composedProvenance(const GenerationPlan& plan) {
  const GenerateOptions& o = plan.options;
  const RoadDescription& d = *plan.description;
  Provenance facts = invocationFacts({o.invocation.version, o.invocation.words}, "generate");
  addText(facts, "seed", std::to_string(o.seed));
  addText(facts, "seed_source", o.seedDrawn ? "drawn" : "given");
  addText(facts, "random_stream", randomStreamName(o.stream));
  addText(facts, "road_model", COMPOSED_MODEL);
  addNumber(facts, "step_m", o.step);
  addCount(facts, "points", plan.roadPoints);
  addNumber(facts, "length_m", static_cast<double>(plan.roadPoints - 1) * o.step, COMPUTED_DIGITS);
  addCount(facts, "sections", d.sections.size());
  std::vector<double> lengths;
  std::vector<double> transitions;
  for (std::size_t j = 0; j < d.sections.size(); ++j) {
    lengths.push_back(d.sections[j].length);
    if (j + 1 < d.sections.size()) transitions.push_back(d.sections[j].transition.value_or(d.transition));
  }
  addNumbers(facts, "section_lengths_m", lengths);
  if (!transitions.empty()) addNumbers(facts, "transition_lengths_m", transitions);
  addNumbers(facts, "section_gd_n0_m3", plan.sectionLevels, COMPUTED_DIGITS);
  addCount(facts, "events", d.events.size());
  addTrackFacts(facts, plan);
  addLeadInFacts(facts, plan);
  addText(facts, "road_description", roadDescriptionJson(d));
  return facts;
}

}  // namespace

Provenance generationProvenance(const GenerationPlan& plan) {
  if (plan.description) return composedProvenance(plan);
  const GenerateOptions& o = plan.options;
  Provenance facts = invocationFacts({o.invocation.version, o.invocation.words}, "generate");
  // Text, not a number: a 64-bit seed is beyond what many JSON readers
  // hold exactly.
  addText(facts, "seed", std::to_string(o.seed));
  addText(facts, "seed_source", o.seedDrawn ? "drawn" : "given");
  // A file without this fact was made before there was a choice, by the
  // Mersenne Twister.
  addText(facts, "random_stream", randomStreamName(o.stream));

  const auto& c = o.roadClass;
  addText(facts, "road_class", c.label);
  const std::optional<RoadClassLabel> label = c.code != 0 ? catalogueLabel(c.code) : std::nullopt;
  if (label) {
    addCount(facts, "road_class_code", static_cast<std::uint64_t>(c.code));
    addText(facts, "road_class_label", label->polish);
    addText(facts, "road_class_gloss", label->roadType + ", " + label->condition);
  } else {
    addText(facts, "road_class_code", "none");
    addText(facts, "road_class_label", "none");
    addText(facts, "road_class_gloss", "none");
  }
  addNumber(facts, "we", c.we);
  if (c.weAbove) addNumber(facts, "we_above_n0", *c.weAbove);
  addNumber(facts, "gwm0_m3_per_rad", c.gwm0);
  const double level = levelFromGwm0(c.gwm0, c.we);
  addNumber(facts, "gd_n0_m3", level, COMPUTED_DIGITS);
  addText(facts, "iso8608_class", std::string(1, iso8608ClassOf(level)));
  // Only for a level drawn at random, so that every other file keeps its
  // facts; the drawn level in full, from which the same road is made again.
  if (plan.drawnAbout) {
    addText(facts, "class_level", "drawn log-uniformly from the seed between half and twice the class's own level");
    addNumber(facts, "gd_n0_drawn_m3", level);
    const std::vector<double> range = {*plan.drawnAbout / 2.0, *plan.drawnAbout * 2.0};
    addNumbers(facts, "gd_n0_range_m3", range, COMPUTED_DIGITS);
  }

  addNumber(facts, "step_m", o.step);
  addCount(facts, "points", plan.roadPoints);
  addNumber(facts, "length_m", static_cast<double>(plan.roadPoints - 1) * o.step, COMPUTED_DIGITS);
  addCount(facts, "synthesized_points", plan.synthesizedPoints);
  addNumber(facts, "band_wl_m", o.waveLow);
  addNumber(facts, "band_wu_m", o.waveHigh);
  addText(facts, "tyre_filter", o.tyreHalfLength > 0.0 ? "moving average over 2 SLA" : "none");
  addNumber(facts, "tyre_sla_m", o.tyreHalfLength);
  addText(facts, "coherence_model", COHERENCE_MODEL);
  addNumber(facts, "coherence_wko", o.coherence);
  // Only a Laplace road names its model, so a Gaussian road's file is what
  // it was before the option existed.
  if (plan.laplace()) {
    addText(facts, "height_model", LAPLACE_MODEL);
    addNumber(facts, "kurtosis", o.kurtosis);
    addNumber(facts, "variance_hold_m", static_cast<double>(plan.holdPoints()) * o.step, COMPUTED_DIGITS);
  }

  addTrackFacts(facts, plan);
  // Only for a road made to a target, so that every other file keeps its
  // facts as they were.  The factors follow from each realization's own
  // heights, which the regeneration draws again.
  if (o.targetIri) {
    addNumber(facts, "target_iri_m_km", *o.targetIri);
    addText(facts, "target_iri_of", o.targetIriEachTrack ? "each track" : "mean of the tracks");
    addText(facts, "target_scaling",
            o.targetIriEachTrack ? "each track multiplied by target_iri_m_km over its own IRI (quarter car at 80 km/h)"
                                 : "each realization's tracks multiplied by one factor, target_iri_m_km over the mean "
                                   "of their IRIs (quarter car at 80 km/h)");
  } else if (o.targetRms) {
    addNumber(facts, "target_rms_m", *o.targetRms);
    addText(facts, "target_scaling",
            "each realization's tracks multiplied by one factor, target_rms_m over the standard deviation of all "
            "their heights (each track about its mean)");
  }

  addLeadInFacts(facts, plan);
  for (const Fact& f : o.fittedFrom) facts.push_back({"fit." + f.key, f.value, f.kind});
  return facts;
}

}  // namespace niwelak::generate
