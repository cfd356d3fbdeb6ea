#include "library/generate/realization_batch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <optional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "library/generate/road_synthesizer.h"

#include "library/generate/generation_plan.h"

namespace niwelak::generate {
namespace {

constexpr std::uint64_t NONE = std::numeric_limits<std::uint64_t>::max();

// The workers synthesise realizations in the order of their numbers and
// format the pieces of those done, also in order; whoever finds the piece
// due next finished writes it, and every finished one after it, while the
// others go on.  Formatting comes before synthesis, so that the pieces
// keep pace with the writing and the realizations in hand are let go
// soon.  Each piece goes to a slot of its place in the whole output
// modulo the slots (two per thread of the run, the output buffers the
// plan counts), and a piece is begun only when its slot's last one has
// been written.  A sink without pieces takes each realization whole as
// its one piece, written in order.
//
// Nothing waits on what waits on it: the piece due next is always held by
// a worker that formats it (pieces are begun in order), its realization
// was synthesised before it was begun, and a realization in hand goes
// back once its last piece is written, so that the earliest one not yet
// synthesised finds a buffer.
class OrderedBatch {
 public:
  OrderedBatch(const GenerationPlan& plan, RealizationSink& sink, const ProgressCallback& progress)
      : synthesizer_(plan), sink_(sink), progress_(progress), total_(plan.options.realizations),
        threads_(plan.threadsPerRealization()), slots_(2 * static_cast<std::size_t>(std::max(1u, plan.threads))),
        pieces_(slots_), done_(slots_, NONE), owners_(slots_) {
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
    std::unique_lock lock(mutex_);
    try {
      while (!stopped_) {
        if (formatNext(lock)) continue;
        if (synthesizeNext(lock)) continue;
        if (next_ >= total_ && formatting_ >= total_) return;  // what is left is someone else's to finish
        changed_.wait(lock);
      }
    } catch (const std::bad_alloc&) {
      if (!lock.owns_lock()) lock.lock();
      fail(outOfMemory("generating"));
    } catch (const std::exception& e) {
      if (!lock.owns_lock()) lock.lock();
      fail(e.what());
    }
  }

  const std::string& error() const { return error_; }

 private:
  // A synthesised realization and its output.
  struct InHand {
    std::uint64_t index = 0;
    Realization realization;
    std::optional<PieceList> output;  // nothing: taken whole by accept()
    std::size_t written = 0;          // of its pieces

    std::size_t pieces() const { return output ? std::max<std::size_t>(1, output->count) : 1; }
  };

  // With the mutex held: begins the next piece when its realization is
  // done and its slot free, and formats it outside the lock.
  bool formatNext(std::unique_lock<std::mutex>& lock) {
    const auto due = ready_.find(formatting_);
    if (due == ready_.end() || begun_ >= written_ + slots_) return false;
    InHand& hand = due->second;
    const std::uint64_t place = begun_++;
    const std::size_t piece = nextPiece_++;
    if (nextPiece_ == hand.pieces()) {
      ++formatting_;
      nextPiece_ = 0;
    }
    const std::size_t slot = place % slots_;
    owners_[slot] = &hand;
    lock.unlock();
    try {
      pieces_[slot].clear();
      if (hand.output && piece < hand.output->count) hand.output->format(piece, pieces_[slot]);
    } catch (...) {
      lock.lock();
      throw;
    }
    lock.lock();
    done_[slot] = place;
    writeDue(lock);
    return true;
  }

  // With the mutex held: synthesises the next realization when a buffer
  // is free, and makes its output, outside the lock.
  bool synthesizeNext(std::unique_lock<std::mutex>& lock) {
    if (free_.empty() || next_ >= total_) return false;
    InHand hand;
    hand.realization = std::move(free_.back());
    free_.pop_back();
    hand.index = next_++;
    lock.unlock();
    try {
      synthesizer_.synthesize(hand.index, hand.realization, threads_);
      hand.output = sink_.pieces(hand.index, hand.realization);
    } catch (...) {
      lock.lock();
      throw;
    }
    lock.lock();
    const std::uint64_t index = hand.index;
    ready_.emplace(index, std::move(hand));
    changed_.notify_all();
    return true;
  }

  // With the mutex held: unless someone else is at it, writes the pieces
  // due, outside the lock, for as long as the next is finished.
  void writeDue(std::unique_lock<std::mutex>& lock) {
    if (writing_) return;
    writing_ = true;
    while (!stopped_ && done_[written_ % slots_] == written_) {
      const std::size_t slot = written_ % slots_;
      InHand& hand = *owners_[slot];
      lock.unlock();
      std::string error;
      try {
        error = hand.output ? sink_.write(pieces_[slot]) : sink_.accept(hand.index, hand.realization);
      } catch (const std::bad_alloc&) {
        error = outOfMemory("writing");
      } catch (const std::exception& e) {
        error = e.what();
      }
      lock.lock();
      ++written_;
      if (!error.empty()) {
        fail(std::move(error));
        break;
      }
      if (++hand.written == hand.pieces()) {
        const std::uint64_t index = hand.index;
        free_.push_back(std::move(hand.realization));
        ready_.erase(index);
        if (progress_) progress_(index + 1, total_);
      }
      changed_.notify_all();
    }
    writing_ = false;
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
  const std::size_t slots_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Realization> free_;
  std::map<std::uint64_t, InHand> ready_;  // synthesised, until written; nodes stay put
  std::vector<TextPiece> pieces_;          // by slot
  std::vector<std::uint64_t> done_;        // the place of the piece finished in each slot
  std::vector<InHand*> owners_;            // whose piece each slot holds
  std::uint64_t next_ = 0;                 // the next realization to synthesise
  std::uint64_t formatting_ = 0;           // the realization whose pieces are begun
  std::size_t nextPiece_ = 0;              // its next piece
  std::uint64_t begun_ = 0;                // pieces begun, in the whole output
  std::uint64_t written_ = 0;              // pieces written
  bool writing_ = false;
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
