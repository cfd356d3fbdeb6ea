// The options that make a generated road again, from what its file says of
// itself.  Every choice that makes the road what it is is a fact of the
// file (generation_provenance.h); the facts computed from those choices
// (the class's labels, the level Gd(n0), the synthesised points, the
// tracks' positions ...) are made again from the options read and must
// come out as the file gives them, so that a file edited by hand, or one
// whose facts do not belong together, is refused rather than made into
// another road than it claims to be.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "library/formats/generation_provenance.h"
#include "library/formats/provenance.h"
#include "library/generate/generation_plan.h"
#include "niwelak/error.h"
#include "niwelak/road.h"
#include "niwelak/road_class.h"

namespace niwelak {
namespace {

// The stream of every road made before there was a choice, the one a
// file that names none was drawn with.
constexpr RandomStream UNNAMED_STREAM = RandomStream::Mt19937;

Error refused(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

const std::string& value(const Provenance& facts, std::string_view key) {
  const Fact* fact = generate::findFact(facts, key);
  if (fact == nullptr) {
    throw refused(fmt::format("its provenance has no fact '{}', which the road cannot be made again without", key));
  }
  return fact->value;
}

Error bad(std::string_view key, const std::string& text, std::string_view what) {
  return refused(fmt::format("its fact '{}' is '{}', not {}", key, text, what));
}

double number(const Provenance& facts, std::string_view key) {
  const std::string& text = value(facts, key);
  const std::optional<double> v = numberFact(facts, key);
  if (!v || !std::isfinite(*v)) throw bad(key, text, "a number");
  return *v;
}

std::uint64_t count(const Provenance& facts, std::string_view key) {
  const std::string& text = value(facts, key);
  const std::optional<std::uint64_t> v = countFact(facts, key);
  if (!v) throw bad(key, text, "a whole number");
  return *v;
}

bool flag(const Provenance& facts, std::string_view key) {
  const std::string& text = value(facts, key);
  const std::optional<bool> v = generate::flagFact(facts, key);
  if (!v) throw bad(key, text, "yes or no");
  return *v;
}

bool has(const Provenance& facts, std::string_view key) { return generate::findFact(facts, key) != nullptr; }

// The class as it was named: its own label and code, its slopes and level.
// A level drawn from the seed is drawn again about the class's own level,
// which only a class named by its catalogue code or ISO 8608 letter tells
// exactly; of any other the level drawn is taken as given.
RoadClass recordedClass(const Provenance& facts, bool& drawLevel) {
  RoadClass c;
  c.label = value(facts, "road_class");
  const std::string& code = value(facts, "road_class_code");
  if (code != "none") {
    const std::uint64_t n = count(facts, "road_class_code");
    if (n > 1000) throw bad("road_class_code", code, "a catalogue code or none");
    c.code = static_cast<int>(n);
  }
  c.we = number(facts, "we");
  c.gwm0 = number(facts, "gwm0_m3_per_rad");
  if (has(facts, "we_above_n0")) c.weAbove = number(facts, "we_above_n0");
  drawLevel = false;
  if (has(facts, "class_level") || has(facts, "gd_n0_drawn_m3")) {
    const double drawn = number(facts, "gd_n0_drawn_m3");
    constexpr std::string_view ISO = "ISO 8608 class ";
    std::optional<RoadClass> about;
    try {
      if (c.label.starts_with(ISO)) about = iso8608Class(std::string_view(c.label).substr(ISO.size()));
      if (c.code != 0) about = catalogueClass(c.code);
    } catch (const Error&) {
      throw bad("road_class", c.label, "a class this library knows");
    }
    if (about) {
      about->label = c.label;
      c = *about;
      drawLevel = true;
    } else if (!(drawn > 0.0)) {
      throw bad("gd_n0_drawn_m3", value(facts, "gd_n0_drawn_m3"), "a positive level");
    }
    // Otherwise gwm0_m3_per_rad is the drawn level itself, exactly: the
    // same heights, though the file made of them no longer says the level
    // was drawn.
  }
  return c;
}

// The facts the options make, against those of the file: each one the
// file has must be what the options make of it.
void checkAgainst(const Provenance& facts, const GenerateOptions& options) {
  const generate::PlanOutcome planned = generate::planGeneration(options);
  if (!planned.plan) throw refused("its facts make no road: " + planned.error);
  const Provenance made = generate::generationProvenance(*planned.plan);
  for (const Fact& fact : made) {
    if (fact.key == "tool_version" || fact.key == "command") continue;
    const Fact* recorded = generate::findFact(facts, fact.key);
    if (recorded == nullptr) continue;  // written before the fact was recorded
    if (recorded->value != fact.value) {
      throw refused(fmt::format("its fact '{}' is '{}', but the road its other facts describe has '{}': the "
                                "provenance was edited, or its facts do not belong together",
                                fact.key, recorded->value, fact.value));
    }
  }
}

}  // namespace

GenerateOptions regenerationOptions(const Provenance& facts) {
  if (facts.empty()) {
    throw refused("it records no provenance: it was not written by niwelak-tool generate (a survey, or the "
                  "program's results file, holds heights but not how to make them)");
  }
  if (has(facts, "road_description")) {
    throw refused("it is a road composed from a description (its fact 'road_description'): make it again with "
                  "generate --road FILE");
  }
  const std::optional<std::string> subcommand = textFact(facts, "subcommand");
  if (!subcommand) throw refused("its provenance has no fact 'subcommand': it does not say what made it");
  if (*subcommand != "generate") {
    throw refused(fmt::format("it was made by niwelak-tool {}, not by generate: only a generated road can be made "
                              "again from its provenance",
                              *subcommand));
  }
  RandomStream drawnFrom = UNNAMED_STREAM;
  if (const std::optional<std::string> stream = textFact(facts, "random_stream")) {
    const std::optional<RandomStream> named = randomStreamNamed(*stream);
    if (!named) throw bad("random_stream", *stream, "a stream this version draws (philox or mt19937)");
    drawnFrom = *named;
  }

  GenerateOptions o;
  o.stream = drawnFrom;
  const std::string& seed = value(facts, "seed");
  const std::optional<std::uint64_t> seedValue = countFact(facts, "seed");
  if (!seedValue) throw bad("seed", seed, "a whole number");
  o.seed = *seedValue;
  o.seedDrawn = textFact(facts, "seed_source") == std::optional<std::string>("drawn");
  o.roadClass = recordedClass(facts, o.drawLevel);
  o.step = number(facts, "step_m");
  o.points = count(facts, "points");
  o.waveLow = number(facts, "band_wl_m");
  o.waveHigh = number(facts, "band_wu_m");
  o.tyreHalfLength = number(facts, "tyre_sla_m");
  o.coherence = number(facts, "coherence_wko");
  if (has(facts, "height_model") || has(facts, "kurtosis")) {
    o.kurtosis = number(facts, "kurtosis");
    o.kurtosisHold = number(facts, "variance_hold_m");
  }
  const std::uint64_t tracks = count(facts, "tracks");
  if (tracks < 1 || tracks > static_cast<std::uint64_t>(generate::MAX_TRACKS)) {
    throw bad("tracks", value(facts, "tracks"), "a number of tracks the generator makes");
  }
  o.tracks = static_cast<int>(tracks);
  o.trackSpacing = number(facts, "track_spacing_m");
  o.realizations = count(facts, "realizations");
  if (has(facts, "target_iri_m_km")) {
    o.targetIri = number(facts, "target_iri_m_km");
    const std::string& of = value(facts, "target_iri_of");
    if (of != "each track" && of != "mean of the tracks") throw bad("target_iri_of", of, "'each track' or 'mean of the tracks'");
    o.targetIriEachTrack = of == "each track";
  }
  if (has(facts, "target_rms_m")) o.targetRms = number(facts, "target_rms_m");
  o.leadIn = number(facts, "lead_in_m");
  if (o.leadIn > 0.0) o.blend = number(facts, "lead_in_blend_m");
  o.periodic = flag(facts, "periodic");
  for (const Fact& f : facts) {
    if (f.key.starts_with("fit.")) o.fittedFrom.push_back({f.key.substr(4), f.value, f.kind});
  }
  checkAgainst(facts, o);
  return o;
}

}  // namespace niwelak
