/*
 * Generates a plan's realizations on several threads and hands them to the sink one at a time, in
 * index order. Workers draw indices from a shared counter and synthesize without the lock, then
 * wait under the mutex until delivered_ reaches their index. The first failure is kept and stops
 * the batch; runBatch returns it after the workers have ended.
 */
#include "tool/generate/realization_batch.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "tool/generate/road_synthesizer.h"

namespace niwelak::generate {
namespace {

class OrderedBatch {
 public:
  OrderedBatch(const GenerationPlan& plan, RealizationSink& sink, const ProgressCallback& progress)
      : synthesizer_(plan), sink_(sink), progress_(progress), total_(plan.options.realizations) {}

  // Each worker owns one realization at a time and, once it is made, waits
  // for its turn to hand it over; memory stays at one realization per job.
  void work() {
    try {
      Realization realization = synthesizer_.makeRealization();
      for (;;) {
        // Claims an index no other worker gets. With 3 realizations and 4 workers, one draws 3 and
        // leaves at once.
        const std::uint64_t index = next_.fetch_add(1);
        if (index >= total_ || stopped_.load()) {
          return;
        }
        synthesizer_.synthesize(index, realization);
        std::unique_lock lock(mutex_);
        // A worker that finishes index 2 before index 1 is delivered sleeps until delivered_ is 2.
        // The stop flag must be part of the condition: after a failure the awaited index may never
        // be delivered.
        turn_.wait(lock, [&] { return delivered_ == index || stopped_.load(); });
        if (stopped_.load()) {
          return;
        }
        // Runs with the mutex held, so sink and progress callback are entered by one thread at a
        // time, while other workers can go on synthesizing.
        std::string error = sink_.accept(index, realization);
        ++delivered_;
        if (!error.empty()) {
          fail(std::move(error));
        } else if (progress_) {
          progress_(delivered_, total_);
        }
        // Wakes all, since just one waiter holds the next index and a single wake-up could reach
        // another.
        turn_.notify_all();
      }
    } catch (const std::bad_alloc&) {
      // Unwinding has already released the lock taken in the loop, so taking it again here cannot
      // deadlock.
      std::lock_guard lock(mutex_);
      fail("out of memory while generating");
      turn_.notify_all();
    } catch (const std::exception& e) {
      std::lock_guard lock(mutex_);
      fail(e.what());
      turn_.notify_all();
    }
  }

  // Reads without the lock, so call it only once the workers have finished.
  const std::string& error() const { return error_; }

 private:
  // Called with the mutex held.
  void fail(std::string error) {
    if (error_.empty()) {
      error_ = std::move(error);
    }
    stopped_.store(true);
  }

  RoadSynthesizer synthesizer_;
  RealizationSink& sink_;
  const ProgressCallback& progress_;
  const std::uint64_t total_;

  std::atomic<std::uint64_t> next_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t delivered_ = 0;
  std::string error_;
};

}  // namespace

std::string runBatch(const GenerationPlan& plan, RealizationSink& sink, const ProgressCallback& progress) {
  try {
    OrderedBatch batch(plan, sink, progress);
    if (plan.jobs <= 1) {
      batch.work();
    } else {
      std::vector<std::jthread> workers;
      for (unsigned j = 0; j < plan.jobs; ++j) {
        workers.emplace_back([&batch] { batch.work(); });
      }
      // Must come before error() is read. The batch is declared ahead of the threads, so it also
      // outlives them if starting one throws.
      workers.clear();  // joins
    }
    return batch.error();
  } catch (const std::bad_alloc&) {
    return "out of memory while preparing the transform";
  }
}

}  // namespace niwelak::generate
