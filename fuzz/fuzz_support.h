#pragma once
// Small helpers shared by the fuzz targets: a reader of typed values from the
// fuzzer's bytes and a property check that aborts with a readable message,
// so that libFuzzer records the input as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace niwelak::fuzz {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::size_t left() const { return size_ - pos_; }

  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }

  // A value in [lo, hi] from one byte (hi - lo below 256).
  int small(int lo, int hi) { return lo + byte() % (hi - lo + 1); }

  float real() {
    const std::uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

  std::string_view rest() {
    const std::string_view r(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return r;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "property violated: %s\n", what.c_str());
  std::abort();
}

inline void require(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

inline std::string hexFloat(float f) {
  char buf[64];
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  std::snprintf(buf, sizeof buf, "%.9g (0x%08x)", static_cast<double>(f), bits);
  return buf;
}

}  // namespace niwelak::fuzz
