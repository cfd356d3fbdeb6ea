#include "niwelak/excitation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "library/output_path.h"
#include "library/spectrum_analysis.h"
#include "niwelak/error.h"
#include "library/analysis/road_path.h"
#include "library/analysis/wheel_excitation.h"
#include "library/generate/lead_in.h"

namespace niwelak {

struct ExcitationData {
  ExcitationData(internal::Excitation e, double start, double b) : excitation(std::move(e)), roadStart(start), blend(b) {}

  internal::Excitation excitation;
  double roadStart = 0.0;  // [s]
  double blend = 0.0;      // [m]
  // The least the rows take, counted once (on every hardware thread) for
  // the note that announces a file and for the room it is given.
  mutable std::once_flag rowsCounted;
  mutable std::uint64_t leastRowBytes = 0;

  std::uint64_t leastBytes(const std::string& comments) const {
    std::call_once(rowsCounted, [&] {
      leastRowBytes = excitation.leastRowBytes(std::max(1u, std::thread::hardware_concurrency()));
    });
    return excitation.header().size() + 1 + comments.size() + leastRowBytes;
  }
};

namespace {

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

internal::PiecewiseCubic curveOf(const ExcitationTrack& t, internal::Heights kept) {
  std::string why;
  if (t.block != nullptr) {
    auto curve = internal::blockSpline(*t.block, why);
    if (!curve) throw invalid(why);
    return std::move(*curve);
  }
  if (!(t.step > 0.0) || !std::isfinite(t.step)) {
    throw invalid(fmt::format("the step must be a positive number of metres, not {:g}", t.step));
  }
  if (!std::isfinite(t.x0)) throw invalid("the abscissa of the first point is not a finite number");
  library::requireFinite(t.heights);
  library::requireFinite(t.leadIn);
  try {
    if (t.periodic) {
      if (!t.leadIn.empty()) throw invalid("a road with a lead-in before it does not repeat after its last point");
      return internal::periodicSpline(t.x0, t.step, t.heights, kept);
    }
    if (t.leadIn.empty()) return internal::notAKnotSpline(t.x0, t.step, t.heights, kept);
    std::vector<double> all(t.leadIn.begin(), t.leadIn.end());
    all.insert(all.end(), t.heights.begin(), t.heights.end());
    return internal::notAKnotSpline(t.x0 - static_cast<double>(t.leadIn.size()) * t.step, t.step, all);
  } catch (const std::invalid_argument& e) {
    throw invalid(e.what());
  }
}

double stepOf(const ExcitationTrack& t) {
  if (t.block == nullptr) return t.step;
  return t.block->H.known() ? t.block->H.value : 0.0;
}

std::size_t leadInOf(const ExcitationTrack& t) { return t.block == nullptr ? t.leadIn.size() : 0; }

}  // namespace

double defaultExcitationRate(double speed, double shortestWave) {
  return internal::defaultExcitationRate(speed, shortestWave);
}

Excitation::Excitation(const std::vector<ExcitationTrack>& tracks, const ExcitationSettings& s) {
  if (tracks.empty()) throw invalid("there is no track to drive on");
  if (!std::isfinite(s.leadIn) || s.leadIn < 0.0) {
    throw invalid(fmt::format("the lead-in must be zero or a positive number of metres, not {:g}", s.leadIn));
  }
  if (s.blend && !(s.leadIn > 0.0)) throw invalid("a blend needs a lead-in to blend in: give a lead-in as well");
  const internal::LeadInShape leadIn{s.leadIn, s.blend.value_or(generate::DEFAULT_BLEND_FRACTION * s.leadIn)};

  std::vector<internal::WheelTrack> wheels;
  for (const ExcitationTrack& t : tracks) {
    std::optional<internal::PiecewiseCubic> curve;
    try {
      curve = curveOf(t, s.borrowHeights ? internal::Heights::Viewed : internal::Heights::Copied);
    } catch (const Error& e) {
      throw t.name.empty() ? e : invalid(t.name + ": " + e.what());
    }
    std::string why;
    auto path = internal::RoadPath::make(std::move(*curve), leadIn, why);
    if (!path) throw invalid(why);
    wheels.push_back({t.label, std::move(*path)});
  }
  const double step = stepOf(tracks.front());
  internal::ExcitationSettings settings;
  settings.speed = s.speed;
  settings.wheelbase = s.wheelbase;
  settings.rate = s.rate ? *s.rate : internal::defaultExcitationRate(s.speed, 2.0 * step);
  std::string why;
  auto made = internal::Excitation::make(std::move(wheels), settings, why);
  if (!made) throw invalid(why);
  const double roadStart = (s.leadIn + static_cast<double>(leadInOf(tracks.front())) * step) / s.speed;
  data_ = std::make_shared<const ExcitationData>(std::move(*made), roadStart, leadIn.length > 0.0 ? leadIn.blend : 0.0);
}

std::uint64_t Excitation::samples() const { return data_->excitation.samples(); }
double Excitation::rate() const { return data_->excitation.settings().rate; }
bool Excitation::hasRear() const { return data_->excitation.hasRear(); }
double Excitation::delaySamples() const { return data_->excitation.delaySamples(); }
double Excitation::time(std::uint64_t k) const { return data_->excitation.time(k); }
double Excitation::roadStartTime() const { return data_->roadStart; }
double Excitation::leadInBlend() const { return data_->blend; }
std::string Excitation::header() const { return data_->excitation.header(); }
std::size_t Excitation::columns() const { return data_->excitation.columns(); }

void Excitation::rows(std::uint64_t first, std::uint64_t count, std::span<double> out) const {
  const std::size_t columns = this->columns();
  if (first > samples() || count > samples() - first || out.size() / columns < count) {
    throw invalid(fmt::format("rows {} to {} of {} samples of {} values do not fit {} values", first, first + count,
                              samples(), columns, out.size()));
  }
  for (std::uint64_t k = 0; k < count; ++k) {
    data_->excitation.row(first + k, out.subspan(static_cast<std::size_t>(k) * columns, columns));
  }
}

void Excitation::writeCsv(const std::string& path, const Provenance& facts) const { writeCsv(path, facts, 0); }

void Excitation::writeCsv(const std::string& path, const Provenance& facts, unsigned threads) const {
  const std::string comments = provenanceCsvLines(facts);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  library::writeThrough(
      path, [&](std::FILE* out) { return data_->excitation.write(out, comments, threads); },
      data_->leastBytes(comments), true);
}

std::uint64_t Excitation::leastCsvBytes(const Provenance& facts) const {
  return data_->leastBytes(provenanceCsvLines(facts));
}

}  // namespace niwelak
