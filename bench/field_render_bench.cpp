// Cost of one E and one F field of the widths a pass writes, over values of
// the sizes it prints (heights, spline coefficients, statistics), beside the
// reference rendering that the tests hold the program's to.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "program/textio/field_render.h"
#include "tests/program/textio/reference_field_render.h"

namespace {

// More values than a branch predictor can learn, as in a pass, where the
// signs and sizes of successive values follow no pattern.
std::vector<float> passLikeValues() {
  std::mt19937 random(24u);
  std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
  std::vector<float> values(1 << 16);
  for (float& v : values) {
    const int decade = static_cast<int>(random() % 8u) - 6;  // 1e-6 .. 1e1
    v = mantissa(random) * std::pow(10.0f, static_cast<float>(decade)) * ((random() & 1u) != 0 ? -1.0f : 1.0f);
  }
  return values;
}

template <void (*Render)(float, int, int, char*)>
void field(benchmark::State& state) {
  const std::vector<float> values = passLikeValues();
  const int w = static_cast<int>(state.range(0));
  const int d = static_cast<int>(state.range(1));
  std::array<char, 64> text{};
  std::size_t i = 0;
  for (auto _ : state) {
    Render(values[i++ & 0xFFFFu], w, d, text.data());
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
}

// Arguments: w, d.
BENCHMARK(field<niwelak::renderExponentField>)->Name("E")->Args({19, 12})->Args({15, 7})->Args({12, 5});
BENCHMARK(field<niwelak::reference::renderExponentField>)->Name("E_reference")->Args({19, 12})->Args({15, 7})->Args({12, 5});
BENCHMARK(field<niwelak::renderFixedField>)->Name("F")->Args({15, 7})->Args({13, 5});
BENCHMARK(field<niwelak::reference::renderFixedField>)->Name("F_reference")->Args({15, 7})->Args({13, 5});

}  // namespace
