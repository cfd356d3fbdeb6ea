#pragma once
// Synthesis of one realization: at each spectral line the tracks' complex
// amplitudes are independent Gaussian draws mixed by the Cholesky factor of
// the coherence matrix exp(-WKO |y_i - y_j| OMEGA / OMEGA0) (the correlation of
// the amplitudes; its square is the magnitude-squared coherence), scaled to the
// line model of the road spectrum (spectral_line_model.h), and each track
// is one inverse real transform.
#include <cstdint>
#include <vector>

#include "tool/generate/generation_plan.h"
#include "tool/generate/realization.h"

struct fftw_plan_s;

namespace niwelak::generate {

class RoadSynthesizer {
 public:
  explicit RoadSynthesizer(const GenerationPlan& plan);
  ~RoadSynthesizer();
  RoadSynthesizer(const RoadSynthesizer&) = delete;
  RoadSynthesizer& operator=(const RoadSynthesizer&) = delete;

  // A realization sized for this plan.
  Realization makeRealization() const;

  // Fills `out` with realization number `index` of the plan's seed.  The
  // result depends only on (plan, index); any number of threads may call
  // this at once, each with its own `out`.
  void synthesize(std::uint64_t index, Realization& out) const;

 private:
  void fillSpectra(std::uint64_t index, Realization& out) const;

  GenerationPlan plan_;
  // Signed amplitudes of lines 0 .. N/2, the same in every realization:
  // sqrt(V_k / 2), and sqrt(V) for the Nyquist line.
  std::vector<double> amplitude_;
  fftw_plan_s* inverse_ = nullptr;
};

}  // namespace niwelak::generate
