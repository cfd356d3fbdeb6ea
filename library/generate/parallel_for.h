#pragma once
// Runs `work(i)` for i = 0 .. count - 1 on up to `threads` threads, each
// taking the next index as it finishes one, and returns when all are done.
// The calling thread works too, so one thread means no thread at all.  The
// first exception thrown by `work` is rethrown here once the others stop.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace niwelak::generate {

template <typename Work>
void parallelFor(std::size_t count, unsigned threads, Work&& work) {
  const std::size_t helpers = std::min<std::size_t>(std::max(1u, threads), count) - (count == 0 ? 0 : 1);
  if (helpers == 0) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorMutex;
  const auto run = [&] {
    try {
      for (std::size_t i = next++; i < count && !failed; i = next++) work(i);
    } catch (...) {
      std::lock_guard lock(errorMutex);
      if (!error) error = std::current_exception();
      failed = true;
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    // A helper that cannot be started (no room for its stack under an
    // address-space limit) leaves its share to the others and this thread.
    try {
      for (std::size_t h = 0; h < helpers; ++h) pool.emplace_back(run);
    } catch (const std::system_error&) {
    }
    run();
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace niwelak::generate
