#pragma once
// What FFTW takes of its own to plan and run a real transform of n points,
// and a trial of that room before it plans: FFTW ends the process when one
// of its allocations fails, so its need is tried first, where a failure is
// still a std::bad_alloc the caller can report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace niwelak::generate {

// Measured while FFTW plans (FFTW_ESTIMATE): about 4 bytes per point for
// powers of two and 8 to 9 for other lengths, beside a few MiB of its own;
// and a slot of n + 2 doubles (the one the generator plans on).
inline std::uint64_t transformWorkBytes(std::size_t n) {
  const bool powerOfTwo = (n & (n - 1)) == 0;
  return (powerOfTwo ? 5 : 10) * static_cast<std::uint64_t>(n) + (std::uint64_t{8} << 20) +
         (static_cast<std::uint64_t>(n) + 10) * sizeof(double);
}

// Throws std::bad_alloc unless transformWorkBytes(n) can be had at once.
// The trial takes address space only, not pages, and gives it back.
inline void tryTransformWork(std::size_t n) {
  const std::uint64_t bytes = transformWorkBytes(n);
  void* trial = bytes <= SIZE_MAX ? std::malloc(static_cast<std::size_t>(bytes)) : nullptr;
  if (trial == nullptr) throw std::bad_alloc();
  std::free(trial);
}

}  // namespace niwelak::generate
