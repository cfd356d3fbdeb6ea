#include "library/analysis/psd_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <numbers>

#include "library/analysis/road_level.h"
#include "library/formats/output_blocks.h"

namespace niwelak::internal {
namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

// NaN and Inf as numpy, pandas and MATLAB all read them.
void put(fmt::memory_buffer& out, double v) {
  if (std::isnan(v)) {
    out.append(std::string_view("NaN"));
  } else if (std::isinf(v)) {
    out.append(std::string_view(v > 0 ? "Inf" : "-Inf"));
  } else {
    fmt::format_to(std::back_inserter(out), "{:.9g}", v);
  }
}

// One row and its line feed.
void putRow(fmt::memory_buffer& out, const PsdRow& r, double confidence,
            const std::function<double(double)>& classDensity) {
  const double n = r.omega / TWO_PI;
  const double classG = classDensity ? classDensity(r.omega) : std::nan("");
  const double values[] = {n,
                           r.omegaFrom / TWO_PI,
                           r.omegaTo / TWO_PI,
                           TWO_PI * r.G,
                           TWO_PI * r.Glow,
                           TWO_PI * r.Ghigh,
                           r.omega,
                           r.omegaFrom,
                           r.omegaTo,
                           r.G,
                           r.Glow,
                           r.Ghigh,
                           r.variance,
                           r.lines,
                           r.dof,
                           confidence,
                           TWO_PI * classG,
                           classG};
  bool first = true;
  for (const double v : values) {
    if (!first) out.push_back(',');
    first = false;
    put(out, v);
  }
  // The limits Gd(n) = limit (n / n0)^-2, and G = Gd / (2 pi).
  double limits[7];
  for (char upper = 'B'; upper <= 'H'; ++upper) {
    limits[upper - 'B'] = isoLowerLimit(upper) * std::pow(n / ISO_N0, -2.0);
  }
  for (const double limit : limits) {
    out.push_back(',');
    put(out, limit);
  }
  for (const double limit : limits) {
    out.push_back(',');
    put(out, limit / TWO_PI);
  }
  out.push_back('\n');
}

// Rows a piece holds: some 400 characters a row.
constexpr std::size_t ROWS_PER_PIECE = generate::OUTPUT_PIECE_BYTES / 400;

}  // namespace

niwelak::PsdEstimate bandRows(const PsdEstimate& estimate, bool sampled) {
  niwelak::PsdEstimate t;
  t.method = PsdMethod::Bands;
  t.confidence = estimate.confidence;
  t.sampled = sampled;
  t.DOMEGA = estimate.DOMEGA;
  for (const PsdBand& b : estimate.bands) {
    PsdRow r;
    r.omega = b.omega;
    r.omegaFrom = b.omegaLow;
    r.omegaTo = b.omegaHigh;
    r.G = b.G;
    r.Glow = sampled ? b.Glow : b.G;
    r.Ghigh = sampled ? b.Ghigh : b.G;
    r.variance = b.power * static_cast<double>(b.lines) * estimate.DOMEGA;
    r.lines = static_cast<double>(b.lines);
    r.dof = sampled ? 2.0 * b.equivalentLines : std::numeric_limits<double>::infinity();
    t.rows.push_back(r);
  }
  return t;
}

std::string psdCsvHeader() {
  std::string h =
      "n_cycles_per_m,n_from_cycles_per_m,n_to_cycles_per_m,Gd_m3,Gd_lower_m3,Gd_upper_m3,"
      "omega_rad_per_m,omega_from_rad_per_m,omega_to_rad_per_m,G_m3_per_rad,G_lower_m3_per_rad,G_upper_m3_per_rad,"
      "variance_m2,lines,dof,confidence,class_Gd_m3,class_G_m3_per_rad";
  for (const char* convention : {"Gd_m3", "G_m3_per_rad"}) {
    for (char upper = 'B'; upper <= 'H'; ++upper) h += fmt::format(",iso_{}{}_{}", char(upper - 1), upper, convention);
  }
  return h;
}

std::string estimateCsv(const niwelak::PsdEstimate& estimate, const std::function<double(double)>& classDensity) {
  std::string s = psdCsvHeader() + "\n";
  fmt::memory_buffer row;
  for (const PsdRow& r : estimate.rows) {
    row.clear();
    putRow(row, r, estimate.confidence, classDensity);
    s.append(row.data(), row.size());
  }
  return s;
}

std::string writeEstimateCsv(std::FILE* out, const niwelak::PsdEstimate& estimate,
                             const std::function<double(double)>& classDensity, const std::string& comments,
                             unsigned threads) {
  const std::string head = psdCsvHeader() + "\n" + comments;
  if (std::fwrite(head.data(), 1, head.size(), out) != head.size()) {
    return std::string("cannot write the psd output: ") + std::strerror(errno != 0 ? errno : EIO);
  }
  const std::size_t count = estimate.rows.size();
  const std::size_t pieces = (count + ROWS_PER_PIECE - 1) / ROWS_PER_PIECE;
  const auto format = [&](std::size_t index, generate::TextPiece& text) {
    fmt::memory_buffer row;
    const std::size_t last = std::min(count, (index + 1) * ROWS_PER_PIECE);
    for (std::size_t i = index * ROWS_PER_PIECE; i < last; ++i) {
      row.clear();
      putRow(row, estimate.rows[i], estimate.confidence, classDensity);
      text.append(std::string_view(row.data(), row.size()));
    }
  };
  return generate::writePiecesInOrder(out, pieces, threads, format, "psd");
}

}  // namespace niwelak::internal
