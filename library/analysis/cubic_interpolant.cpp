#include "library/analysis/cubic_interpolant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <stdexcept>
#include <utility>

namespace niwelak::internal {
namespace {

// Right-hand side of the spline's equation at node i with neighbours
// im and ip: M(im) + 4 M(i) + M(ip) = 6 (z(im) - 2 z(i) + z(ip)) / h^2.
double curvatureTerm(std::span<const double> z, std::size_t im, std::size_t i, std::size_t ip, double h) {
  return 6.0 * (z[im] - 2.0 * z[i] + z[ip]) / (h * h);
}

// The upper factors e(j) = 1 / pivot(j) of the elimination of a
// tridiagonal system of ones beside the diagonal, pivot(0) = first,
// pivot(j) = diagonal(j) - e(j-1), the diagonal 4 but at the last row,
// `last`.  They settle within a few dozen rows on a number that then
// repeats exactly, so only those before it are kept: a long profile's
// spline needs no row of factors as long as itself.
class UpperFactors {
 public:
  UpperFactors(std::size_t n, double first, double last) : n_(n) {
    double pivot = first;
    double e = 1.0 / pivot;
    pivots_.push_back(pivot);
    factors_.push_back(e);
    for (std::size_t j = 1; j + 1 < n; ++j) {
      pivot = 4.0 - e;
      const double next = 1.0 / pivot;
      if (next == e && pivot == pivots_.back()) break;  // the same from here on
      pivots_.push_back(pivot);
      factors_.push_back(next);
      e = next;
    }
    if (n >= 2) {
      lastPivot_ = last - factor(n - 2);
      lastFactor_ = 1.0 / lastPivot_;
    }
  }
  double pivot(std::size_t j) const {
    if (j + 1 == n_ && j > 0) return lastPivot_;
    return j < pivots_.size() ? pivots_[j] : pivots_.back();
  }
  double factor(std::size_t j) const {
    if (j + 1 == n_ && j > 0) return lastFactor_;
    return j < factors_.size() ? factors_[j] : factors_.back();
  }

