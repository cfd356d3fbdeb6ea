// Output formatted on several threads comes out as one thread writes it:
// every piece once, in order, whatever the threads and the sizes of the
// pieces; a failure stops it with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "library/formats/output_blocks.h"

namespace niwelak::generate {
namespace {

// Piece i is its number and a run of letters whose length varies, so that
// pieces finish out of order on several threads.
void piece(std::size_t i, TextPiece& out) {
  out.append("<" + std::to_string(i) + ">");
  const std::size_t length = (i * 7919) % 5000;
  char* p = out.room(length);
  for (std::size_t k = 0; k < length; ++k) p[k] = static_cast<char>('a' + (i + k) % 26);
  out.advance(p + length);
}

std::string expected(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    TextPiece p;
    piece(i, p);
    text += p.text();
  }
  return text;
}

std::string written(std::size_t count, unsigned threads) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  const std::string error = writePiecesInOrder(out, count, threads, piece, "test");
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  EXPECT_EQ(error, "");
  return text;
}

TEST(OutputPieces, ComeOutInOrderOnAnyNumberOfThreads) {
  for (const std::size_t count : {0u, 1u, 2u, 3u, 17u, 500u}) {
    const std::string reference = expected(count);
    for (const unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
      EXPECT_TRUE(written(count, threads) == reference) << count << " pieces on " << threads << " threads";
    }
  }
}

TEST(OutputPieces, AFailedWriteStopsWithItsReason) {
  char buffer[100];
  for (const unsigned threads : {1u, 4u}) {
    std::FILE* out = fmemopen(buffer, sizeof buffer, "w");
    std::setvbuf(out, nullptr, _IONBF, 0);
    const std::string error = writePiecesInOrder(out, 200, threads, piece, "csv");
    std::fclose(out);
    EXPECT_EQ(error.rfind("cannot write the csv output: ", 0), 0u) << error;
  }
}

TEST(OutputPieces, AFormatterThatFailsStopsTheOutput) {
  const auto failing = [](std::size_t i, TextPiece& out) {
    if (i == 37) throw std::runtime_error("cannot write the wyn output (error 2504)");
    piece(i, out);
  };
  for (const unsigned threads : {1u, 4u}) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    const std::string error = writePiecesInOrder(out, 100, threads, failing, "wyn");
    std::fclose(out);
    // What went out before the failure are whole pieces, in order.
    EXPECT_EQ(std::string(buffer, size), expected(size == 0 ? 0 : 37).substr(0, size));
    EXPECT_LE(size, expected(37).size());
    std::free(buffer);
    EXPECT_EQ(error, "cannot write the wyn output (error 2504)");
  }
}

}  // namespace
}  // namespace niwelak::generate
