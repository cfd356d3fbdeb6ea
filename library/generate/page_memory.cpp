#include "library/generate/page_memory.h"

#include <fftw3.h>
#include <sys/mman.h>

namespace niwelak::generate {
namespace {

// From here on the mapping and the huge pages pay for their system calls.
constexpr std::size_t MAPPED_BYTES = std::size_t{4} << 20;

}  // namespace

void* allocatePages(std::size_t bytes) {
  if (bytes < MAPPED_BYTES) return fftw_malloc(bytes);
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  // Advice only: without huge pages the memory works the same.
  madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  return memory;
}

void releasePages(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  if (bytes < MAPPED_BYTES) {
    fftw_free(memory);
  } else {
    munmap(memory, bytes);
  }
}

}  // namespace niwelak::generate
