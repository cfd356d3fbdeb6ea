#pragma once
// Large arrays straight from the kernel, asked to be backed by huge pages
// where the kernel leaves that to the program (transparent huge pages in
// "madvise" mode): a realization of 2^26 points takes half a million page
// faults of 4 KiB, and a few thousand of 2 MiB.  Small arrays come from
// FFTW's allocator.  Either way the memory has the alignment FFTW's plans
// assume.
#include <cstddef>

namespace niwelak::generate {

// Null when the memory cannot be had.
void* allocatePages(std::size_t bytes);
// `bytes` as given to allocatePages.
void releasePages(void* memory, std::size_t bytes);

}  // namespace niwelak::generate
