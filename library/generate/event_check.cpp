/*
 * Goes through the events in order and stops at the first that cannot be made, returning the
 * message for it; an empty string means that nothing is wrong, here and in each check below. For
 * each event checkEvents builds an EventCheck, which carries the event's printed name and the
 * road's step, and asks it for shape, then sizes, then place. The order matters: place works out
 * where an event ends from dimensions that sizes has already accepted. Nothing is kept from one
 * event to the next.
 */
#include "library/generate/event_check.h"

#include <cmath>
#include <cstdio>

#include "library/generate/road_events.h"

namespace niwelak::generate {
namespace {

// Ten significant digits hide binary rounding, so 0.1 prints as 0.1. The text takes at most 17
// characters, and a NaN or an infinity still prints as a word.
std::string figure(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Every check names the event as the user numbers them, from 1, with its kind.
struct EventCheck {
  // A reference into the caller's vector, so the check must not outlive that element.
  const RoadEvent& e;
  std::string name;
  double step;

  std::string positive(const char* what, double value) const {
    // A NaN already fails the comparison; isfinite is there to refuse infinity.
    if (std::isfinite(value) && value > 0.0) return {};
    return name + ": the " + what + " must be a positive number of metres, not " + figure(value);
  }
  // Negative values pass. Here isfinite also has to stop NaN, which compares unequal to 0.
  std::string nonzero(const char* what, double value) const {
    if (std::isfinite(value) && value != 0.0) return {};
    return name + ": the " + what + " must be a number of metres other than 0, not " + figure(value);
  }
  // An event shorter than the step may fall between the road's points.
  std::string alongAtLeastAStep(const char* what, double value) const {
    if (std::string error = positive(what, value); !error.empty()) return error;
    // The relative slack lets through lengths that miss the step by rounding alone: at a step of
    // 0.1, a length computed as 0.3 - 0.2 falls just below 0.1 and is still accepted.
    if (value >= step * (1.0 - 1e-12)) return {};
    return name + ": the " + what + ", " + figure(value) + " m, is shorter than the step, " + figure(step) +
           " m, and could fall between the road's points";
  }
  std::string wavelength(const char* what, double value) const {
    if (std::string error = positive(what, value); !error.empty()) return error;
    if (value >= 2.0 * step * (1.0 - 1e-12)) return {};
    return name + ": the " + what + ", " + figure(value) + " m, is shorter than two steps, " + figure(2.0 * step) +
           " m, the shortest wave the road's points can carry";
  }
  // Ramps at both ends of the event, `ends` of them, within its length.
  std::string ramps(double ramp, int ends, bool needed) const {
    // With `needed` a ramp of 0 is refused too; without it, 0 means no ramp.
    if (!std::isfinite(ramp) || ramp < 0.0 || (needed && ramp == 0.0)) {
      return name + ": the ramp must be " + (needed ? "a positive" : "zero or a positive") + " number of metres, not " +
             figure(ramp);
    }
    // Ramps may meet in the middle: with two ends and a length of 1 m, ramps of 0.5 m just fit and
    // ramps of 0.6 m, 1.2 m together, do not.
    if (ends * ramp <= e.length * (1.0 + 1e-12)) return {};
    return name + ": its ramp" + (ends == 2 ? "s" : "") + " of " + figure(ramp) + " m" +
           (ends == 2 ? " at each end" : "") + " do not fit in its length of " + figure(e.length) + " m";
  }
  std::string shape() const {
    using Shape = RoadEvent::Shape;
    const Shape s = e.shape;
    // Default suits every kind; only potholes and humps accept named shapes besides.
    bool fits = s == Shape::Default;
    if (e.kind == RoadEvent::Kind::Pothole) fits = fits || s == Shape::Vertical || s == Shape::Bevelled || s == Shape::Rounded;
    if (e.kind == RoadEvent::Kind::Hump) fits = fits || s == Shape::Circular || s == Shape::FlatTop || s == Shape::Sinusoidal;
    if (fits) return {};
    return name + ": a " + eventKindName(e.kind) + " has no shape " + eventShapeName(s) +
           (e.kind == RoadEvent::Kind::Pothole ? " (its shapes: vertical, bevelled, rounded)"
            : e.kind == RoadEvent::Kind::Hump  ? " (its shapes: circular, flat-top, sinusoidal)"
                                               : " (it has only its own)");
  }

  std::string sizes() const {
    using Kind = RoadEvent::Kind;
    using Shape = RoadEvent::Shape;
    std::string error;
    // Keeps the earliest message. The argument is evaluated even when an error is already held, so
    // later checks still run but cannot replace it.
    const auto first = [&error](std::string next) {
      if (error.empty()) error = std::move(next);
    };
    switch (e.kind) {
      case Kind::Pothole:
        first(positive("depth", e.depth));
        first(alongAtLeastAStep("length", e.length));
        // The ramp is measured against the length, so it waits until the length has passed.
        if (eventShape(e) == Shape::Bevelled && error.empty()) first(ramps(e.ramp, 2, true));
        break;
      case Kind::Hump:
        first(positive("height", e.height));
        first(alongAtLeastAStep("length", e.length));
        if (!error.empty()) break;
        if (eventShape(e) == Shape::FlatTop) first(ramps(e.ramp, 2, true));
        // Taller than half its length, the arc through its ends and top
        // would be more than half a circle, not a height over x.
        if (eventShape(e) == Shape::Circular && e.height > e.length / 2.0) {
          first(name + ": a circular hump's height, " + figure(e.height) + " m, must be at most half its length, " +
                figure(e.length / 2.0) + " m (a half circle)");
        }
        break;
      case Kind::Joint:
        first(positive("depth", e.depth));
        first(alongAtLeastAStep("length", e.length));
        break;
      case Kind::Step:
        first(nonzero("height", e.height));
        // Not left to ramps, which would measure against e.length: a step's extent is its ramp
        // alone, and place holds that to the road's end.
        if (!std::isfinite(e.ramp) || e.ramp < 0.0) {
          first(name + ": the ramp must be zero or a positive number of metres, not " + figure(e.ramp));
        }
        break;
      case Kind::Cleat:
        first(positive("height", e.height));
        first(alongAtLeastAStep("length", e.length));
        if (error.empty()) first(ramps(e.ramp, 2, false));
        break;
      case Kind::Sine:
        first(nonzero("amplitude", e.amplitude));
        first(wavelength("wavelength", e.wavelength));
        // Infinity equals its own floor, hence isfinite; 3 passes, 2.5 and 0 do not.
        if (!(std::isfinite(e.cycles) && e.cycles >= 1.0 && e.cycles == std::floor(e.cycles))) {
          first(name + ": the number of cycles must be a whole number from 1, not " + figure(e.cycles));
        }
        break;
      case Kind::Sweep:
        first(nonzero("amplitude", e.amplitude));
        // The two wavelengths are checked separately, so a sweep may run from long to short or the
        // reverse.
        first(wavelength("wavelength at its start", e.wavelength));
        first(wavelength("wavelength at its end", e.wavelengthEnd));
        first(alongAtLeastAStep("length", e.length));
        break;
    }
    return error;
  }

  std::string place(double length) const {
    // Beginning exactly at the road's end is allowed here; the end computed below then decides. On
    // a 100 m road a step at 100 m with no ramp passes, and one with a ramp of 1 m is refused.
    if (!std::isfinite(e.at) || e.at < 0.0 || e.at > length * (1.0 + 1e-12)) {
      return name + " begins at " + figure(e.at) + " m, outside the road, which runs from 0 to " + figure(length) +
             " m";
    }
    const double end = e.kind == RoadEvent::Kind::Step ? e.at + e.ramp : eventEnd(e);
    if (end > length * (1.0 + 1e-12)) {
      return name + " runs from " + figure(e.at) + " m to " + figure(end) + " m, past the end of the road at " +
             figure(length) + " m";
    }
    if (!std::isfinite(e.centre)) return name + ": the centre across the road must be a number of metres, not " + figure(e.centre);
    // Written as a negation so that NaN is refused; an infinite width passes.
    if (!(e.width > 0.0)) {
      return name + ": the width across the road must be a positive number of metres, not " + figure(e.width);
    }
    return {};
  }
};

}  // namespace

// An empty list passes. `length` and `step` are taken as given and are not checked here.
std::string checkEvents(const std::vector<RoadEvent>& events, double length, double step) {
  for (std::size_t k = 0; k < events.size(); ++k) {
    const RoadEvent& e = events[k];
    const EventCheck check{e, "event " + std::to_string(k + 1) + " (" + eventKindName(e.kind) + ")", step};
    if (std::string error = check.shape(); !error.empty()) return error;
    if (std::string error = check.sizes(); !error.empty()) return error;
    if (std::string error = check.place(length); !error.empty()) return error;
  }
  return {};
}

}  // namespace niwelak::generate
