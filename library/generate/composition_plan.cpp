// The plan of a composed road (road_composition.h): the grid, the
// sections' own roads, the transitions' points and weights, and every
// check of the description on the way.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

#include "library/generate/message_figure.h"
#include "library/generate/event_check.h"
#include "library/generate/road_composition.h"

namespace niwelak::generate {
namespace {

std::string sectionName(std::size_t j) { return "section " + std::to_string(j + 1); }

// Whole steps from x = 0 to x (the tolerance keeps a length given in
// whole steps from gaining one by rounding, as --length does).
double stepsUpTo(double x, double step) { return std::ceil(x / step * (1.0 - 1e-12)); }

// The options of section j's own road: its spectrum and what it does
// with its road, the description's grid, tracks, seed and realizations,
// `points` points of a periodic road on one thread.
GenerateOptions sectionOptions(const RoadDescription& d, std::size_t j, std::uint64_t points) {
  const GenerateOptions& road = d.road;
  GenerateOptions o = d.sections[j].spectrum;
  o.step = road.step;
  o.points = points;
  o.length.reset();
  o.tracks = road.tracks;
  o.trackSpacing = road.trackSpacing;
  o.seed = sectionSeed(road.seed, j);
  o.seedDrawn = road.seedDrawn;
  o.stream = road.stream;
  o.realizations = road.realizations;
  o.jobs = 1;
  o.memoryLimitBytes = road.memoryLimitBytes;
  o.leadIn = 0.0;
  o.blend.reset();
  o.periodic = true;
  o.invocation = road.invocation;
  o.fittedFrom.clear();
  return o;
}

std::string checkRoadOptions(const RoadDescription& d) {
  const GenerateOptions& o = d.road;
  if (!std::isfinite(o.step) || o.step <= 0.0) return "the step must be a positive number of metres, not " + figure(o.step);
  if (o.points || o.length) return "a road description's length is that of its sections: give it no points or length";
  if (d.sections.empty()) return "a road description needs at least one section";
  for (std::size_t j = 0; j < d.sections.size(); ++j) {
    const double length = d.sections[j].length;
    if (!std::isfinite(length) || length <= 0.0) {
      return sectionName(j) + ": the length must be a positive number of metres, not " + figure(length);
    }
  }
  return {};
}

double transitionLength(const RoadDescription& d, std::size_t j) {
  return d.sections[j].transition.value_or(d.transition);
}

// Each transition positive, and each section long enough for the halves
// of the transitions beside it.
std::string checkTransitions(const RoadDescription& d) {
  const std::size_t s = d.sections.size();
  for (std::size_t j = 0; j + 1 < s; ++j) {
    const double t = transitionLength(d, j);
    if (!std::isfinite(t) || t <= 0.0) {
      return "the transition from " + sectionName(j) + " into " + sectionName(j + 1) +
             " must be a positive number of metres, not " + figure(t);
    }
    // Shorter, it could hold no point of the grid: a step from one road
    // into the other.
    if (t < d.road.step * (1.0 - 1e-12)) {
      return "the transition from " + sectionName(j) + " into " + sectionName(j + 1) + ", " + figure(t) +
             " m, is shorter than the step, " + figure(d.road.step) + " m: the road would step from one section into the next";
    }
  }
  for (std::size_t j = 0; j < s; ++j) {
    const double before = j > 0 ? transitionLength(d, j - 1) / 2.0 : 0.0;
    const double after = j + 1 < s ? transitionLength(d, j) / 2.0 : 0.0;
    if (before + after <= d.sections[j].length * (1.0 + 1e-12)) continue;
    std::string halves = before > 0.0 && after > 0.0
                             ? "the halves of its transitions, " + figure(before) + " m and " + figure(after) + " m,"
                             : "half its transition, " + figure(before + after) + " m,";
    return sectionName(j) + " is " + figure(d.sections[j].length) + " m long: " + halves +
           " must lie within it; make it longer or the transition" + (before > 0.0 && after > 0.0 ? "s" : "") +
           " shorter";
  }
  return {};
}

}  // namespace

std::uint64_t sectionSeed(std::uint64_t seed, std::size_t section) {
  std::uint64_t z = seed + (static_cast<std::uint64_t>(section) + 1) * 0x9e37'79b9'7f4a'7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebull;
  return z ^ (z >> 31);
}

CompositionOutcome planComposition(const RoadDescription& d) {
  const auto refused = [](std::string error) { return CompositionOutcome{std::nullopt, std::move(error)}; };
  if (std::string error = checkRoadOptions(d); !error.empty()) return refused(error);
  if (std::string error = checkTransitions(d); !error.empty()) return refused(error);
  const double step = d.road.step;
  const std::size_t sections = d.sections.size();

  CompositionPlan plan;
  std::vector<double> boundary(sections + 1, 0.0);  // x where each section begins, and the road's end
  for (std::size_t j = 0; j < sections; ++j) boundary[j + 1] = boundary[j] + d.sections[j].length;
  plan.length = boundary[sections];
  const double wanted = stepsUpTo(plan.length, step) + 1.0;
  if (!(wanted <= static_cast<double>(MAX_POINTS))) {
    return refused("at most " + std::to_string(MAX_POINTS) + " points per track can be generated, not " +
                   figure(wanted) + " (" + figure(plan.length) + " m at " + figure(step) + " m)");
  }
  const auto points = static_cast<std::size_t>(wanted);
  if (std::string error = checkEvents(d.events, plan.length, step); !error.empty()) return refused(error);

  // The road's own plan: its grid, tracks and lead-in; its spectrum is
  // the first section's (below).
  GenerationPlan& road = plan.road;
  road.options = d.road;
  road.roadPoints = points;
  if (std::string error = planLeadIn(road.options, road); !error.empty()) return refused(error);
  const auto blend = static_cast<long long>(road.blendPoints);

  for (std::size_t j = 0; j + 1 < sections; ++j) {
    TransitionPlan t;
    t.centre = boundary[j + 1];
    t.length = transitionLength(d, j);
    const double start = t.centre - t.length / 2.0;
    t.first = static_cast<long long>(std::ceil(start / step));
    const auto end = std::min(static_cast<long long>(std::ceil((t.centre + t.length / 2.0) / step)),
                              static_cast<long long>(points));
    t.weights = transitionWeightsOnGrid(t.first, static_cast<std::size_t>(std::max(0LL, end - t.first)), step, start,
                                        t.length);
    plan.transitions.push_back(std::move(t));
  }

  for (std::size_t j = 0; j < sections; ++j) {
    SectionPlan s;
    const TransitionPlan* before = j > 0 ? &plan.transitions[j - 1] : nullptr;
    const TransitionPlan* after = j + 1 < sections ? &plan.transitions[j] : nullptr;
    s.first = before ? before->first : -blend;
    const long long last = after ? after->first + static_cast<long long>(after->weights.size()) - 1
                                 : static_cast<long long>(points) - 1;
    s.coreFirst = before ? before->first + static_cast<long long>(before->weights.size()) : -blend;
    s.coreLast = after ? after->first - 1 : last;
    s.points = static_cast<std::size_t>(std::max(0LL, last - s.first + 1));

    const GenerateOptions& spectrum = d.sections[j].spectrum;
    s.flat = spectrum.roadClass.gwm0 == 0.0;
    // Periodic and at least WU long, so that the band's longest waves are
    // there however short the section.
    const double longest = std::isfinite(spectrum.waveHigh) && spectrum.waveHigh > 0.0
                               ? std::min(stepsUpTo(spectrum.waveHigh, step), static_cast<double>(MAX_POINTS) + 1.0)
                               : 0.0;
    const auto synthesized =
        static_cast<std::uint64_t>(std::max({static_cast<double>(s.points), longest, 2.0}));
    GenerateOptions options = sectionOptions(d, j, synthesized);
    if (s.flat) {
      if (options.targetIri || options.targetRms) {
        return refused(sectionName(j) + ": a section of level 0 is flat and cannot be made to a target IRI or RMS");
      }
      options.roadClass.gwm0 = 1.0;  // a stand-in, so that the rest is checked
      options.drawLevel = false;
    }
    PlanOutcome outcome = planGeneration(options);
    if (!outcome.plan) return refused(sectionName(j) + ": " + outcome.error);
    s.plan = std::move(*outcome.plan);
    if (s.flat) {
      s.plan.options.roadClass.gwm0 = 0.0;
      s.plan.spectrum.gwm0 = 0.0;
    }
    // What the user should be told of the section's road, but not that its
    // points were rounded up to a length the transform handles quickly:
    // they are the section's own, not the road's.
    for (const std::string& note : s.plan.notes) {
      if (!s.flat && !note.starts_with("points per track rounded up")) road.notes.push_back(sectionName(j) + ": " + note);
    }
    const RoadClass& c = s.plan.options.roadClass;
    road.sectionLevels.push_back(s.flat ? 0.0 : levelFromGwm0(c.gwm0, c.we));
    plan.sections.push_back(std::move(s));
  }

  // The road's options: the description's, with the first section's
  // spectrum as planned (a drawn level drawn), of M points, not periodic.
  GenerateOptions& o = road.options;
  const GenerateOptions& first = plan.sections.front().plan.options;
  o.roadClass = first.roadClass;
  o.waveLow = first.waveLow;
  o.waveHigh = first.waveHigh;
  o.tyreHalfLength = first.tyreHalfLength;
  o.coherence = first.coherence;
  o.kurtosis = first.kurtosis;
  o.kurtosisHold = first.kurtosisHold;
  o.points = points;
  o.length.reset();
  o.periodic = false;
  o.targetIri.reset();
  o.targetIriEachTrack = false;
  o.targetRms.reset();
  o.drawLevel = false;
  road.spectrum = plan.sections.front().plan.spectrum;
  road.synthesizedPoints = points + road.blendPoints;
  road.omegaStep = 2.0 * std::numbers::pi / (static_cast<double>(points) * step);
  road.threads = o.jobs != 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
  road.jobs = road.threads;
  o.jobs = road.threads;
  road.description = std::make_shared<const RoadDescription>(d);
  return {std::move(plan), {}};
}

}  // namespace niwelak::generate
