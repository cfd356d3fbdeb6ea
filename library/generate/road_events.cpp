// The events' geometry along the road, each shape by its closed form
// (docs/library.md), u = x - at running over the event:
//   pothole  -depth p(u): p = 1 (vertical edges); min(1, u/ramp, (length-u)/ramp)
//            (bevelled); (1 - cos(2 pi u/length))/2 (rounded)
//   hump     circular: the arc of the circle through (0, 0), (length, 0) and
//            the top (length/2, height), radius R = (c^2 + height^2)/(2 height),
//            c = length/2: z = sqrt(R^2 - (u-c)^2) - (R - height);
//            flat top: height min(1, u/ramp, (length-u)/ramp);
//            sinusoidal: height (1 - cos(2 pi u/length))/2
//   joint    -depth over its length
//   step     height min(1, u/ramp) from at on (height at once for ramp 0)
//   cleat    height min(1, u/ramp, (length-u)/ramp) (height for ramp 0)
//   sine     amplitude sin(2 pi u/wavelength), cycles whole periods
//   sweep    amplitude sin(phi(u)), the spatial frequency f = 1/wavelength
//            passing from f0 to f1 over its length: linearly,
//            phi = 2 pi (f0 u + (f1 - f0) u^2 / (2 length)), or by its logarithm,
//            phi = 2 pi f0 length (exp(u ln(f1/f0)/length) - 1) / ln(f1/f0)
// Every event covers its ends, [at, at + its extent].  The file is
// compiled into the shared library's own objects too, which export the
// public functions (the folders' static libraries keep theirs hidden).
#include <cmath>
#include <limits>
#include <numbers>

#include "library/generate/road_events.h"
#include "niwelak/road_description.h"

namespace niwelak {
namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// A ramp up over `ramp` at each end of [0, length], flat at 1 between.
double trapezoid(double u, double length, double ramp) {
  if (!(ramp > 0.0)) return 1.0;
  return std::fmin(1.0, std::fmin(u / ramp, (length - u) / ramp));
}

double raisedCosine(double u, double length) { return (1.0 - std::cos(TWO_PI * u / length)) / 2.0; }

// In the form without the cancellation of sqrt(R^2 - a^2) - (R - height)
// for a low hump: R^2 - c^2 = (R - height)^2, so the height is
// (c^2 - a^2) / (sqrt(R^2 - a^2) + R - height), exactly 0 at the ends and
// `height` at the top.
double circularHump(double u, double length, double height) {
  const double c = length / 2.0;
  const double a = u - c;
  const double radius = (c * c + height * height) / (2.0 * height);
  const double below = (c * c - height * height) / (2.0 * height);  // R - height, >= 0 for height <= c
  const double rise = (c - a) * (c + a);
  if (!(rise > 0.0)) return 0.0;  // the ends, where a half circle's denominator is 0 too
  return rise / (std::sqrt((radius - a) * (radius + a)) + below);
}

double sweepPhase(const RoadEvent& e, double u) {
  const double f0 = 1.0 / e.wavelength;
  const double f1 = 1.0 / e.wavelengthEnd;
  if (e.law == RoadEvent::SweepLaw::Linear) return TWO_PI * (f0 * u + (f1 - f0) * u * u / (2.0 * e.length));
  const double rate = std::log(f1 / f0);
  if (rate == 0.0) return TWO_PI * f0 * u;
  return TWO_PI * f0 * e.length * std::expm1(u * rate / e.length) / rate;
}

}  // namespace

double eventHeight(const RoadEvent& e, double x) {
  const double u = x - e.at;
  if (!(u >= 0.0) || !(x <= generate::eventEnd(e))) return 0.0;
  using Kind = RoadEvent::Kind;
  using Shape = RoadEvent::Shape;
  switch (e.kind) {
    case Kind::Pothole:
      switch (generate::eventShape(e)) {
        case Shape::Bevelled: return -e.depth * trapezoid(u, e.length, e.ramp);
        case Shape::Rounded: return -e.depth * raisedCosine(u, e.length);
        default: return -e.depth;
      }
    case Kind::Hump:
      switch (generate::eventShape(e)) {
        case Shape::FlatTop: return e.height * trapezoid(u, e.length, e.ramp);
        case Shape::Sinusoidal: return e.height * raisedCosine(u, e.length);
        default: return circularHump(u, e.length, e.height);
      }
    case Kind::Joint: return -e.depth;
    case Kind::Step: return e.ramp > 0.0 ? e.height * std::fmin(1.0, u / e.ramp) : e.height;
    case Kind::Cleat: return e.height * trapezoid(u, e.length, e.ramp);
    case Kind::Sine: return e.amplitude * std::sin(TWO_PI * u / e.wavelength);
    case Kind::Sweep: return e.amplitude * std::sin(sweepPhase(e, u));
  }
  return 0.0;
}

bool eventReaches(const RoadEvent& e, double v) { return std::fabs(v - e.centre) <= e.width / 2.0; }

namespace generate {

double eventEnd(const RoadEvent& e) {
  switch (e.kind) {
    case RoadEvent::Kind::Step: return std::numeric_limits<double>::infinity();
    case RoadEvent::Kind::Sine: return e.at + e.cycles * e.wavelength;
    default: return e.at + e.length;
  }
}

RoadEvent::Shape eventShape(const RoadEvent& e) {
  if (e.shape != RoadEvent::Shape::Default) return e.shape;
  if (e.kind == RoadEvent::Kind::Pothole) return RoadEvent::Shape::Vertical;
  if (e.kind == RoadEvent::Kind::Hump) return RoadEvent::Shape::Circular;
  return RoadEvent::Shape::Default;
}

const char* eventKindName(RoadEvent::Kind kind) {
  switch (kind) {
    case RoadEvent::Kind::Pothole: return "pothole";
    case RoadEvent::Kind::Hump: return "hump";
    case RoadEvent::Kind::Joint: return "joint";
    case RoadEvent::Kind::Step: return "step";
    case RoadEvent::Kind::Cleat: return "cleat";
    case RoadEvent::Kind::Sine: return "sine";
    case RoadEvent::Kind::Sweep: return "sweep";
  }
  return "event";
}

const char* eventShapeName(RoadEvent::Shape shape) {
  switch (shape) {
    case RoadEvent::Shape::Default: return "default";
    case RoadEvent::Shape::Vertical: return "vertical";
    case RoadEvent::Shape::Bevelled: return "bevelled";
    case RoadEvent::Shape::Rounded: return "rounded";
    case RoadEvent::Shape::Circular: return "circular";
    case RoadEvent::Shape::FlatTop: return "flat-top";
    case RoadEvent::Shape::Sinusoidal: return "sinusoidal";
  }
  return "default";
}

}  // namespace generate
}  // namespace niwelak
