#include "tool/analysis/svg_plot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "spectrum/road_spectrum.h"
#include "spectrum/tyre_filter.h"
#include "tool/analysis/block_profile.h"
#include "tool/analysis/block_summary.h"
#include "tool/analysis/periodogram.h"

namespace niwelak::tool {
namespace {

constexpr double WIDTH = 900, HEIGHT = 860;
constexpr double LEFT = 90, RIGHT = 30;

struct Panel {
  double top, height;
  double x0, x1, y0, y1;  // data range (logarithms for the log panel)
  double px(double x) const { return LEFT + (x - x0) / (x1 - x0) * (WIDTH - LEFT - RIGHT); }
  double py(double y) const { return top + height - (y - y0) / (y1 - y0) * height; }
};

// Round steps of 1, 2 or 5 times a power of ten, about `count` of them.
double niceStep(double span, int count) {
  const double raw = span / count;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (raw <= m * decade) return m * decade;
  }
  return 10 * decade;
}

std::string frame(const Panel& p) {
  return fmt::format(R"svg(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="none" stroke="#000"/>)svg"
                     "\n",
                     LEFT, p.top, WIDTH - LEFT - RIGHT, p.height);
}

std::string text(double x, double y, const std::string& s, const char* anchor = "middle", int size = 12,
                 const char* extra = "") {
  return fmt::format(R"svg(<text x="{:.1f}" y="{:.1f}" font-size="{}" text-anchor="{}"{}>{}</text>)svg"
                     "\n",
                     x, y, size, anchor, extra, xmlEscaped(s));
}

std::string line(double x1, double y1, double x2, double y2, const char* style) {
  return fmt::format(R"svg(<line x1="{:.1f}" y1="{:.1f}" x2="{:.1f}" y2="{:.1f}" {}/>)svg"
                     "\n",
                     x1, y1, x2, y2, style);
}

std::string polyline(const std::vector<std::pair<double, double>>& points, const char* style) {
  std::string s = "<polyline fill=\"none\" ";
  s += style;
  s += " points=\"";
  for (const auto& [x, y] : points) s += fmt::format("{:.2f},{:.2f} ", x, y);
  s += "\"/>\n";
  return s;
}

std::string linearAxes(const Panel& p, const char* xLabel, const char* yLabel) {
  std::string s = frame(p);
  const double xs = niceStep(p.x1 - p.x0, 10), ys = niceStep(p.y1 - p.y0, 6);
  for (double x = std::ceil(p.x0 / xs) * xs; x <= p.x1 + xs * 1e-9; x += xs) {
    s += line(p.px(x), p.top + p.height, p.px(x), p.top + p.height + 5, R"svg(stroke="#000")svg");
    s += text(p.px(x), p.top + p.height + 18, fmt::format("{:g}", std::fabs(x) < xs * 1e-6 ? 0.0 : x));
  }
  for (double y = std::ceil(p.y0 / ys) * ys; y <= p.y1 + ys * 1e-9; y += ys) {
    s += line(LEFT - 5, p.py(y), LEFT, p.py(y), R"svg(stroke="#000")svg");
    s += line(LEFT, p.py(y), WIDTH - RIGHT, p.py(y), R"svg(stroke="#ddd")svg");
    s += text(LEFT - 8, p.py(y) + 4, fmt::format("{:g}", std::fabs(y) < ys * 1e-6 ? 0.0 : y), "end");
  }
  s += text((LEFT + WIDTH - RIGHT) / 2, p.top + p.height + 38, xLabel);
  s += text(22, p.top + p.height / 2, yLabel, "middle", 12,
            fmt::format(R"svg( transform="rotate(-90 22 {:.1f})")svg", p.top + p.height / 2).c_str());
  return s;
}

std::string logAxes(const Panel& p, const char* xLabel, const char* yLabel) {
  std::string s = frame(p);
  for (int e = static_cast<int>(std::ceil(p.x0)); e <= static_cast<int>(std::floor(p.x1)); ++e) {
    s += line(p.px(e), p.top, p.px(e), p.top + p.height, R"svg(stroke="#ddd")svg");
    s += text(p.px(e), p.top + p.height + 18, fmt::format("1e{}", e));
  }
  for (int e = static_cast<int>(std::ceil(p.y0)); e <= static_cast<int>(std::floor(p.y1)); ++e) {
    s += line(LEFT, p.py(e), WIDTH - RIGHT, p.py(e), R"svg(stroke="#ddd")svg");
    s += text(LEFT - 8, p.py(e) + 4, fmt::format("1e{}", e), "end");
  }
  s += text((LEFT + WIDTH - RIGHT) / 2, p.top + p.height + 38, xLabel);
  s += text(22, p.top + p.height / 2, yLabel, "middle", 12,
            fmt::format(R"svg( transform="rotate(-90 22 {:.1f})")svg", p.top + p.height / 2).c_str());
  return s;
}

}  // namespace

std::string xmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    }
  }
  return out;
}

std::string profilePlotSvg(const ResultsBlock& b, int index, const std::string& source) {
  std::string why;
  const auto z = knownHeights(b, &why);
  if (!z) throw std::invalid_argument("the profile cannot be drawn: " + why);
  if (!b.H.known() || !(b.H.value > 0)) throw std::invalid_argument("the step H is not a positive number");
  if (z->size() < 4 || z->size() % 2 != 0 || z->size() > MAX_PERIODOGRAM_POINTS) {
    throw std::invalid_argument("the periodogram needs an even number of nodes, at most 16384");
  }
  const double H = b.H.value;
  const Periodogram p = profilePeriodogram(*z, H);

  std::string s = fmt::format(
      R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="sans-serif">
<rect width="100%" height="100%" fill="#fff"/>
)svg",
      WIDTH, HEIGHT);
  s += text(WIDTH / 2, 24, fmt::format("{}, block {}: road profile and its spectrum", source, index), "middle", 15,
            R"svg( font-weight="bold")svg");

  // Profile panel.
  const auto [lo, hi] = std::minmax_element(z->begin(), z->end());
  const double pad = std::max((*hi - *lo) * 0.05, 1e-12);
  const double x0 = b.X1.known() ? b.X1.value : 0.0;
  Panel profile{50, 250, x0, x0 + H * static_cast<double>(z->size() - 1), *lo - pad, *hi + pad};
  s += linearAxes(profile, "x [m]", "z [m]");
  std::vector<std::pair<double, double>> points;
  for (std::size_t i = 0; i < z->size(); ++i) {
    points.emplace_back(profile.px(x0 + H * static_cast<double>(i)), profile.py((*z)[i]));
  }
  s += polyline(points, R"svg(stroke="#1f4e9c" stroke-width="1")svg");

  // Spectrum panel: the road PSD lines first, the periodogram's dots over them.
  std::vector<double> omega, power;
  for (std::size_t k = 1; k < p.power.size(); ++k) {
    if (p.power[k] > 0) {
      omega.push_back(p.omega[k]);
      power.push_back(p.power[k]);
    }
  }
  std::vector<std::pair<double, double>> road, filtered;
  const bool withFilter = filterHalfLength(b).has_value();
  if (b.statistical && b.statistical->WE.known() && b.statistical->GWM0.known() && b.statistical->WE.value > 0 &&
      b.statistical->WE.value < 20 && b.statistical->GWM0.value > 0) {
    const int ND = static_cast<int>(p.omega.size());
    std::vector<float> OMEGA(static_cast<std::size_t>(ND)), GWM(static_cast<std::size_t>(ND));
    computeRoadSpectrum(OMEGA.data(), GWM.data(), ND, static_cast<float>(p.DOMEGA), 0.0f,
                        std::numeric_limits<float>::infinity(), static_cast<float>(b.statistical->WE.value),
                        static_cast<float>(b.statistical->GWM0.value));
    for (int k = 1; k < ND; ++k) {
      road.emplace_back(OMEGA[static_cast<std::size_t>(k)], GWM[static_cast<std::size_t>(k)]);
      if (withFilter && b.SLA.value * p.omega.back() < 1e5) {
        const double f = tyreFilterFactorSquared(OMEGA[static_cast<std::size_t>(k)], static_cast<float>(b.SLA.value));
        if (GWM[static_cast<std::size_t>(k)] * f > 0) filtered.emplace_back(OMEGA[static_cast<std::size_t>(k)], GWM[static_cast<std::size_t>(k)] * f);
      }
    }
  }
  double ylo = std::numeric_limits<double>::infinity(), yhi = -ylo;
  for (double v : power) ylo = std::min(ylo, v), yhi = std::max(yhi, v);
  for (const auto& r : road) ylo = std::min(ylo, r.second), yhi = std::max(yhi, r.second);
  // Lines the filter has all but removed would stretch the axis over
  // twenty decades; below a billionth of the largest value they are cut.
  ylo = std::max(ylo, yhi * 1e-9);
  Panel spectrum{400, 330, std::floor(std::log10(p.omega[1])), std::ceil(std::log10(p.omega.back())),
                 std::floor(std::log10(ylo)), std::ceil(std::log10(yhi))};
  s += logAxes(spectrum, "angular frequency OMEGA [rad/m]", "PSD [m^3/rad]");
  s += R"svg(<g clip-path="url(#spectrum)">)svg" "\n";
  s += fmt::format(R"svg(<clipPath id="spectrum"><rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}"/></clipPath>)svg"
                   "\n",
                   LEFT, spectrum.top, WIDTH - LEFT - RIGHT, spectrum.height);
  auto logPoints = [&](const std::vector<std::pair<double, double>>& v) {
    std::vector<std::pair<double, double>> out;
    for (const auto& [x, y] : v) {
      if (y >= ylo) out.emplace_back(spectrum.px(std::log10(x)), spectrum.py(std::log10(y)));
    }
    return out;
  };
  if (!road.empty()) s += polyline(logPoints(road), R"svg(stroke="#c0392b" stroke-width="2")svg");
  if (!filtered.empty()) s += polyline(logPoints(filtered), R"svg(stroke="#e67e22" stroke-width="2" stroke-dasharray="6,4")svg");
  for (const auto& limit : {bandLower(b), bandUpper(b)}) {
    if (limit && *limit > 0 && std::log10(*limit) > spectrum.x0 && std::log10(*limit) < spectrum.x1) {
      const double x = spectrum.px(std::log10(*limit));
      s += line(x, spectrum.top, x, spectrum.top + spectrum.height,
                R"svg(stroke="#2e8b57" stroke-width="1.5" stroke-dasharray="3,3")svg");
    }
  }
  for (std::size_t i = 0; i < omega.size(); ++i) {
    if (power[i] < ylo) continue;
    s += fmt::format(R"svg(<circle cx="{:.2f}" cy="{:.2f}" r="2" fill="#1f4e9c"/>)svg"
                     "\n",
                     spectrum.px(std::log10(omega[i])), spectrum.py(std::log10(power[i])));
  }
  s += "</g>\n";

  // Legend, top right of the spectrum panel.
  const double lx = WIDTH - RIGHT - 330, ly = spectrum.top + 14;
  s += fmt::format(R"svg(<rect x="{:.1f}" y="{:.1f}" width="320" height="{}" fill="#fff" stroke="#999"/>)svg"
                   "\n",
                   lx - 8, ly - 12, withFilter ? 82 : 64);
  s += fmt::format(R"svg(<circle cx="{:.1f}" cy="{:.1f}" r="2.5" fill="#1f4e9c"/>)svg"
                   "\n",
                   lx + 10, ly);
  s += text(lx + 30, ly + 4, "periodogram of the profile", "start");
  double row = ly + 18;
  s += line(lx, row, lx + 20, row, R"svg(stroke="#c0392b" stroke-width="2")svg");
  s += text(lx + 30, row + 4, "road PSD of the class, GWM0 OMEGA^-WE", "start");
  if (withFilter) {
    row += 18;
    s += line(lx, row, lx + 20, row, R"svg(stroke="#e67e22" stroke-width="2" stroke-dasharray="6,4")svg");
    s += text(lx + 30, row + 4, "the same after the tyre filter", "start");
  }
  row += 18;
  s += line(lx, row, lx + 20, row, R"svg(stroke="#2e8b57" stroke-width="1.5" stroke-dasharray="3,3")svg");
  s += text(lx + 30, row + 4, "band limits OMODD, OMODG", "start");

  // Caption with the block's parameters.
  double cy = spectrum.top + spectrum.height + 62;
  std::string first = fmt::format("NSPL = {}, H = {} m, IST = {}", shown(b.NSPL), shown(b.H), shown(b.IST));
  if (b.IFILTR) first += fmt::format(", IFILTR = {}, SLA = {} m", shown(*b.IFILTR), shown(b.SLA));
  first += fmt::format("; mean {} m, standard deviation {} m", shown(b.mean), shown(b.standardDeviation));
  s += text(LEFT, cy, first, "start");
  if (b.statistical) {
    const StatisticalDescription& d = *b.statistical;
    cy += 18;
    s += text(LEFT, cy,
              fmt::format("{}: WE = {}, GWM0 = {} m^3/rad, WKO = {}; band WL = {} m to WU = {} m",
                          d.NRKOD.known() ? roadCodeName(d.NRKOD.asInteger()) : "road code " + shown(d.NRKOD),
                          shown(d.WE), shown(d.GWM0), shown(d.WKO), shown(d.WL), shown(d.WU)),
              "start");
  }
  s += "</svg>\n";
  return s;
}

}  // namespace niwelak::tool
