#include "library/formats/input_provenance.h"

#include "library/formats/shell_quoting.h"
#include "library/formats/road_origin.h"

namespace niwelak::internal {

InputPart partOf(const RoadProfile& profile) { return {profile.name, profile.origin, profile.block}; }

generate::Provenance inputFacts(const std::string& path, const RoadInput& in, const std::vector<InputPart>& used) {
  generate::Provenance facts;
  generate::addText(facts, "input", generate::quoteWord(path));
  const bool all = used.size() > 1 && used.size() == in.profiles.size();
  std::string names, origins;
  for (const InputPart& part : used) {
    names += (names.empty() ? "" : ", ") + part.name;
    origins += (origins.empty() ? "" : "; ") + part.name + ": " + part.origin;
  }
  if (all) {
    generate::addText(facts, "input_profiles", "every profile (" + std::to_string(used.size()) + ")");
  } else if (used.size() > MAX_NAMED_PARTS) {
    generate::addText(facts, "input_profiles", std::to_string(used.size()) + " profiles");
  } else {
    generate::addText(facts, "input_profiles", names);
  }
  if (used.size() == 1) {
    generate::addText(facts, "origin", used.front().origin);
  } else if (used.size() <= MAX_NAMED_PARTS) {
    generate::addText(facts, "origin", origins);
  }

  if (!in.provenance.empty()) {
    generate::appendNested(facts, "input", in.provenance);
  } else if (in.kind == RoadInput::Kind::Results && used.size() <= MAX_NAMED_PARTS) {
    // The program's blocks record how each was made.
    for (const InputPart& part : used) {
      if (part.block < 1 || part.block > static_cast<int>(in.results.blocks.size())) continue;
      const generate::Provenance block =
          blockFacts(in.results.blocks[static_cast<std::size_t>(part.block - 1)], part.block);
      generate::appendNested(facts, used.size() == 1 ? "input" : "input.block_" + std::to_string(part.block), block);
    }
  }
  return facts;
}

}  // namespace niwelak::internal
