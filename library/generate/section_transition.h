#pragma once
// The weights of a transition between two sections of a composed road
// (road_description.h): over the transition, s running from 0 to 1,
//   z = cos(theta) zA + sin(theta) zB,  theta = pi/2 w(s),
// w the lead-in's quintic blend weight (lead_in.h).  The two sections'
// roads are independent, so cos^2 + sin^2 = 1 keeps the variance of a
// road passing between two alike sections what it was, and the local PSD
// passes from A's to B's as cos^2 theta GA + sin^2 theta GB.  w' and w''
// vanish at both ends, so height, slope and curvature join the sections'
// own without a step.
#include <cstddef>
#include <vector>

namespace niwelak::generate {

struct TransitionWeights {
  double a = 1.0;  // of the section before, cos(theta)
  double b = 0.0;  // of the section after, sin(theta)
};

// At s: exactly (1, 0) for s <= 0 and (0, 1) for s >= 1, where the
// sections' own roads begin, and no double of cos(pi/2) is left behind.
TransitionWeights transitionWeights(double s);

// The weights at the grid points x = i step, i = first .. first + count - 1,
// of a transition starting at x = start [m] and `length` long.
std::vector<TransitionWeights> transitionWeightsOnGrid(long long first, std::size_t count, double step, double start,
                                                       double length);

}  // namespace niwelak::generate
