#pragma once
// One realization: every track's heights, each track in its own aligned
// slot that first holds the track's half spectrum and is then transformed
// in place, so a realization needs no storage beyond its heights.  It owns
// its slots, or views slots in a larger buffer that someone else owns (the
// library's roads in memory, which keep every realization side by side).
#include <cstddef>
#include <span>

namespace niwelak::generate {

class Realization {
 public:
  Realization() = default;  // holds nothing until assigned
  Realization(int tracks, std::size_t points);
  // Slots at `data`, `trackStride` doubles apart (at least stride(points),
  // a multiple of 8), in a buffer from fftw_alloc_real or allocatePages that outlives the
  // view, so that they have the alignment the transform was planned for.
  Realization(double* data, int tracks, std::size_t points, std::size_t trackStride);
  ~Realization();
  Realization(Realization&& other) noexcept;
  Realization& operator=(Realization&& other) noexcept;
  Realization(const Realization&) = delete;
  Realization& operator=(const Realization&) = delete;

  int tracks() const { return tracks_; }
  std::size_t points() const { return points_; }

  // Heights of track t [m] at x = n * step, n = 0 .. points - 1.
  std::span<const double> track(int t) const { return {slot(t), points_}; }
  std::span<double> track(int t) { return {slot(t), points_}; }

  // The slot of track t: room for points / 2 + 1 complex lines.
  double* slot(int t) const { return data_ + static_cast<std::size_t>(t) * trackStride_; }

  // Doubles between the starts of two slots: whole cache lines, so every
  // slot has the alignment the transform was planned for.
  static std::size_t stride(std::size_t points) { return (points + 2 + 7) / 8 * 8; }

 private:
  int tracks_ = 0;
  std::size_t points_ = 0;
  std::size_t trackStride_ = 0;
  double* data_ = nullptr;
  bool owned_ = true;
};

}  // namespace niwelak::generate
