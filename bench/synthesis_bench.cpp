// Cost of one transform and of one two-trace synthesis at the driver's sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "program/synthesis/fft.h"
#include "program/synthesis/realxy1.h"

namespace {

using niwelak::Complex;
using niwelak::Integer;

constexpr Integer NX = 1024;
constexpr Integer ND = 513;

void BM_FFT1024(benchmark::State& state) {
  std::vector<Complex> CX(NX);
  for (Integer k = 0; k < NX; ++k) CX[k] = {std::sin(0.37f * k), std::cos(1.3f * k)};
  // Alternating directions keep the data bounded however long it runs.
  Integer INV = 1;
  for (auto _ : state) {
    niwelak::FFT(CX.data(), NX, INV);
    benchmark::DoNotOptimize(CX.data());
    INV = (INV == 1) ? 0 : 1;
  }
}
BENCHMARK(BM_FFT1024);

void BM_REALXY1(benchmark::State& state) {
  // A road of medium quality: density falling with the square of the
  // frequency, zero at the lowest lines, on the default grid DEX = 0.1 m.
  const float DOMEGA = static_cast<float>(3.1415927f / (512 * static_cast<long double>(0.1f)));
  std::vector<float> GWM(ND, 0.0f);
  for (Integer K = 3; K <= ND; ++K) {
    const float om = static_cast<float>((K - 1) * static_cast<long double>(DOMEGA));
    GWM[K - 1] = 6.4e-5f / (om * om);
  }
  std::vector<float> TRACE1(NX), TRACE2(NX);
  std::vector<Complex> CWORK(NX);
  float H = 0.0f;
  for (auto _ : state) {
    niwelak::REALXY1(TRACE1.data(), TRACE2.data(), CWORK.data(), NX, H, GWM.data(), ND, DOMEGA, 0.7f, 0.2f, 1.0f);
    benchmark::DoNotOptimize(TRACE2.data());
  }
}
BENCHMARK(BM_REALXY1);

}  // namespace
