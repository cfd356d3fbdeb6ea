// A road description in words, for `info` on a file of a composed road.
#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "niwelak/road_class.h"
#include "niwelak/road_description.h"

namespace niwelak {
namespace {

// Pads the label to thirteen columns after an indent of two, so that the texts of "description",
// "section 1" and "event 12" start in the same column. A longer label is not cut but pushes its
// own text to the right. The newline is included, so the caller only appends.
std::string line(const std::string& label, const std::string& text) {
  return fmt::format("  {:<13}{}\n", label, text);
}

// The words bring their own comma, so a caller can set them straight after a size. Default gives
// nothing at all, which lets sizeWords decide what an unnamed shape is called.
std::string shapeWord(RoadEvent::Shape s) {
  switch (s) {
    case RoadEvent::Shape::Default: return "";
    case RoadEvent::Shape::Vertical: return ", vertical edges";
    case RoadEvent::Shape::Bevelled: return ", bevelled edges";
    case RoadEvent::Shape::Rounded: return ", rounded";
    case RoadEvent::Shape::Circular: return ", circular";
    case RoadEvent::Shape::FlatTop: return ", flat-top";
    case RoadEvent::Shape::Sinusoidal: return ", sinusoidal";
  }
  // Reached only by a value outside the enumeration, which is then passed over in silence.
  return "";
}

std::string classWords(const GenerateOptions& o) {
  const RoadClass& c = o.roadClass;
  // The report speaks of the level at n0, while the class holds gwm0, so the level is worked back
  // from gwm0 and the waviness.
  const double level = levelFromGwm0(c.gwm0, c.we);
  // A class given by its coefficients is named by its level here.
  std::string s = c.label.rfind("WE = ", 0) == 0 ? std::string() : c.label + ", ";
  if (o.drawLevel) {
    // The seed decides the level within a factor of two either way, so only the bounds can be
    // told: a level of 1.6e-05 prints as 8e-06 to 3.2e-05.
    s += fmt::format("Gd(n0) drawn log-uniformly from {:.4g} to {:.4g} m^3 by the seed", level / 2, level * 2);
  } else {
    s += fmt::format("Gd(n0) = {:.4g} m^3", level);
  }
  s += c.weAbove ? fmt::format(", waviness {:g} below n0 and {:g} above", c.we, *c.weAbove)
                 : fmt::format(", waviness {:g}", c.we);
  return s;
}

std::string spectrumWords(const GenerateOptions& o) {
  std::string s = fmt::format("band {:g} to {:g} m", o.waveLow, o.waveHigh);
  if (o.tyreHalfLength > 0) s += fmt::format(", tyre filter SLA {:g} m", o.tyreHalfLength);
  s += fmt::format(", WKO {:g}", o.coherence);
  // A kurtosis of exactly 3, or less, is reported as Gaussian; only above it is a hold length of
  // any meaning.
  if (o.kurtosis > 3.0) {
    s += fmt::format(", kurtosis {:g} (Laplace, local variance held over {})", o.kurtosis,
                     o.kurtosisHold > 0 ? fmt::format("{:g} m", o.kurtosisHold) : std::string("WU"));
  } else {
    s += fmt::format(", kurtosis {:g} (Gaussian)", o.kurtosis);
  }
  // The two targets are tested apart, so a description that sets both has both reported.
  if (o.targetIri) {
    s += fmt::format(", scaled to IRI {:g} m/km ({})", *o.targetIri, o.targetIriEachTrack ? "each track" : "mean of the tracks");
  }
  if (o.targetRms) s += fmt::format(", scaled to RMS {:g} m", *o.targetRms);
  return s;
}

std::string sizeWords(const RoadEvent& e) {
  using K = RoadEvent::Kind;
  switch (e.kind) {
    case K::Pothole:
      return fmt::format("pothole {:g} m long, {:g} m deep{}{}", e.length, e.depth, shapeWord(e.shape),
                         e.shape == RoadEvent::Shape::Bevelled ? fmt::format(" over {:g} m", e.ramp) : "");
    case K::Hump:
      // Unlike a pothole, a hump of default shape is named circular, so the empty word of
      // shapeWord never shows here. The ramp length is told for a flat top only.
      return fmt::format("hump {:g} m long, {:g} m high{}{}", e.length, e.height,
                         e.shape == RoadEvent::Shape::Default ? ", circular" : shapeWord(e.shape),
                         e.shape == RoadEvent::Shape::FlatTop ? fmt::format(", ramps of {:g} m", e.ramp) : "");
    case K::Joint: return fmt::format("joint {:g} m wide, {:g} m deep", e.length, e.depth);
    case K::Step:
      // A ramp of zero leaves the length out, so the text reads just "step of 0.02 m".
      return fmt::format("step of {:g} m{}", e.height, e.ramp > 0 ? fmt::format(" over {:g} m", e.ramp) : "");
    case K::Cleat:
      return fmt::format("cleat {:g} m long, {:g} m high{}", e.length, e.height,
                         e.ramp > 0 ? fmt::format(", edges chamfered over {:g} m", e.ramp) : "");
    case K::Sine:
      return fmt::format("sine of amplitude {:g} m, wavelength {:g} m, {:g} cycles", e.amplitude, e.wavelength, e.cycles);
    case K::Sweep:
      return fmt::format("sweep of amplitude {:g} m, wavelength {:g} to {:g} m over {:g} m ({})", e.amplitude,
                         e.wavelength, e.wavelengthEnd, e.length,
                         e.law == RoadEvent::SweepLaw::Linear ? "linear" : "logarithmic");
  }
  return "event";
}

}  // namespace

std::string describeRoadDescription(const RoadDescription& d) {
  const GenerateOptions& road = d.road;
  double total = 0.0;
  for (const RoadSection& s : d.sections) total += s.length;
  std::string out = line("description", fmt::format("{} section{} over {:g} m, {} event{}; generate --road FILE "
                                                     "makes this road again",
                                                     d.sections.size(), d.sections.size() == 1 ? "" : "s", total,
                                                     d.events.size(), d.events.size() == 1 ? "" : "s"));
  // Sections lie end to end from x = 0, and x carries the start of the next one: lengths of 100
  // and 50 m print as 0 to 100 and 100 to 150.
  double x = 0.0;
  for (std::size_t j = 0; j < d.sections.size(); ++j) {
    const RoadSection& s = d.sections[j];
    std::string text = fmt::format("x = {:g} to {:g} m: {}; {}", x, x + s.length, classWords(s.spectrum),
                                   spectrumWords(s.spectrum));
    // The last section has no next one, so its transition is not told. A section without a
    // transition of its own takes the description's.
    if (j + 1 < d.sections.size()) {
      text += fmt::format("; a transition of {:g} m into the next", s.transition.value_or(d.transition));
    }
    out += line(fmt::format("section {}", j + 1), text);
    x += s.length;
  }
  // Tracks as the road lays them out: numbered from the right, centred on
  // the reference line.
  std::vector<double> lateral;
  // Dividing by 2.0 keeps the half step for an even number of tracks: two tracks 1.6 m apart lie
  // at -0.8 and 0.8, three at -1.6, 0 and 1.6.
  for (int t = 0; t < road.tracks; ++t) lateral.push_back((t - (road.tracks - 1) / 2.0) * road.trackSpacing);
  for (std::size_t i = 0; i < d.events.size(); ++i) {
    const RoadEvent& e = d.events[i];
    std::vector<int> reached;
    for (int t = 0; t < road.tracks; ++t) {
      // Kept from one, as the reader counts tracks, while the positions are indexed from zero.
      if (eventReaches(e, lateral[static_cast<std::size_t>(t)])) reached.push_back(t + 1);
    }
    std::string tracks;
    if (reached.size() == lateral.size()) {
      tracks = reached.size() == 1 ? "its track" : "every track";
    } else if (reached.empty()) {
      tracks = "no track";
    } else {
      tracks = reached.size() == 1 ? "track " : "tracks ";
      for (std::size_t k = 0; k < reached.size(); ++k) tracks += (k ? ", " : "") + std::to_string(reached[k]);
    }
    // A width that is not finite has no edges to tell, so both width and centre are left out.
    const std::string across =
        std::isfinite(e.width) ? fmt::format(", {:g} m across about v = {:g} m", e.width, e.centre) : "";
    out += line(fmt::format("event {}", i + 1),
                fmt::format("at x = {:g} m: {}{}; on {}", e.at, sizeWords(e), across, tracks));
  }
  return out;
}

}  // namespace niwelak
