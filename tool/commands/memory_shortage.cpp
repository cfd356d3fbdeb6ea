/*
 * Builds the message for a command that ran out of memory and, unless NIWELAK_TOOL_SANITIZED is
 * defined, replaces the global operator new and delete to learn how large the failed request was.
 * The replacements allocate with malloc or posix_memalign and, just before throwing
 * std::bad_alloc, leave the size in one atomic shared by all threads. memoryShortageMessage reads
 * that value later and sets it beside the memory available at that time.
 */
#include "tool/commands/memory_shortage.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "niwelak/road.h"

#if defined(__SANITIZE_ADDRESS__)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#endif
#endif

namespace {

// The largest request that failed: the sanitizers keep their own
// operator new, so a sanitized build reports without it.
std::atomic<std::size_t> largestFailure{0};

// Keeps a maximum without a lock. A failed exchange reloads seen, so the size is compared again
// with what another thread stored: with 100 recorded, a failure of 80 ends the loop and one of 120
// replaces it.
[[maybe_unused]] void noteFailure(std::size_t bytes) {
  std::size_t seen = largestFailure.load();
  while (bytes > seen && !largestFailure.compare_exchange_weak(seen, bytes)) {
  }
}

}  // namespace

#ifndef NIWELAK_TOOL_SANITIZED
// The global allocation functions, as the standard library's, but keeping
// the size of a request that fails for the message.
void* operator new(std::size_t bytes) {
  for (;;) {
    // malloc(0) may return null, which would pass for a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      noteFailure(bytes);
      throw std::bad_alloc();
    }
    // The handler may free memory, hence another try. If it throws instead, no size is noted.
    handler();
  }
}
void* operator new[](std::size_t bytes) { return ::operator new(bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  const std::size_t a = static_cast<std::size_t>(alignment);
  for (;;) {
    void* p = nullptr;
    // posix_memalign refuses alignments below the size of a pointer: where that is 8, a request
    // for 4 is raised to 8.
    if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, bytes == 0 ? 1 : bytes) == 0) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      noteFailure(bytes);
      throw std::bad_alloc();
    }
    handler();
  }
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return ::operator new(bytes, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

namespace niwelak::tool {

std::string memoryShortageMessage(const std::string& command) {
  // Measured now, once the failed work has given its memory back.
  const niwelak::MemoryAvailable available = niwelak::availableMemory();
  // Rounds up, so that a request of one byte shows as 1 MiB and not as 0.
  const auto mib = [](double bytes) { return std::ceil(bytes / (1024.0 * 1024.0)); };
  const std::size_t asked = largestFailure.load();
  std::string message = fmt::format("not enough memory: {} needs more than the {:.10g} MiB available ({})", command,
                                    mib(static_cast<double>(available.bytes)), available.bound);
  if (asked != 0) {
    message += fmt::format("; the request that failed asked for {:.10g} MiB beyond what it held",
                           mib(static_cast<double>(asked)));
  }
  return message;
}

}  // namespace niwelak::tool
