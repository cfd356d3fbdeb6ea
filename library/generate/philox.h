#pragma once
// Philox4x64-10, a counter-based generator: a keyed bijection of a
// 256-bit counter, so that any draw is a pure function of its counter and
// key and the draws can be made on any number of threads in any order.
//
// A round multiplies two of the four words by fixed odd constants, keeps
// both halves of the 128-bit products, exchanges the words and mixes in
// the key by exclusive or; between rounds the key is advanced by two Weyl
// constants (the fractional parts of the golden ratio and of sqrt 3 - 1,
// in 64 bits).  Ten rounds.
#include <array>
#include <cstdint>

namespace niwelak::generate {

using PhiloxCounter = std::array<std::uint64_t, 4>;
using PhiloxKey = std::array<std::uint64_t, 2>;

namespace philox_detail {

inline constexpr std::uint64_t MULTIPLIER_0 = 0xD2E7470EE14C6C93u;
inline constexpr std::uint64_t MULTIPLIER_1 = 0xCA5A826395121157u;
inline constexpr std::uint64_t WEYL_0 = 0x9E3779B97F4A7C15u;
inline constexpr std::uint64_t WEYL_1 = 0xBB67AE8584CAA73Bu;

struct Product {
  std::uint64_t high, low;
};

// The compilers' 128-bit integers, which make the product one instruction.
__extension__ using Wide = unsigned __int128;

constexpr Product multiply(std::uint64_t a, std::uint64_t b) {
  const Wide p = static_cast<Wide>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

constexpr PhiloxCounter round(const PhiloxCounter& x, const PhiloxKey& key) {
  const Product p0 = multiply(MULTIPLIER_0, x[0]);
  const Product p1 = multiply(MULTIPLIER_1, x[2]);
  return {p1.high ^ x[1] ^ key[0], p1.low, p0.high ^ x[3] ^ key[1], p0.low};
}

}  // namespace philox_detail

constexpr PhiloxCounter philox4x64(PhiloxCounter counter, PhiloxKey key, int rounds = 10) {
  for (int r = 0; r < rounds; ++r) {
    if (r > 0) {
      key[0] += philox_detail::WEYL_0;
      key[1] += philox_detail::WEYL_1;
    }
    counter = philox_detail::round(counter, key);
  }
  return counter;
}

}  // namespace niwelak::generate
