#pragma once
// Synthesis of one realization: at each spectral line the tracks' complex
// amplitudes are independent Gaussian draws mixed by the Cholesky factor of
// the coherence matrix exp(-WKO |y_i - y_j| OMEGA / OMEGA0) (the correlation of
// the amplitudes; its square is the magnitude-squared coherence), scaled to the
// line model of the road spectrum (spectral_line_model.h), and each track
// is one inverse real transform.
//
// A long realization is worked on by several threads: the tracks' draws
// and transforms side by side, the mixing in runs of lines.  Each line and
// each track is computed exactly as on one thread, so the heights do not
// depend on the number of threads.
#include <cstdint>
#include <future>
#include <vector>

#include "library/generate/generation_plan.h"
#include "library/generate/realization.h"
#include "library/generate/spectral_line_model.h"

struct fftw_plan_s;

namespace niwelak::generate {

class RoadSynthesizer {
 public:
  // `interrupted` is asked between runs of lines, of the amplitudes here
  // and of every realization; true stops the work with Interrupted.
  explicit RoadSynthesizer(const GenerationPlan& plan, Interruption interrupted = {});
  ~RoadSynthesizer();
  RoadSynthesizer(const RoadSynthesizer&) = delete;
  RoadSynthesizer& operator=(const RoadSynthesizer&) = delete;

  // A realization sized for this plan.
  Realization makeRealization() const;

  // Fills `out` with realization number `index` of the plan's seed.  The
  // result depends only on (plan, index); any number of threads may call
  // this at once, each with its own `out`.  `threads` may work on it.
  void synthesize(std::uint64_t index, Realization& out, unsigned threads = 1) const;

  // The gamma shape of the local variance of a Laplace road (0 for a
  // Gaussian one); public for the tests of its relation to the kurtosis.
  double varianceShape() const { return shape_; }

 private:
  // `drawn`: whether the slots hold the engine's pairs, to be made draws,
  // or draws already (the modulated noise of a Laplace road).
  void mixLines(std::size_t first, std::size_t last, Realization& out, bool drawn = false) const;
  // Makes the tracks' draws the transform of Gaussian white noise times the
  // square root of the realization's local variance.
  // `drawn`: as for mixLines.
  void modulate(std::uint64_t index, Realization& out, unsigned threads, bool drawn) const;
  bool counterStream() const { return plan_.options.stream == RandomStream::Philox; }
  double shapeForKurtosis() const;
  double amplitude(std::size_t k) const;
  // amplitude(k) for k = first .. first + count - 1 into `out`.
  void amplitudes(std::size_t first, std::size_t count, double* out) const;

  GenerationPlan plan_;
  SpectralLineModel model_;
  Interruption interrupted_;
  // Signed amplitudes of lines 0 .. N/2, the same in every realization:
  // sqrt(V_k / 2), and sqrt(V) for the Nyquist line.  Kept only when many
  // realizations share it (GenerationPlan::keepsAmplitudes); otherwise
  // each run of lines computes its own.
  std::vector<double> amplitude_;
  bool kept_ = false;  // amplitude_ is complete
  // Planned on its own thread while the first draws are made: the tables of
  // a long transform take a while to compute.
  std::shared_future<fftw_plan_s*> inverse_;
  // For a Laplace road: the forward transform back from the modulated
  // noise, and the gamma shape.
  fftw_plan_s* forward_ = nullptr;
  double shape_ = 0.0;
};

}  // namespace niwelak::generate
