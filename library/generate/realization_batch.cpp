#include "library/generate/realization_batch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "library/generate/road_synthesizer.h"

#include "library/generate/generation_plan.h"

namespace niwelak::generate {
namespace {

class OrderedBatch {
 public:
  OrderedBatch(const GenerationPlan& plan, RealizationSink& sink, const ProgressCallback& progress)
      : synthesizer_(plan), sink_(sink), progress_(progress), total_(plan.options.realizations),
        threads_(plan.threadsPerRealization()) {
    // Twice as many realizations as workers, when memory allows, so that a
    // worker whose realization waits for an earlier one goes on with the
    // next instead of waiting too; the slow one of a round then no longer
    // sets the pace of all.
    const std::uint64_t buffers = plan.realizationsInHand();
    for (std::uint64_t b = 0; b < buffers; ++b) {
      free_.push_back(synthesizer_.makeRealization());
    }
  }

  void work() {
    try {
      for (;;) {
        Realization realization;
        std::uint64_t index = 0;
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] { return !free_.empty() || stopped_ || next_ >= total_; });
          if (stopped_ || next_ >= total_) {
            return;
          }
          realization = std::move(free_.back());
          free_.pop_back();
          index = next_++;
        }
        synthesizer_.synthesize(index, realization, threads_);
        deliver(index, std::move(realization));
      }
    } catch (const std::bad_alloc&) {
      std::lock_guard lock(mutex_);
      fail(outOfMemory("generating"));
    } catch (const std::exception& e) {
      std::lock_guard lock(mutex_);
      fail(e.what());
    }
  }

  const std::string& error() const { return error_; }

 private:
  // Whoever finds the next realization due hands it and all those ready
  // after it to the sink, outside the lock, while the others go on.
  void deliver(std::uint64_t index, Realization realization) {
    std::unique_lock lock(mutex_);
    ready_.emplace(index, std::move(realization));
    if (delivering_) {
      return;
    }
    delivering_ = true;
    for (auto due = ready_.find(delivered_); due != ready_.end() && !stopped_; due = ready_.find(delivered_)) {
      Realization current = std::move(due->second);
      ready_.erase(due);
      lock.unlock();
      std::string error = sink_.accept(delivered_, current);
      lock.lock();
      ++delivered_;
      free_.push_back(std::move(current));
      if (!error.empty()) {
        fail(std::move(error));
      } else if (progress_) {
        progress_(delivered_, total_);
      }
      changed_.notify_all();
    }
    delivering_ = false;
  }

  // Called with the mutex held.
  void fail(std::string error) {
    if (error_.empty()) {
      error_ = std::move(error);
    }
    stopped_ = true;
    changed_.notify_all();
  }

  RoadSynthesizer synthesizer_;
  RealizationSink& sink_;
  const ProgressCallback& progress_;
  const std::uint64_t total_;
  const unsigned threads_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Realization> free_;
  std::map<std::uint64_t, Realization> ready_;
  std::uint64_t next_ = 0;
  std::uint64_t delivered_ = 0;
  bool delivering_ = false;
  bool stopped_ = false;
  std::string error_;
};

// One realization takes every thread, and the transform's tables go before
// the sink takes it, so that the output's buffers take their place.
std::string runSingle(const GenerationPlan& plan, RealizationSink& sink, const ProgressCallback& progress) {
  Realization realization;
  try {
    const RoadSynthesizer synthesizer(plan);
    realization = synthesizer.makeRealization();
    synthesizer.synthesize(0, realization, plan.threads);
  } catch (const std::bad_alloc&) {
    return outOfMemory("generating");
  }
  try {
    std::string error = sink.accept(0, realization);
    if (error.empty() && progress) progress(1, 1);
    return error;
  } catch (const std::bad_alloc&) {
    return outOfMemory("writing");
  }
}

}  // namespace

std::string runBatch(const GenerationPlan& plan, RealizationSink& sink, const ProgressCallback& progress) {
  if (plan.options.realizations == 1) return runSingle(plan, sink, progress);
  try {
    OrderedBatch batch(plan, sink, progress);
    if (plan.jobs <= 1) {
      batch.work();
    } else {
      std::vector<std::jthread> workers;
      // A thread that cannot be started (no room for its stack under an
      // address-space limit) leaves the realizations to the others; with
      // none started, this thread does them all.
      for (unsigned j = 0; j < plan.jobs; ++j) {
        try {
          workers.emplace_back([&batch] { batch.work(); });
        } catch (const std::system_error&) {
          break;
        }
      }
      if (workers.empty()) batch.work();
      workers.clear();  // joins
    }
    return batch.error();
  } catch (const std::bad_alloc&) {
    return outOfMemory("preparing the transform");
  }
}

}  // namespace niwelak::generate
