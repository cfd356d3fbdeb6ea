#include "library/road_synthesis.h"

#include <fftw3.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <stdexcept>
#include <thread>
#include <vector>

#include "library/road_data.h"
#include "library/run_control.h"
#include "niwelak/error.h"
#include "library/generate/page_memory.h"
#include "library/generate/road_synthesizer.h"

namespace niwelak {
namespace {

generate::GenerationPlan planned(const GenerateOptions& options) {
  generate::PlanOutcome outcome = generate::planGeneration(options);
  if (!outcome.plan) throw Error(Error::Kind::InvalidArgument, outcome.error);
  return std::move(*outcome.plan);
}

// As the plan judges one realization: most of the memory the machine, or
// the control group the process runs in, allows.
unsigned runThreads(const GenerateOptions& options) {
  return options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
}

std::uint64_t memoryLimit(const GenerateOptions& options) {
  return options.memoryLimitBytes != 0 ? options.memoryLimitBytes
                                       : generate::defaultMemoryLimitBytes(runThreads(options));
}

std::string mebibytes(long double bytes) { return fmt::format("{:.10g} MiB", std::ceil(bytes / (1024.0L * 1024.0L))); }

constexpr std::size_t CACHE_LINE_DOUBLES = 8;

}  // namespace

std::shared_ptr<RoadData> allocateRoad(generate::GenerationPlan plan, const GenerateOptions& options,
                                       std::optional<std::uint64_t> workBytes) {
  auto data = std::make_shared<RoadData>();
  data->leadRoom = (plan.leadInPoints + CACHE_LINE_DOUBLES - 1) / CACHE_LINE_DOUBLES * CACHE_LINE_DOUBLES;
  data->trackStride = data->leadRoom + generate::Realization::stride(plan.synthesizedPoints);
  data->realizationStride = data->trackStride * static_cast<std::size_t>(plan.tracks());
  const std::uint64_t realizations = plan.options.realizations;
  // In long double, so that no product of counts wraps round.
  const long double bytes = static_cast<long double>(realizations) * static_cast<long double>(data->realizationStride) *
                            static_cast<long double>(sizeof(double));
  // The transform's own tables too: FFTW gives up the process when it
  // cannot allocate them.
  const long double transform =
      static_cast<long double>(workBytes ? *workBytes : generate::transformWorkBytes(plan.synthesizedPoints));
  const std::uint64_t limit = memoryLimit(options);
  if (bytes + transform > static_cast<long double>(limit)) {
    const std::string bound = options.memoryLimitBytes != 0 ? "" : " (" + generate::memoryLimit(runThreads(options)).bound + ")";
    throw Error(Error::Kind::InvalidArgument,
                fmt::format("not enough memory: {} realization{} x {} track{} x {} points need {} and {} "
                            "{}, more than the {} of memory available{}",
                            realizations, realizations == 1 ? "" : "s", plan.tracks(), plan.tracks() == 1 ? "" : "s",
                            plan.synthesizedPoints, mebibytes(bytes),
                            workBytes ? "the sections' roads while they are made" : "their transform",
                            mebibytes(transform),
                            mebibytes(static_cast<long double>(limit)), bound));
  }
  // Straight from the kernel, in huge pages where it has them: a long road
  // takes a few hundred page faults rather than a hundred thousand.
  const std::size_t bufferBytes = static_cast<std::size_t>(realizations) * data->realizationStride * sizeof(double);
  data->buffer = static_cast<double*>(generate::allocatePages(bufferBytes));
  if (data->buffer == nullptr) throw std::bad_alloc();
  data->bufferBytes = bufferBytes;
  data->plan = std::move(plan);
  return data;
}

namespace {

// Realization `index` into its place, and each track's lead-in before it.
void synthesizeInPlace(const generate::RoadSynthesizer& synthesizer, const RoadData& data, std::uint64_t index) {
  generate::Realization view = data.view(index);
  synthesizer.synthesize(index, view, data.plan.threadsPerRealization());
  if (data.plan.leadInPoints == 0) return;
  for (int t = 0; t < view.tracks(); ++t) {
    const std::vector<double> leadIn = data.plan.leadIn(view.track(t));
    std::copy(leadIn.begin(), leadIn.end(), view.slot(t) - leadIn.size());
  }
}

}  // namespace

RoadData::~RoadData() {
  if (buffer != nullptr) generate::releasePages(buffer, bufferBytes);
}

// The public part of the plan: what a caller may be told of it.
RoadPlan planRoad(const GenerateOptions& options) { return RoadPlan(planned(options)); }

Road library::synthesizeRoad(const GenerateOptions& options, const ProgressCallback& progress,
                             const std::function<bool()>& stopRequested) {
  std::shared_ptr<RoadData> data = allocateRoad(planned(options), options);
  const std::uint64_t total = data->plan.options.realizations;

  // Long stretches of work (the amplitudes of a long road's lines, the runs
  // of lines of a long realization) ask whether to stop.
  RunControl control(total, progress, stopRequested);
  const generate::Interruption interrupted = [&control] { return control.interrupted(); };
  std::optional<generate::RoadSynthesizer> built;
  try {
    built.emplace(data->plan, interrupted);
  } catch (const generate::Interrupted&) {
    throw Error(Error::Kind::Cancelled, "generation stopped before it was complete");
  }
  const generate::RoadSynthesizer& synthesizer = *built;

  // Each worker takes the next realization not yet taken and writes it in
  // its own place, so no two touch the same heights and the order in
  // which they finish does not matter.
  std::atomic<std::uint64_t> next{0};
  const auto work = [&] {
    try {
      while (!control.stopping()) {
        const std::uint64_t index = next.fetch_add(1);
        if (index >= total) return;
        synthesizeInPlace(synthesizer, *data, index);
        if (!control.completed()) return;
      }
    } catch (const generate::Interrupted&) {
      control.stop();  // asked to stop: the flag, or the callback, said so
    } catch (...) {
      control.fail(std::current_exception());
    }
  };
  // The calling thread is one of the workers, so a progress callback runs
  // on it too (where a binding can see the signals sent to its program).
  const unsigned jobs = static_cast<unsigned>(std::min<std::uint64_t>(std::max(1u, data->plan.jobs), total));
  {
    std::vector<std::jthread> helpers;
    // A helper that cannot be started (no room for its stack under an
    // address-space limit) leaves the realizations to the others.
    try {
      for (unsigned j = 1; j < jobs; ++j) helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
  }  // joins
  if (control.failure()) {
    try {
      std::rethrow_exception(control.failure());
    } catch (const std::invalid_argument& e) {
      throw Error(Error::Kind::InvalidArgument, e.what());  // a road that cannot reach its target
    }
  }
  if (control.cancelled()) throw Error(Error::Kind::Cancelled, "generation stopped before it was complete");
  return RoadAccess::make(std::move(data));
}

std::uint64_t randomSeed() { return generate::drawSeed(); }


MemoryAvailable availableMemory() {
  generate::MemoryLimit m = generate::memoryLimit();
  return {m.bytes, std::move(m.bound)};
}

std::uint64_t Road::realizations() const { return data_->plan.options.realizations; }
int Road::tracks() const { return data_->plan.tracks(); }
std::size_t Road::points() const { return data_->plan.leadInPoints + data_->plan.roadPoints; }
std::size_t Road::leadInPoints() const { return data_->plan.leadInPoints; }
std::size_t Road::roadPoints() const { return data_->plan.roadPoints; }
double Road::step() const { return data_->plan.options.step; }
double Road::x(std::size_t i) const {
  return (static_cast<double>(i) - static_cast<double>(data_->plan.leadInPoints)) * data_->plan.options.step;
}
double Road::lateralPosition(int track) const { return data_->plan.lateralPosition(track); }
bool Road::periodic() const { return data_->plan.periodic(); }
const GenerateOptions& Road::options() const { return data_->plan.options; }
const RoadPlan& Road::plan() const { return data_->plan; }
std::span<const double> Road::track(std::uint64_t realization, int track) const {
  if (realization >= realizations() || track < 0 || track >= tracks()) {
    throw Error(Error::Kind::InvalidArgument,
                fmt::format("there is no track {} of realization {}: the road has {} track{} of {} realization{}",
                            track, realization, tracks(), tracks() == 1 ? "" : "s", realizations(),
                            realizations() == 1 ? "" : "s"));
  }
  return {data_->first(realization, track), points()};
}
const double* Road::data() const { return data_->first(0, 0); }
std::size_t Road::trackStride() const { return data_->trackStride; }
std::size_t Road::realizationStride() const { return data_->realizationStride; }

}  // namespace niwelak
