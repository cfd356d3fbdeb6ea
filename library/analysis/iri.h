#pragma once
// The International Roughness Index of a profile: the mean rectified
// suspension stroke rate of a quarter car driven along it at 80 km/h,
// divided by the speed, in m/km.
//
// The quarter car has the standard parameters per unit sprung mass: tyre
// stiffness k1 = 653 s^-2, suspension stiffness k2 = 63.3 s^-2, unsprung
// mass mu = 0.15 and suspension damping c = 6.0 s^-1.  Driven by the
// profile's slope rather than its height, its states are the slopes of
// the sprung and unsprung masses' paths and their rates (Z1 .. Z4), and
// the stroke rate over the speed is Z1 - Z3.
//
// The profile is first smoothed by the moving average over 250 mm, whose
// slope at x is (y(x + 0.25) - y(x)) / 0.25: at steps shorter than 250 mm
// this is taken with y between points linear, which for a step that
// divides 250 mm (k steps) is exactly the usual average of k points; at
// steps of 250 mm or more the slope between neighbouring points, itself
// the average over one step, is taken as it is.  Each step's slope is held
// over the step, and the car advances by the exact solution of its
// equations for a held input (the state transition of state_transition.h
// over the step's travel time): the result is exact for the smoothed
// profile drawn straight between its points and depends on no time step
// of the computation.
//
// The car starts at rest on the slope of the first 11 m, (y(11 m) - y(0))
// / 11 m, so that the start of the profile adds no jolt; the rectified
// slope |Z1 - Z3| is taken after each step, and its mean over the steps is
// the index.
#include <optional>
#include <span>
#include <string>

#include "niwelak/iri.h"

namespace niwelak::internal {

inline constexpr double IRI_BASE_LENGTH = 0.25;   // moving average [m]
inline constexpr double IRI_START_LENGTH = 11.0;  // whose slope the car starts on [m]

// The result is the public IriResult: each step of the smoothed profile
// belongs to the stretch (IriSection) that holds its centre, half the
// average's base (or half a step, unsmoothed) beyond the point it starts
// from.
// Heights at `step` [m] from the abscissa `x0`.  With `segmentLength` > 0
// the profile is also cut, from x0 on, into stretches of that length; the
// last keeps what remains and may be shorter, and a stretch that holds no
// step (only at an end, within half the average's base) is joined to its
// neighbour.  The car runs once along the whole profile: a stretch's
// index continues the motion of the stretch before it.  Nothing, with the
// reason in `why`, when the step is not a positive number, a height is not
// a finite number or too large to sum (height_range.h), the profile is
// shorter than 11 m (whatever its step) or runs beyond any abscissa, or the
// segment length is shorter than the step.
std::optional<IriResult> roughnessIndex(std::span<const double> heights, double step, double x0,
                                        double segmentLength, std::string& why, const QuarterCar& car = {});

}  // namespace niwelak::internal
