#include "library/analysis/road_path.h"

#include <fmt/format.h>

#include <cmath>

#include "library/generate/lead_in.h"

namespace niwelak::internal {

std::optional<RoadPath> RoadPath::make(PiecewiseCubic profile, LeadInShape leadIn, std::string& why) {
  if (leadIn.length > 0.0) {
    if (!(leadIn.blend > 0.0) || leadIn.blend > leadIn.length) {
      why = "the blend must be positive and no longer than the lead-in";
      return std::nullopt;
    }
    const double length = profile.end() - profile.start();
    if (!profile.periodic() && leadIn.blend > length) {
      why = fmt::format("the blend, {:g} m, must not be longer than the profile it fades in, {:g} m", leadIn.blend,
                        length);
      return std::nullopt;
    }
  }
  return RoadPath(std::move(profile), leadIn);
}

double RoadPath::start() const { return profile_.start() - leadIn_.length; }

double RoadPath::before(double x) const {
  if (profile_.periodic()) return profile_.value(x);
  const double x0 = profile_.start();
  return 2.0 * profile_.value(x0) - profile_.value(2.0 * x0 - x);
}

double RoadPath::slopeBefore(double x) const {
  if (profile_.periodic()) return profile_.slope(x);
  const double x0 = profile_.start();
  return profile_.slope(2.0 * x0 - x);
}

double RoadPath::height(double x) const {
  const double x0 = profile_.start();
  if (leadIn_.length <= 0.0 || x >= x0) return profile_.value(x);
  const double s = (x - (x0 - leadIn_.blend)) / leadIn_.blend;
  if (s <= 0.0) return 0.0;
  return generate::blendWeight(s) * before(x);
}

double RoadPath::slope(double x) const {
  const double x0 = profile_.start();
  if (leadIn_.length <= 0.0 || x >= x0) return profile_.slope(x);
  const double s = (x - (x0 - leadIn_.blend)) / leadIn_.blend;
  if (s <= 0.0) return 0.0;
  return generate::blendWeightSlope(s) / leadIn_.blend * before(x) + generate::blendWeight(s) * slopeBefore(x);
}

std::optional<PiecewiseCubic> blockSpline(const ResultsBlock& b, std::string& why) {
  const auto unknown = [&](const FieldValue& f, const char* name) {
    why = fmt::format("{} on line {} is {}", name, f.line, stateDescription(f.state));
  };
  if (!b.H.known() || !(b.H.value > 0.0)) {
    if (b.H.known()) {
      why = fmt::format("the step H on line {} is not positive", b.H.line);
    } else {
      unknown(b.H, "the step H");
    }
    return std::nullopt;
  }
  if (b.WPRDX.empty()) {
    why = "the block has no spline table";
    return std::nullopt;
  }
  std::vector<CubicPiece> pieces;
  pieces.reserve(b.WPRDX.size());
  for (const SplineInterval& s : b.WPRDX) {
    for (const auto& [f, name] : {std::pair{&s.AK, "AK"}, {&s.BK, "BK"}, {&s.CK, "CK"}, {&s.DK, "DK"}}) {
      if (!f->known()) {
        unknown(*f, name);
        return std::nullopt;
      }
    }
    pieces.push_back({s.AK.value, s.BK.value, s.CK.value, s.DK.value});
  }
  const double x0 = b.X1.known() ? b.X1.value : 0.0;
  return PiecewiseCubic(x0, b.H.value, std::move(pieces), PiecewiseCubic::Outside::Periodic);
}

}  // namespace niwelak::internal
