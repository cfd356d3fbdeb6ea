#include "library/generate/counter_gaussian_lines.h"

namespace niwelak::generate {

void CounterGaussianLines::fill(std::size_t first, std::complex<double>* out, std::size_t count) const {
  std::size_t k = first;
  const std::size_t end = first + count;
  // A run that starts on the second line of a pair takes that line alone.
  if (count > 0 && (k - 1) % 2 == 1) {
    *out++ = line(k++);
  }
  for (; k + 1 < end; k += 2) {
    const PhiloxCounter block = pair((k - 1) / 2);
    *out++ = draw(block[0], block[1]);
    *out++ = draw(block[2], block[3]);
  }
  if (k < end) *out = line(k);
}

}  // namespace niwelak::generate
