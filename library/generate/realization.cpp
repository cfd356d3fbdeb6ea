#include "library/generate/realization.h"

#include <new>
#include <utility>

#include "library/generate/page_memory.h"

namespace niwelak::generate {
namespace {

std::size_t bytesOf(int tracks, std::size_t points) {
  return static_cast<std::size_t>(tracks) * Realization::stride(points) * sizeof(double);
}

}  // namespace

Realization::Realization(int tracks, std::size_t points)
    : tracks_(tracks), points_(points), trackStride_(stride(points)) {
  data_ = static_cast<double*>(allocatePages(bytesOf(tracks, points)));
  if (data_ == nullptr) {
    throw std::bad_alloc();
  }
}

Realization::Realization(double* data, int tracks, std::size_t points, std::size_t trackStride)
    : tracks_(tracks), points_(points), trackStride_(trackStride), data_(data), owned_(false) {}

Realization::~Realization() {
  if (owned_) releasePages(data_, bytesOf(tracks_, points_));
}

Realization::Realization(Realization&& other) noexcept
    : tracks_(other.tracks_),
      points_(other.points_),
      trackStride_(other.trackStride_),
      data_(std::exchange(other.data_, nullptr)),
      owned_(other.owned_) {}

Realization& Realization::operator=(Realization&& other) noexcept {
  if (this != &other) {
    if (owned_) releasePages(data_, bytesOf(tracks_, points_));
    tracks_ = other.tracks_;
    points_ = other.points_;
    trackStride_ = other.trackStride_;
    data_ = std::exchange(other.data_, nullptr);
    owned_ = other.owned_;
  }
  return *this;
}

}  // namespace niwelak::generate
