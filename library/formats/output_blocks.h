#pragma once
// Output formatted in pieces on several threads and written in the order of
// the pieces, so that the bytes are those one thread would write piece
// after piece.  A writer cuts its output into pieces whose text depends on
// nothing but their own rows; a few pieces per thread are in hand at a
// time, so the memory they take does not grow with the output.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace niwelak::generate {

// About this much text makes a piece: enough for one write(2) to pay, and
// few enough bytes in hand.
inline constexpr std::size_t OUTPUT_PIECE_BYTES = std::size_t{512} << 10;

// A piece of text, appended to at its end through room() and advance(), so
// that formatting writes straight into it.
class TextPiece {
 public:
  // Room for at least `bytes` more characters at the end.
  char* room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return data_.get() + size_;
  }
  // The characters written into room() up to `end` now belong to the piece.
  void advance(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void append(std::string_view text);
  void clear() {
    size_ = 0;
    borrowed_ = nullptr;
  }
  // The piece is `size` bytes that lie elsewhere and outlive its writing
  // (heights whose bytes are already those of the file), instead of text
  // of its own: nothing is copied.  Only on an empty piece.
  void borrow(const void* data, std::size_t size) {
    borrowed_ = static_cast<const char*>(data);
    size_ = size;
  }

  const char* data() const { return borrowed_ != nullptr ? borrowed_ : data_.get(); }
  std::size_t size() const { return size_; }
  std::string_view text() const { return {data(), size_}; }

 private:
  void grow(std::size_t bytes);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  const char* borrowed_ = nullptr;
};

// Appends the text of piece `index` to `out`; called from any thread, for
// each index once.
using PieceFormatter = std::function<void(std::size_t index, TextPiece& out)>;

// An output cut into pieces: how many, and how each is formatted.  The
// formatter owns (or shares) everything its pieces are made of, so that it
// can be handed to other threads and kept until the last piece is written.
struct PieceList {
  std::size_t count = 0;
  PieceFormatter format;
};

// Formats pieces 0 .. count - 1 on up to `threads` threads and writes each
// to `out` once it and every piece before it are done.  Returns an empty
// string, or why not: "cannot write the WHAT output: reason".
std::string writePiecesInOrder(std::FILE* out, std::size_t count, unsigned threads, const PieceFormatter& format,
                               const std::string& what);

}  // namespace niwelak::generate
