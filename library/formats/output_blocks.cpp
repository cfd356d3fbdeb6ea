#include "library/formats/output_blocks.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "library/generate/generation_plan.h"

namespace niwelak::generate {
namespace {

bool writeAll(std::FILE* out, const TextPiece& piece) {
  return piece.size() == 0 || std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
}

std::string failure(const std::string& what) {
  return "cannot write the " + what + " output: " + std::strerror(errno != 0 ? errno : EIO);
}

// Pieces go to the threads in order of their numbers, each into the slot
// of its number modulo the slots; a thread waits for its slot until the
// piece that held it has been written.  The piece due next is always
// either done or held by a thread that can go on, so the pieces flow.
class OrderedPieces {
 public:
  OrderedPieces(std::size_t count, unsigned threads, const PieceFormatter& format)
      : count_(count), slots_(2 * static_cast<std::size_t>(threads)), format_(format), pieces_(slots_),
        done_(slots_, NONE) {}

  void work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        if (stopped_ || next_ >= count_) return;
        index = next_++;
        changed_.wait(lock, [&] { return stopped_ || index < written_ + slots_; });
        if (stopped_) return;
      }
      TextPiece& piece = pieces_[index % slots_];
      try {
        piece.clear();
        format_(index, piece);
      } catch (const std::bad_alloc&) {
        stop(outOfMemory("formatting"));
        return;
      } catch (const std::exception& e) {
        stop(e.what());
        return;
      }
      std::lock_guard lock(mutex_);
      done_[index % slots_] = index;
      changed_.notify_all();
    }
  }

  // On the calling thread: each piece as soon as it is due and done.
  std::string write(std::FILE* out, const std::string& what) {
    for (std::size_t index = 0; index < count_; ++index) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || done_[index % slots_] == index; });
        if (stopped_) return error_;
      }
      if (!writeAll(out, pieces_[index % slots_])) {
        std::string why = failure(what);
        stop(why);
        return why;
      }
      std::lock_guard lock(mutex_);
      written_ = index + 1;
      changed_.notify_all();
    }
    return {};
  }

  void stop(std::string why) {
    std::lock_guard lock(mutex_);
    if (!stopped_) error_ = std::move(why);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

  const std::size_t count_;
  const std::size_t slots_;
  const PieceFormatter& format_;
  std::vector<TextPiece> pieces_;
  std::vector<std::size_t> done_;  // the piece that is ready in each slot

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::size_t written_ = 0;
  bool stopped_ = false;
  std::string error_;
};

}  // namespace

void TextPiece::grow(std::size_t bytes) {
  const std::size_t capacity = std::max({capacity_ * 2, size_ + bytes, std::size_t{4096}});
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void TextPiece::append(std::string_view text) {
  if (text.empty()) return;
  char* p = room(text.size());
  std::memcpy(p, text.data(), text.size());
  advance(p + text.size());
}

std::string writePiecesInOrder(std::FILE* out, std::size_t count, unsigned threads, const PieceFormatter& format,
                               const std::string& what) {
  const auto workers = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, threads), count));
  if (workers <= 1) {
    TextPiece piece;
    for (std::size_t index = 0; index < count; ++index) {
      try {
        piece.clear();
        format(index, piece);
      } catch (const std::bad_alloc&) {
        return outOfMemory("formatting");
      } catch (const std::exception& e) {
        return e.what();
      }
      if (!writeAll(out, piece)) return failure(what);
    }
    return {};
  }
  OrderedPieces pieces(count, workers, format);
  std::string error;
  {
    std::vector<std::jthread> pool;
    pool.reserve(workers);
    // A thread that cannot be started (its stack finds no room under an
    // address-space limit) leaves the pieces to those that were: they
    // flow with any number of them, but without one the writer would wait
    // for ever.
    for (unsigned w = 0; w < workers; ++w) {
      try {
        pool.emplace_back([&pieces] { pieces.work(); });
      } catch (const std::system_error& e) {
        if (pool.empty()) {
          pieces.stop("cannot start a thread to format the " + what + " output: " + e.what());
          return "cannot start a thread to format the " + what + " output: " + e.what();
        }
        break;
      }
    }
    error = pieces.write(out, what);
    if (!error.empty()) pieces.stop(error);
  }
  return error;
}

}  // namespace niwelak::generate
