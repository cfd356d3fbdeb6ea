#include "tool/generate/realization.h"

#include <fftw3.h>

#include <new>
#include <utility>

namespace niwelak::generate {

Realization::Realization(int tracks, std::size_t points) : tracks_(tracks), points_(points) {
  data_ = fftw_alloc_real(static_cast<std::size_t>(tracks) * stride(points));
  if (data_ == nullptr) {
    throw std::bad_alloc();
  }
}

Realization::~Realization() {
  if (data_ != nullptr) {
    fftw_free(data_);
  }
}

Realization::Realization(Realization&& other) noexcept
    : tracks_(other.tracks_), points_(other.points_), data_(std::exchange(other.data_, nullptr)) {}

Realization& Realization::operator=(Realization&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) {
      fftw_free(data_);
    }
    tracks_ = other.tracks_;
    points_ = other.points_;
    data_ = std::exchange(other.data_, nullptr);
  }
  return *this;
}

}  // namespace niwelak::generate
