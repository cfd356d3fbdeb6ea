#include "library/analysis/iri.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "library/analysis/height_range.h"
#include "library/analysis/state_transition.h"

namespace niwelak::internal {
namespace {

// A distance along the profile in steps: whole steps and the fraction of
// one beyond.  Distances within rounding of a whole number of steps are
// taken as whole, so that 0.25 m at a step of 0.05 m is five steps.
struct Offset {
  std::size_t whole = 0;
  double fraction = 0.0;
};

Offset offsetOf(double distance, double step) {
  const double r = distance / step;
  const double nearest = std::round(r);
  if (std::fabs(r - nearest) <= 1e-9 * std::max(1.0, r)) return {static_cast<std::size_t>(nearest), 0.0};
  const double whole = std::floor(r);
  return {static_cast<std::size_t>(whole), r - whole};
}

// The height `o` beyond point i, straight between the points.
double heightBeyond(std::span<const double> y, std::size_t i, Offset o) {
  const double here = y[i + o.whole];
  return o.fraction > 0.0 ? here + o.fraction * (y[i + o.whole + 1] - here) : here;
}

struct Accumulator {
  double from = 0.0, to = 0.0;
  long double sum = 0.0L;
  std::size_t steps = 0;
};

IriSection sectionOf(const Accumulator& a) {
  return {a.from, a.to, a.steps, static_cast<double>(a.sum / static_cast<long double>(a.steps)) * 1000.0};
}

}  // namespace

std::optional<IriResult> roughnessIndex(std::span<const double> y, double step, double x0, double segmentLength,
                                        std::string& why, const QuarterCar& car) {
  if (!(step > 0.0) || !std::isfinite(step)) {
    why = "the step is not a positive number";
    return std::nullopt;
  }
  if (const auto bad = firstUnsummableHeight(y)) {
    why = std::isfinite(y[*bad]) ? unsummableHeightReason(y, *bad, *bad + 1)
                                 : fmt::format("height {} is not a finite number", *bad + 1);
    return std::nullopt;
  }
  const std::size_t N = y.size();
  const double length = N < 2 ? 0.0 : static_cast<double>(N - 1) * step;
  // The start length is compared in steps as a double first: at a tiny
  // step its count of steps need not fit a size, nor be finite.
  const double startSteps = IRI_START_LENGTH / step;
  const bool startFits = N >= 2 && startSteps <= static_cast<double>(N - 1) * (1.0 + 1e-9);
  const Offset start = startFits ? offsetOf(IRI_START_LENGTH, step) : Offset{};
  if (!startFits || start.whole + (start.fraction > 0.0 ? 1 : 0) > N - 1) {
    why = fmt::format("the profile is {:g} m long, shorter than the {:g} m whose slope the quarter car starts on",
                      length, IRI_START_LENGTH);
    return std::nullopt;
  }
  if (!std::isfinite(x0) || !std::isfinite(x0 + length)) {
    why = fmt::format("the profile from x = {:g} m, {:g} m long, ends beyond any abscissa", x0, length);
    return std::nullopt;
  }
  if (segmentLength != 0.0 && !(segmentLength >= step && std::isfinite(segmentLength))) {
    why = fmt::format("a segment must be at least one step of the profile ({:g} m) long", step);
    return std::nullopt;
  }

  IriResult result;
  result.smoothed = step < IRI_BASE_LENGTH;
  const double base = result.smoothed ? IRI_BASE_LENGTH : step;
  const Offset across = result.smoothed ? offsetOf(base, step) : Offset{1, 0.0};
  const std::size_t steps = N - across.whole - (across.fraction > 0.0 ? 1 : 0);

  SquareMatrix A{4, {0.0, 1.0, 0.0, 0.0,                                          //
                     -car.k2, -car.c, car.k2, car.c,                              //
                     0.0, 0.0, 0.0, 1.0,                                          //
                     car.k2 / car.mu, car.c / car.mu, -(car.k1 + car.k2) / car.mu, -car.c / car.mu}};
  // A step whose travel time, times the car's rates, leaves the range of
  // a double has no transition to advance the car by.
  std::optional<HeldInputStep> held;
  try {
    held = heldInputStep(A, {0.0, 0.0, 0.0, car.k1 / car.mu}, step / car.speed);
  } catch (const std::invalid_argument&) {
  }
  const auto finiteAll = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
  };
  if (!held || !finiteAll(held->Phi.a) || !finiteAll(held->Gamma)) {
    why = fmt::format("at a step of {:g} m the quarter car's motion over one step leaves the range of a double", step);
    return std::nullopt;
  }
  const HeldInputStep& transition = *held;
  const std::vector<double>& P = transition.Phi.a;
  const std::vector<double>& G = transition.Gamma;

  // At rest on the slope of the first 11 m: both masses follow it.
  const double s0 = (heightBeyond(y, 0, start) - y[0]) / IRI_START_LENGTH;
  std::array<double, 4> Z{s0, 0.0, s0, 0.0};

  const std::size_t count =
      segmentLength > 0.0 ? std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(length / segmentLength - 1e-9)))
                          : 1;
  const double width = segmentLength > 0.0 ? segmentLength : length;
  std::vector<Accumulator> pieces(count);
  for (std::size_t j = 0; j < count; ++j) {
    pieces[j].from = x0 + static_cast<double>(j) * width;
    pieces[j].to = j + 1 == count ? x0 + length : x0 + static_cast<double>(j + 1) * width;
  }
  Accumulator whole{x0, x0 + length};

  // Piece j takes the steps whose centres lie before its end; the last
  // takes all that remain.
  std::size_t j = 0;
  double end = count > 1 ? width : std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < steps; ++i) {
    const double u = (heightBeyond(y, i, across) - y[i]) / base;
    const std::array<double, 4> z = Z;
    for (std::size_t r = 0; r < 4; ++r) {
      Z[r] = P[r * 4] * z[0] + P[r * 4 + 1] * z[1] + P[r * 4 + 2] * z[2] + P[r * 4 + 3] * z[3] + G[r] * u;
    }
    const double rectified = std::fabs(Z[0] - Z[2]);
    while (static_cast<double>(i) * step + 0.5 * base >= end) {
      end = ++j + 1 < count ? static_cast<double>(j + 1) * width : std::numeric_limits<double>::infinity();
    }
    pieces[j].sum += rectified;
    ++pieces[j].steps;
  }
  for (const Accumulator& a : pieces) {
    whole.sum += a.sum;
    whole.steps += a.steps;
  }
  result.whole = sectionOf(whole);
  if (segmentLength > 0.0) {
    // A stretch without a step of its own is joined to its neighbour.
    std::optional<double> pendingFrom;
    for (const Accumulator& a : pieces) {
      if (a.steps == 0) {
        if (!result.segments.empty()) {
          result.segments.back().to = a.to;
        } else if (!pendingFrom) {
          pendingFrom = a.from;
        }
        continue;
      }
      result.segments.push_back(sectionOf(a));
      if (pendingFrom) {
        result.segments.back().from = *pendingFrom;
        pendingFrom.reset();
      }
    }
  }
  return result;
}

}  // namespace niwelak::internal
