#include "library/road_class_conversion.h"

namespace niwelak::library {

generate::GenerateOptions toInternal(const GenerateOptions& o) {
  generate::GenerateOptions g;
  g.roadClass = toInternal(o.roadClass);
  g.step = o.step;
  g.points = o.points;
  g.length = o.length;
  g.tracks = o.tracks;
  g.trackSpacing = o.trackSpacing;
  g.waveLow = o.waveLow;
  g.waveHigh = o.waveHigh;
  g.tyreHalfLength = o.tyreHalfLength;
  g.coherence = o.coherence;
  g.seed = o.seed;
  g.realizations = o.realizations;
  g.jobs = o.jobs;
  g.memoryLimitBytes = o.memoryLimitBytes;
  g.leadIn = o.leadIn;
  g.blend = o.blend;
  g.periodic = o.periodic;
  g.invocation = o.invocation;
  g.seedDrawn = o.seedDrawn;
  return g;
}

GenerateOptions toPublic(const generate::GenerateOptions& g) {
  GenerateOptions o;
  o.roadClass = toPublic(g.roadClass);
  o.step = g.step;
  o.points = g.points;
  o.length = g.length;
  o.tracks = g.tracks;
  o.trackSpacing = g.trackSpacing;
  o.waveLow = g.waveLow;
  o.waveHigh = g.waveHigh;
  o.tyreHalfLength = g.tyreHalfLength;
  o.coherence = g.coherence;
  o.seed = g.seed;
  o.realizations = g.realizations;
  o.jobs = g.jobs;
  o.memoryLimitBytes = g.memoryLimitBytes;
  o.leadIn = g.leadIn;
  o.blend = g.blend;
  o.periodic = g.periodic;
  o.invocation = g.invocation;
  o.seedDrawn = g.seedDrawn;
  return o;
}

}  // namespace niwelak::library
