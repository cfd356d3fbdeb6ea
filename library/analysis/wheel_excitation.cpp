#include "library/analysis/wheel_excitation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "library/formats/output_blocks.h"

namespace niwelak::internal {

double defaultExcitationRate(double speed, double shortestWave) {
  // A quotient that is a whole number but for its rounding stays that number.
  return std::ceil(4.0 * speed / shortestWave * (1.0 - 1e-12));
}

std::optional<Excitation> Excitation::make(std::vector<WheelTrack> tracks, const ExcitationSettings& s,
                                           std::string& why) {
  if (tracks.empty()) {
    why = "there is no track to drive on";
    return std::nullopt;
  }
  if (!std::isfinite(s.speed) || !(s.speed > 0.0)) {
    why = fmt::format("the speed must be a positive number of m/s, not {:g}", s.speed);
    return std::nullopt;
  }
  if (!std::isfinite(s.rate) || !(s.rate > 0.0)) {
    why = fmt::format("the rate must be a positive number of Hz, not {:g}", s.rate);
    return std::nullopt;
  }
  if (s.wheelbase && (!std::isfinite(*s.wheelbase) || *s.wheelbase < 0.0)) {
    why = fmt::format("the wheelbase must be zero or a positive number of metres, not {:g}", *s.wheelbase);
    return std::nullopt;
  }
  const RoadPath& first = tracks.front().path;
  for (const WheelTrack& t : tracks) {
    if (t.path.start() != first.start() || t.path.end() != first.end() ||
        t.path.endIncluded() != first.endIncluded()) {
      why = "the tracks must span the same stretch of road";
      return std::nullopt;
    }
  }

  // Every value of a row is a height or a slope times the speed: bounded
  // piece by piece by the spline's coefficients (and, in a lead-in's
  // blend, by a height over the blend's length).  Where those bounds
  // leave the range of a double, so could the rows: refused, rather than
  // written as infinities.
  for (const WheelTrack& t : tracks) {
    const PiecewiseCubic& profile = t.path.profile();
    const double h = profile.step();
    double height = 0.0, slope = 0.0;
    for (std::size_t i = 0; i < profile.pieceCount(); ++i) {
      const CubicPiece p = profile.piece(i);
      height = std::max(height, std::fabs(p.d) + h * (std::fabs(p.c) + h * (std::fabs(p.b) + h * std::fabs(p.a))));
      slope = std::max(slope, std::fabs(p.c) + h * (2.0 * std::fabs(p.b) + h * 3.0 * std::fabs(p.a)));
    }
    const double blend = t.path.leadIn().length > 0.0 ? t.path.leadIn().blend : 0.0;
    const double rate = s.speed * (slope + (blend > 0.0 ? 2.0 * height / blend : 0.0));
    if (!std::isfinite(height) || !std::isfinite(4.0 * rate)) {
      why = fmt::format(
          "at {:g} m/s over a step of {:g} m the rate of change of the heights leaves the range of a double", s.speed,
          h);
      return std::nullopt;
    }
  }

  Excitation e(std::move(tracks), s);
  e.start_ = first.start();
  // Samples whose front wheel lies on the road path, its end included or
  // not.  A span within 1e-7 of itself from a whole number of samples
  // counts as that number: a step printed in single precision (a results
  // file's H) is off by up to 6e-8 of itself.
  const double span = (first.end() - first.start()) * s.rate / s.speed;
  const double whole = std::round(span);
  const bool exact = std::fabs(span - whole) <= 1e-7 * std::max(1.0, span);
  double count = 0.0;
  if (first.endIncluded()) {
    count = (exact ? whole : std::floor(span)) + 1.0;
  } else {
    count = exact ? whole : std::ceil(span);
  }
  if (!(count >= 1.0) || count > static_cast<double>(MAX_EXCITATION_SAMPLES)) {
    why = fmt::format("{:.0f} samples of {:g} s are more than the {} a file can reasonably hold: lower the rate",
                      count, 1.0 / s.rate, MAX_EXCITATION_SAMPLES);
    return std::nullopt;
  }
  e.samples_ = static_cast<std::uint64_t>(count);
  if (!std::isfinite((count - 1.0) / s.rate)) {
    why = fmt::format("at a rate of {:g} Hz the times of the samples leave the range of a double", s.rate);
    return std::nullopt;
  }
  if (s.wheelbase) {
    const double q = *s.wheelbase * s.rate / s.speed;
    if (!std::isfinite(q)) {
      why = fmt::format("a wheelbase of {:g} m at {:g} m/s is more samples of {:g} Hz than any count", *s.wheelbase,
                        s.speed, s.rate);
      return std::nullopt;
    }
    const double nearest = std::round(q);
    e.delay_ = std::fabs(q - nearest) <= WHOLE_SAMPLE_TOLERANCE * std::max(1.0, q) ? nearest : q;
  }
  return e;
}

double Excitation::position(double k) const { return start_ + k * settings_.speed / settings_.rate; }

double Excitation::time(std::uint64_t k) const { return static_cast<double>(k) / settings_.rate; }

std::string Excitation::header() const {
  std::string text = "t_s";
  for (const WheelTrack& t : tracks_) {
    text += fmt::format(",front{0}_z_m,front{0}_dzdt_m_per_s", t.label);
    if (hasRear()) text += fmt::format(",rear{0}_z_m,rear{0}_dzdt_m_per_s", t.label);
  }
  return text;
}

std::size_t Excitation::columns() const { return tracks_.size() * (hasRear() ? 4 : 2); }

void Excitation::row(std::uint64_t k, std::span<double> out) const {
  const double V = settings_.speed;
  const double front = position(static_cast<double>(k));
  const double rear = position(static_cast<double>(k) - delay_);
  std::size_t c = 0;
  for (const WheelTrack& t : tracks_) {
    out[c++] = t.path.height(front);
    out[c++] = V * t.path.slope(front);
    if (hasRear()) {
      out[c++] = t.path.height(rear);
      out[c++] = V * t.path.slope(rear);
    }
  }
}

std::uint64_t Excitation::leastBytes(const std::string& comments) const {
  return header().size() + 1 + comments.size() + leastRowBytes(1);
}

std::uint64_t Excitation::leastRowBytes(unsigned threads) const {
  const std::uint64_t rowLeast = 2 * columns() + 1;  // ",0" per value, the line feed
  const auto count = [&](std::uint64_t first, std::uint64_t last) {
    std::uint64_t bytes = 0;
    char text[32];
    for (std::uint64_t k = first; k < last; ++k) {
      bytes += static_cast<std::uint64_t>(std::to_chars(text, text + sizeof text, time(k)).ptr - text) + rowLeast;
    }
    return bytes;
  };
  // Some hundred thousand times a thread, at the least.
  const std::uint64_t parts = std::clamp<std::uint64_t>(samples_ / 100000, 1, std::max(1u, threads));
  if (parts == 1) return count(0, samples_);
  std::vector<std::uint64_t> bytes(parts, 0);
  {
    std::vector<std::jthread> pool;
    for (std::uint64_t p = 1; p < parts; ++p) {
      try {
        pool.emplace_back([&, p] { bytes[p] = count(samples_ * p / parts, samples_ * (p + 1) / parts); });
      } catch (const std::system_error&) {
        bytes[p] = count(samples_ * p / parts, samples_ * (p + 1) / parts);  // no thread to be had: here
      }
    }
    bytes[0] = count(0, samples_ / parts);
  }
  std::uint64_t total = 0;
  for (const std::uint64_t b : bytes) total += b;
  return total;
}

std::string Excitation::write(std::FILE* out, const std::string& comments, unsigned threads) const {
  const std::string head = header() + "\n" + comments;
  if (std::fwrite(head.data(), 1, head.size(), out) != head.size()) {
    return std::string("cannot write the excitation: ") + std::strerror(errno);
  }
  // A double takes at most 24 characters in its shortest form.
  const std::size_t rowBound = 32 * (columns() + 1);
  // Rows of about a piece's worth of text at their usual length (a value
  // of a random road takes some 20 characters); a piece's rows depend on
  // nothing but their sample numbers, so the bytes are those of one thread.
  const std::uint64_t rowsPerPiece = std::max<std::uint64_t>(1, generate::OUTPUT_PIECE_BYTES / (20 * (columns() + 1)));
  const std::uint64_t pieces = (samples_ + rowsPerPiece - 1) / rowsPerPiece;
  const auto format = [&](std::size_t index, generate::TextPiece& text) {
    const std::uint64_t first = index * rowsPerPiece;
    const std::uint64_t last = std::min(samples_, first + rowsPerPiece);
    std::vector<double> values(columns());
    for (std::uint64_t k = first; k < last; ++k) {
      row(k, values);
      char* p = text.room(rowBound);
      char* const end = p + rowBound;
      p = std::to_chars(p, end, time(k)).ptr;
      for (const double v : values) {
        *p++ = ',';
        p = std::to_chars(p, end, v).ptr;
      }
      *p++ = '\n';
      text.advance(p);
    }
  };
  if (std::string why = generate::writePiecesInOrder(out, static_cast<std::size_t>(pieces), threads, format,
                                                     "excitation");
      !why.empty()) {
    return why;
  }
  return {};
}

}  // namespace niwelak::internal
