#pragma once
// What the tests read back from the tool's SVG pictures: the points of a
// polyline and the abscissae of lines, found by their stroke colour.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace niwelak::internal::testing {

inline std::size_t occurrences(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The points of the first polyline drawn in `stroke`.
inline std::vector<std::pair<double, double>> polylinePoints(const std::string& svg, const std::string& stroke) {
  std::vector<std::pair<double, double>> out;
  const std::size_t at = svg.find("<polyline fill=\"none\" stroke=\"" + stroke + "\"");
  if (at == std::string::npos) return out;
  const std::size_t from = svg.find("points=\"", at) + 8, to = svg.find('"', from);
  std::istringstream in(svg.substr(from, to - from));
  for (std::string pair; in >> pair;) {
    const std::size_t comma = pair.find(',');
    out.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return out;
}

// x1 of every <line> drawn in `stroke`, in the order of the file.
inline std::vector<double> lineAbscissae(const std::string& svg, const std::string& stroke) {
  std::vector<double> out;
  for (std::size_t at = svg.find("<line x1=\""); at != std::string::npos; at = svg.find("<line x1=\"", at + 1)) {
    const std::size_t end = svg.find("/>", at);
    if (svg.substr(at, end - at).find("stroke=\"" + stroke + "\"") == std::string::npos) continue;
    out.push_back(std::stod(svg.substr(at + 10)));
  }
  return out;
}

}  // namespace niwelak::internal::testing
