#pragma once
// How a run of realizations in memory stops and tells its progress, for
// both kinds of road (road_synthesis.cpp, road_composition.cpp).  Every
// thread asks one flag; the progress callback is told by whichever thread
// completes a realization, one call at a time; the caller's own request (a
// binding's check of its program's signals) is asked only on the thread
// that started the run, where the signals are seen.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "niwelak/road.h"

namespace niwelak::library {

class RunControl {
 public:
  RunControl(std::uint64_t total, const ProgressCallback& progress, const std::function<bool()>& stopRequested)
      : total_(total), progress_(progress), stopRequested_(stopRequested), caller_(std::this_thread::get_id()) {}

  // The generator's Interruption: whether the run is to stop, asking the
  // caller when on its thread.
  bool interrupted() {
    if (stop_.load()) return true;
    if (!stopRequested_ || std::this_thread::get_id() != caller_) return false;
    std::lock_guard lock(mutex_);
    if (!stop_.load() && stopRequested_()) cancel();
    return stop_.load();
  }

  // One more realization is complete: progress is told, and the caller
  // asked; false when the run is to stop.
  bool completed() {
    std::lock_guard lock(mutex_);
    ++done_;
    if (progress_ && !stop_.load() && !progress_(done_, total_)) cancel();
    if (!stop_.load() && std::this_thread::get_id() == caller_ && stopRequested_ && stopRequested_()) cancel();
    return !stop_.load();
  }

  // The run stops for a failure, the first of which is kept.
  void fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
    stop_ = true;
  }
  // The run stops: the generator itself was interrupted.
  void stop() { stop_ = true; }

  bool stopping() const { return stop_.load(); }
  // Stopped by the caller's request or its progress callback.
  bool cancelled() const { return cancelled_; }
  std::exception_ptr failure() const { return failure_; }

 private:
  void cancel() {  // with the mutex held
    cancelled_ = true;
    stop_ = true;
  }

  const std::uint64_t total_;
  const ProgressCallback& progress_;
  const std::function<bool()>& stopRequested_;
  const std::thread::id caller_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::uint64_t done_ = 0;
  bool cancelled_ = false;
  std::exception_ptr failure_;
};

}  // namespace niwelak::library
