#pragma once
// The surface a wheel rolls along one track: the track's profile as a
// smooth curve z(x), with its slope, and optionally a lead-in before it
// (lead_in.h) so that the wheel starts at rest on level ground at 0.
//
// The profile's curve is
// - for a block of a results file, the spline the program computed for
//   it, its coefficients taken as printed: periodic, as the program builds
//   it;
// - for heights (CSV), a periodic spline of them in double precision when
//   the road repeats after its last point, or the not-a-knot spline when
//   it does not (cubic_interpolant.h).
//
// The lead-in fades in the road as it runs on before its first point: its
// periodic continuation, or, for a profile that does not repeat, the
// profile turned half round about its first point,
// r(x) = 2 z(x0) - z(2 x0 - x), which meets the road with the same height
// and slope and stays within the range of heights near the start.  The
// weight's derivatives vanish where the road begins, so z and dz/dx are
// continuous there (and the curvature too, for the periodic continuation).
#include <optional>
#include <string>

#include "library/analysis/cubic_interpolant.h"
#include "library/formats/results_block.h"

namespace niwelak::internal {

struct LeadInShape {
  double length = 0.0;  // [m]; 0: no lead-in
  double blend = 0.0;   // its last part that fades the road in [m], 0 < blend <= length
};

class RoadPath {
 public:
  // `leadIn.blend` must not exceed the profile's length when the profile
  // does not repeat (the turned profile would run out); nothing, with the
  // reason in `why`, when it does.
  static std::optional<RoadPath> make(PiecewiseCubic profile, LeadInShape leadIn, std::string& why);

  // Where a wheel starts (the lead-in's start, or the profile's first
  // point) and where the profile ends: its last point, or, for a periodic
  // one, where its period ends and it starts again (`endIncluded` false).
  double start() const;
  double end() const { return profile_.end(); }
  bool endIncluded() const { return !profile_.periodic(); }
  const PiecewiseCubic& profile() const { return profile_; }
  const LeadInShape& leadIn() const { return leadIn_; }

  // Before the start: level at the height where it starts (0 with a
  // lead-in), or the periodic continuation of a periodic profile.
  double height(double x) const;
  double slope(double x) const;  // dz/dx

 private:
  RoadPath(PiecewiseCubic profile, LeadInShape leadIn) : profile_(std::move(profile)), leadIn_(leadIn) {}
  // The road continued before its first point, and its slope.
  double before(double x) const;
  double slopeBefore(double x) const;

  PiecewiseCubic profile_;
  LeadInShape leadIn_;
};

// The program's spline table of a block, as printed, from X1 at the step
// H; nothing, with the reason in `why`, when a coefficient or H is not a
// number.
std::optional<PiecewiseCubic> blockSpline(const ResultsBlock& b, std::string& why);

}  // namespace niwelak::internal
