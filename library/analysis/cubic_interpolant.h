#pragma once
// A piecewise cubic over equal intervals: a profile between its points, as
// a wheel rolls over it.  Piece i runs from x0 + i step to x0 + (i + 1)
// step; on it, with t measured from its start,
//   S(t) = a t^3 + b t^2 + c t + d,
// the form of the program's spline table.  Beyond the pieces the profile
// either repeats (a periodic road) or stays level at its end heights.
//
// Besides the program's own table (its coefficients as a results file
// prints them), two splines through heights, in double precision:
// - periodic, for a road that repeats after its last point: the height
//   after the last is the first, and height, slope and curvature are
//   continuous across that seam too;
// - not-a-knot, for a profile that does not repeat: the first two pieces
//   are one cubic, and so are the last two.  Nothing is made up at the
//   ends (a natural spline would force the curvature there to 0, which a
//   road does not have), and the error near the ends is of the same order
//   as inside.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace niwelak::internal {

struct CubicPiece {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
};

class PiecewiseCubic {
 public:
  enum class Outside { Periodic, Level };

  // A table of pieces, as the program prints it.
  PiecewiseCubic(double x0, double step, std::vector<CubicPiece> pieces, Outside outside);
  // The spline through heights z(0 .. nodes-1) with second derivatives M
  // there, `pieces` pieces, piece i from node i to node i + 1 (node n
  // being node 0 again for a periodic one).  It keeps the heights and M,
  // two numbers a node, and makes each piece's coefficients when asked;
  // `owner`, when set, holds the heights `z` views.
  PiecewiseCubic(double x0, double step, std::span<const double> z, std::shared_ptr<const std::vector<double>> owner,
                 std::vector<double> M, std::size_t pieces, Outside outside);

  double start() const { return x0_; }
  // Where the last piece ends: for a periodic profile, where it starts again.
  double end() const { return x0_ + static_cast<double>(count_) * step_; }
  double step() const { return step_; }
  bool periodic() const { return outside_ == Outside::Periodic; }
  std::size_t pieceCount() const { return count_; }
  CubicPiece piece(std::size_t i) const {
    if (!knots_) return pieces_[i];
    const std::size_t j = i + 1 == z_.size() ? 0 : i + 1;
    CubicPiece p;
    p.a = (M_[j] - M_[i]) / (6.0 * step_);
    p.b = M_[i] / 2.0;
    p.c = (z_[j] - z_[i]) / step_ - step_ * (2.0 * M_[i] + M_[j]) / 6.0;
    p.d = z_[i];
    return p;
  }

  double value(double x) const;
  double slope(double x) const;  // dz/dx

 private:
  // The piece that holds x and x's distance from its start; nothing (a
  // level stretch) before the start or after the end of a profile that
  // does not repeat, with `level` the height there.
  bool locate(double x, std::size_t& piece, double& t, double& level) const;
  void checkRange() const;

  double x0_, step_;
  bool knots_ = false;
  std::vector<CubicPiece> pieces_;  // a table
  std::span<const double> z_;       // or the nodes
  std::shared_ptr<const std::vector<double>> owner_;
  std::vector<double> M_;
  std::size_t count_ = 0;
  Outside outside_;
};

// Whether a spline copies the heights it goes through, or reads them where
// they are for as long as it lives (they must then outlive it).
enum class Heights { Copied, Viewed };

// Through z(0 .. n-1) at x0 + i step, n >= 3, the height after the last
// being z(0): n pieces.
PiecewiseCubic periodicSpline(double x0, double step, std::span<const double> z, Heights kept = Heights::Copied);
// Through z(0 .. n-1), n >= 2: n - 1 pieces.  Three points give their
// parabola, two their line.
PiecewiseCubic notAKnotSpline(double x0, double step, std::span<const double> z, Heights kept = Heights::Copied);

}  // namespace niwelak::internal
