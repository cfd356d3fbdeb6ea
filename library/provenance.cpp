#include "niwelak/provenance.h"

#include "library/provenance_conversion.h"
#include "niwelak/files.h"
#include "library/formats/provenance_text.h"
#include "library/formats/wyn_sidecar.h"
#include "library/formats/input_provenance.h"
#include "library/formats/road_origin.h"

namespace niwelak {

static_assert(static_cast<int>(Fact::Kind::Text) == static_cast<int>(generate::Fact::Kind::Text) &&
                  static_cast<int>(Fact::Kind::Number) == static_cast<int>(generate::Fact::Kind::Number) &&
                  static_cast<int>(Fact::Kind::Numbers) == static_cast<int>(generate::Fact::Kind::Numbers) &&
                  static_cast<int>(Fact::Kind::Flag) == static_cast<int>(generate::Fact::Kind::Flag),
              "the kinds of a fact are the tool's own");

Provenance invocationFacts(const Invocation& invocation, std::string_view subcommand) {
  return library::toPublic(generate::invocationFacts(library::toInternal(invocation), subcommand));
}

namespace {

// Adds through the internal list, so that the figures are written as the
// tool writes its own.
template <typename Add>
void through(Provenance& facts, Add add) {
  generate::Provenance added;
  add(added);
  for (const Fact& f : library::toPublic(added)) facts.push_back(f);
}

}  // namespace

void addText(Provenance& facts, std::string_view key, std::string_view value) {
  through(facts, [&](generate::Provenance& f) { generate::addText(f, key, value); });
}
void addNumber(Provenance& facts, std::string_view key, double value, int significantDigits) {
  through(facts, [&](generate::Provenance& f) { generate::addNumber(f, key, value, significantDigits); });
}
void addCount(Provenance& facts, std::string_view key, std::uint64_t value) {
  through(facts, [&](generate::Provenance& f) { generate::addCount(f, key, value); });
}
void addFlag(Provenance& facts, std::string_view key, bool value) {
  through(facts, [&](generate::Provenance& f) { generate::addFlag(f, key, value); });
}

std::optional<std::string> textFact(const Provenance& facts, std::string_view key) {
  return generate::textFact(library::toInternal(facts), key);
}
std::optional<double> numberFact(const Provenance& facts, std::string_view key) {
  return generate::numberFact(library::toInternal(facts), key);
}
std::optional<std::uint64_t> countFact(const Provenance& facts, std::string_view key) {
  return generate::countFact(library::toInternal(facts), key);
}

std::string provenanceCsvLines(const Provenance& facts) {
  return generate::provenanceCsvLines(library::toInternal(facts));
}
std::string withProvenanceAfterHeader(std::string csv, const Provenance& facts) {
  return generate::withProvenanceAfterHeader(std::move(csv), library::toInternal(facts));
}
std::vector<std::string> provenanceCrgRecords(const Provenance& facts, std::size_t width) {
  return generate::provenanceCrgRecords(library::toInternal(facts), width);
}

InputPart partOf(const RoadProfile& p) { return {p.name, p.origin, p.block}; }

Provenance inputFacts(const std::string& path, const RoadFile& input, const std::vector<InputPart>& used) {
  // What the input facts read of a file: its kind, how many profiles it
  // has, what it says of itself and, for blocks that say nothing beyond
  // themselves, the blocks.
  tool::RoadInput in;
  in.kind = input.kind == RoadFile::Kind::Csv ? tool::RoadInput::Kind::Csv : tool::RoadInput::Kind::Results;
  in.profiles.resize(input.profiles.size());
  in.provenance = library::toInternal(input.provenance);
  if (in.provenance.empty() && input.kind == RoadFile::Kind::Results) {
    for (const ResultsBlock& b : input.results.blocks) in.results.blocks.push_back(b);
  }
  std::vector<tool::InputPart> parts;
  for (const InputPart& p : used) parts.push_back({p.name, p.origin, p.block});
  return library::toPublic(tool::inputFacts(path, in, parts));
}

std::string blockOrigin(const ResultsBlock& block, int index, const std::optional<Provenance>& sidecar,
                        bool sidecarIgnored) {
  std::optional<generate::Provenance> facts;
  if (sidecar) facts = library::toInternal(*sidecar);
  return tool::blockOrigin(block, index, facts, sidecarIgnored);
}

std::string wynSidecarPath(const std::string& wynPath) { return generate::wynSidecarPath(wynPath); }

}  // namespace niwelak
