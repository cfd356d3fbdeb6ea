#include "niwelak/provenance.h"

#include "niwelak/files.h"
#include "library/formats/wyn_sidecar.h"
#include "library/formats/input_provenance.h"
#include "library/formats/road_origin.h"

// The facts and the functions that add, read and write them are formats/'
// own (formats/provenance.cpp, provenance_text.cpp); what is left here
// reads the profiles of a file or a block of the results file, whose types
// the public API has apart.
namespace niwelak {

InputPart partOf(const RoadProfile& p) { return {p.name, p.origin, p.block}; }

Provenance inputFacts(const std::string& path, const RoadFile& input, const std::vector<InputPart>& used) {
  // What the input facts read of a file: its kind, how many profiles it
  // has, what it says of itself and, for blocks that say nothing beyond
  // themselves, the blocks.
  internal::RoadInput in;
  in.kind = input.kind == RoadFile::Kind::Csv ? internal::RoadInput::Kind::Csv : internal::RoadInput::Kind::Results;
  in.profiles.resize(input.profiles.size());
  in.provenance = input.provenance;
  if (in.provenance.empty() && input.kind == RoadFile::Kind::Results) {
    for (const ResultsBlock& b : input.results.blocks) in.results.blocks.push_back(b);
  }
  std::vector<internal::InputPart> parts;
  for (const InputPart& p : used) parts.push_back({p.name, p.origin, p.block});
  return internal::inputFacts(path, in, parts);
}

std::string blockOrigin(const ResultsBlock& block, int index, const std::optional<Provenance>& sidecar,
                        bool sidecarIgnored) {
  return internal::blockOrigin(block, index, sidecar, sidecarIgnored);
}

std::string wynSidecarPath(const std::string& wynPath) { return generate::wynSidecarPath(wynPath); }

}  // namespace niwelak
