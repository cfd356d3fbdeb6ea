#include "tool/generate/realization.h"

#include <fftw3.h>

#include <new>
#include <utility>

namespace niwelak::generate {

Realization::Realization(int tracks, std::size_t points)
    : tracks_(tracks), points_(points), trackStride_(stride(points)) {
  data_ = fftw_alloc_real(static_cast<std::size_t>(tracks) * trackStride_);
  if (data_ == nullptr) {
    throw std::bad_alloc();
  }
}

Realization::Realization(double* data, int tracks, std::size_t points, std::size_t trackStride)
    : tracks_(tracks), points_(points), trackStride_(trackStride), data_(data), owned_(false) {}

Realization::~Realization() {
  if (data_ != nullptr && owned_) {
    fftw_free(data_);
  }
}

Realization::Realization(Realization&& other) noexcept
    : tracks_(other.tracks_),
      points_(other.points_),
      trackStride_(other.trackStride_),
      data_(std::exchange(other.data_, nullptr)),
      owned_(other.owned_) {}

Realization& Realization::operator=(Realization&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr && owned_) {
      fftw_free(data_);
    }
    tracks_ = other.tracks_;
    points_ = other.points_;
    trackStride_ = other.trackStride_;
    data_ = std::exchange(other.data_, nullptr);
    owned_ = other.owned_;
  }
  return *this;
}

}  // namespace niwelak::generate
