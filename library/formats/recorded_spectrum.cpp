#include "library/formats/recorded_spectrum.h"

#include <cmath>
#include <cstdint>

#include "library/formats/shown_text.h"

namespace niwelak::internal {

bool plausibleSpectrum(const DrawnSpectrum& s) {
  const auto finite = [](double v) { return std::isfinite(v); };
  return finite(s.we) && finite(s.gwm0) && finite(s.waveLow) && finite(s.waveHigh) && finite(s.tyreHalfLength) &&
         s.we >= 0.0 && s.gwm0 > 0.0 && s.waveLow > 0.0 && s.waveHigh > s.waveLow && s.tyreHalfLength >= 0.0;
}

std::optional<DrawnSpectrum> recordedSpectrum(const generate::Provenance& facts, double step) {
  if (generate::findFact(facts, "road_description") != nullptr) return std::nullopt;
  const auto we = generate::numberFact(facts, "we");
  const auto gwm0 = generate::numberFact(facts, "gwm0_m3_per_rad");
  const auto wl = generate::numberFact(facts, "band_wl_m");
  const auto wu = generate::numberFact(facts, "band_wu_m");
  const auto sla = generate::numberFact(facts, "tyre_sla_m");
  if (!we || !gwm0 || !wl || !wu || !sla) return std::nullopt;
  if (const auto recordedStep = generate::numberFact(facts, "step_m")) {
    // To the digits a file prints its step with: a results file's H has 9.
    if (!(std::abs(*recordedStep - step) <= 1e-6 * std::abs(step))) return std::nullopt;
  }
  DrawnSpectrum s{*we, *gwm0, *wl, *wu, *sla};
  // A road of two slopes records the second; without it the first is
  // taken for the whole band.
  if (const auto above = generate::numberFact(facts, "we_above_n0")) {
    if (!std::isfinite(*above) || *above < 0.0) return std::nullopt;
    s.weAbove = *above;
  }
  if (!plausibleSpectrum(s)) return std::nullopt;
  return s;
}

std::optional<std::string> composedRoadNote(const generate::Provenance& facts) {
  if (generate::findFact(facts, "road_description") == nullptr) return std::nullopt;
  const std::optional<std::uint64_t> sections = generate::countFact(facts, "sections");
  const std::optional<std::uint64_t> events = generate::countFact(facts, "events");
  const Fact* levels = generate::findFact(facts, "section_gd_n0_m3");
  std::string note = "the road is composed, as its road_description records";
  if (sections) {
    note += ": " + std::to_string(*sections) + " section" + (*sections == 1 ? "" : "s");
    if (levels != nullptr) {
      std::string list = generate::shownText(levels->value);
      for (std::size_t at = list.find(','); at != std::string::npos; at = list.find(',', at + 2)) list.insert(at + 1, " ");
      note += " (Gd(n0) " + list + " m^3)";
    }
    if (events) note += " and " + std::to_string(*events) + " event" + (*events == 1 ? "" : "s");
  }
  return note + "; an estimate over its whole length mixes them, and it is not compared with one spectrum";
}

}  // namespace niwelak::internal