 private:
  std::size_t n_;
  std::vector<double> pivots_, factors_;
  double lastPivot_ = 0.0, lastFactor_ = 0.0;
};

// Solves the tridiagonal system of `f` for the right-hand side in `r`,
// in place (Thomas algorithm; the system is diagonally dominant, so no
// pivoting).
void solveInPlace(const UpperFactors& f, std::span<double> r) {
  const std::size_t n = r.size();
  if (n == 0) return;
  r[0] /= f.pivot(0);
  for (std::size_t j = 1; j < n; ++j) r[j] = (r[j] - r[j - 1]) / f.pivot(j);
  for (std::size_t j = n - 1; j-- > 0;) r[j] -= f.factor(j) * r[j + 1];
}

std::shared_ptr<const std::vector<double>> keep(std::span<const double> z, Heights kept) {
  if (kept == Heights::Viewed) return nullptr;
  return std::make_shared<const std::vector<double>>(z.begin(), z.end());
}

}  // namespace

PiecewiseCubic::PiecewiseCubic(double x0, double step, std::vector<CubicPiece> pieces, Outside outside)
    : x0_(x0), step_(step), pieces_(std::move(pieces)), outside_(outside) {
  count_ = pieces_.size();
  checkRange();
}

PiecewiseCubic::PiecewiseCubic(double x0, double step, std::span<const double> z,
                               std::shared_ptr<const std::vector<double>> owner, std::vector<double> M,
                               std::size_t pieces, Outside outside)
    : x0_(x0), step_(step), knots_(true), z_(z), owner_(std::move(owner)), M_(std::move(M)), count_(pieces),
      outside_(outside) {
  if (owner_) z_ = std::span<const double>(*owner_);
  if (z_.size() != M_.size() || pieces > z_.size() || (pieces == z_.size()) != (outside == Outside::Periodic)) {
    throw std::invalid_argument("a spline needs one curvature per node, and a piece from each node to the next");
  }
  checkRange();
}

void PiecewiseCubic::checkRange() const {
  if (count_ == 0 || !(step_ > 0.0) || !std::isfinite(step_) || !std::isfinite(x0_)) {
    throw std::invalid_argument("a piecewise cubic needs at least one piece and a positive step");
  }
  // At a step far shorter than the heights' differences the curvatures
  // (differences over the step squared) leave the range of a double; a
  // spline of infinities would give nothing but NaNs downstream.
  for (std::size_t i = 0; i < count_; ++i) {
    const CubicPiece p = piece(i);
    // The slope's 3 a and 2 b too: a finite a near the largest double
    // would give an infinite slope, and NaN at the start of its piece.
    if (!std::isfinite(p.a) || !std::isfinite(p.b) || !std::isfinite(p.c) || !std::isfinite(p.d) ||
        !std::isfinite(3.0 * p.a) || !std::isfinite(2.0 * p.b)) {
      char text[64];
      std::snprintf(text, sizeof text, "%g", step_);
      throw std::invalid_argument(std::string("at a step of ") + text +
                                  " m the slopes and curvatures between these heights overflow the range of a "
                                  "double: the step is too short for them");
    }
  }
}

bool PiecewiseCubic::locate(double x, std::size_t& piece, double& t, double& level) const {
  const std::size_t n = count_;
  const double s = (x - x0_) / step_;
  if (!std::isfinite(s)) {
    // A place beyond any count of steps (a position that overflowed, or
    // a step far below the distance): taken as the profile's start
    // rather than made a piece number of.
    piece = 0;
    t = 0.0;
    level = this->piece(0).d;
    return outside_ == Outside::Periodic;
  }
  double whole = std::floor(s);
  if (outside_ == Outside::Periodic) {
    const double count = static_cast<double>(n);
    double wrapped = std::fmod(whole, count);
    if (wrapped < 0.0) wrapped += count;
    piece = static_cast<std::size_t>(wrapped);
    if (piece >= n) piece = n - 1;  // -0.0 and rounding
    t = (s - whole) * step_;
    return true;
  }
  // A place within a billionth of a step of an end, where a sum of steps
  // may land for the end itself, is on the profile.
  const double slack = 1e-9 * step_;
  if (x < x0_ - slack) {
    level = this->piece(0).d;
    return false;
  }
  if (x > end() + slack) {
    const CubicPiece p = this->piece(n - 1);
    level = ((p.a * step_ + p.b) * step_ + p.c) * step_ + p.d;
    return false;
  }
  // The last node belongs to the last piece.
  whole = std::clamp(whole, 0.0, static_cast<double>(n - 1));
  piece = static_cast<std::size_t>(whole);
  t = (s - whole) * step_;
  return true;
}

double PiecewiseCubic::value(double x) const {
  std::size_t i = 0;
  double t = 0.0, level = 0.0;
  if (!locate(x, i, t, level)) return level;
  const CubicPiece p = piece(i);
  return ((p.a * t + p.b) * t + p.c) * t + p.d;
}

double PiecewiseCubic::slope(double x) const {
  std::size_t i = 0;
  double t = 0.0, level = 0.0;
  if (!locate(x, i, t, level)) return 0.0;
  const CubicPiece p = piece(i);
  return (3.0 * p.a * t + 2.0 * p.b) * t + p.c;
}

PiecewiseCubic periodicSpline(double x0, double step, std::span<const double> z, Heights kept) {
  const std::size_t n = z.size();
  if (n < 3) throw std::invalid_argument("a periodic spline needs at least 3 points");
  std::vector<double> M(n);
  for (std::size_t i = 0; i < n; ++i) M[i] = curvatureTerm(z, (i + n - 1) % n, i, (i + 1) % n, step);

  // The cyclic system M(i-1) + 4 M(i) + M(i+1) = r(i), indices mod n, by
  // Sherman-Morrison: the cyclic matrix is a tridiagonal one T plus
  // u v^T with u = (g, 0 .. 0, 1), v = (1, 0 .. 0, 1/g), g = -4; solve
  // T y = r and T q = u, then M = y - q (v.y) / (1 + v.q).
  // T: diagonal 4 - g at the first row, 4 - 1/g at the last, 4 between.
  const double g = -4.0;
  const UpperFactors T(n, 4.0 - g, 4.0 - 1.0 / g);
  solveInPlace(T, M);  // y
  // q without a row of its own: eliminating forward, u's entries fall by
  // some 4 a row from g until they are 0, and stay 0 up to the last row;
  // those few are kept, and q is made backward from them twice, once for
  // its first entry and once beside y.
  std::vector<double> forward;  // u eliminated forward, while not 0
  double f = g / T.pivot(0);
  forward.push_back(f);
  for (std::size_t j = 1; j + 1 < n && f != 0.0; ++j) {
    f = (0.0 - f) / T.pivot(j);
    forward.push_back(f);
  }
  const auto uForward = [&](std::size_t j) { return j < forward.size() ? forward[j] : 0.0; };
  const double last = (1.0 - uForward(n - 2)) / T.pivot(n - 1);
  double q = last;
  for (std::size_t j = n - 1; j-- > 0;) q = uForward(j) - T.factor(j) * q;
  const double factor = (M.front() + M.back() / g) / (1.0 + q + last / g);
  q = last;
  M[n - 1] = M[n - 1] - factor * q;
  for (std::size_t j = n - 1; j-- > 0;) {
    q = uForward(j) - T.factor(j) * q;
    M[j] = M[j] - factor * q;
  }
  std::shared_ptr<const std::vector<double>> owner = keep(z, kept);
  return PiecewiseCubic(x0, step, z, std::move(owner), std::move(M), n, PiecewiseCubic::Outside::Periodic);
}

PiecewiseCubic notAKnotSpline(double x0, double step, std::span<const double> z, Heights kept) {
  const std::size_t points = z.size();
  if (points < 2) throw std::invalid_argument("a spline needs at least 2 points");
  const std::size_t m = points - 1;  // pieces
  std::vector<double> M(points, 0.0);
  if (m == 2) {
    // One parabola: the same curvature everywhere.
    const double c = curvatureTerm(z, 0, 1, 2, step) / 6.0;
    M.assign(points, c);
  } else if (m >= 3) {
    // The third derivative is continuous at nodes 1 and m - 1, so
    // M(0) = 2 M(1) - M(2) and M(m) = 2 M(m-1) - M(m-2); put into the
    // equations of nodes 1 and m - 1, these leave 6 M(1) = r(1) and
    // 6 M(m-1) = r(m-1), and the nodes between form a tridiagonal system
    // M(j-1) + 4 M(j) + M(j+1) = r(j), with M(1) and M(m-1) known.
    M[1] = curvatureTerm(z, 0, 1, 2, step) / 6.0;
    M[m - 1] = curvatureTerm(z, m - 2, m - 1, m, step) / 6.0;
    if (m >= 4) {
      const std::span<double> inner(M.data() + 2, m - 3);
      for (std::size_t j = 2; j <= m - 2; ++j) M[j] = curvatureTerm(z, j - 1, j, j + 1, step);
      inner.front() -= M[1];
      inner.back() -= M[m - 1];
      solveInPlace(UpperFactors(inner.size(), 4.0, 4.0), inner);
    }
    M[0] = 2.0 * M[1] - M[2];
    M[m] = 2.0 * M[m - 1] - M[m - 2];
  }
  std::shared_ptr<const std::vector<double>> owner = keep(z, kept);
  return PiecewiseCubic(x0, step, z, std::move(owner), std::move(M), m, PiecewiseCubic::Outside::Level);
}

}  // namespace niwelak::internal
