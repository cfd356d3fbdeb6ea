#include "program/textio/program_units.h"

#include <array>

#include "program/textio/checked_math.h"
#include "program/textio/run_error_report.h"

namespace niwelak {
namespace {

// Calls nest a few levels deep at most (main routine, a routine, a routine
// it calls, a mathematical function); the bound only guards the array.
constexpr std::size_t MAX_DEPTH = 16;
std::array<UnitFrame, MAX_DEPTH> frames{UnitFrame{"NIWELAKA", 0}};
std::size_t depth = 1;

}  // namespace

void enterUnit(const char* name8, unsigned callLocation) {
  if (depth < MAX_DEPTH) frames[depth] = UnitFrame{name8, callLocation};
  ++depth;
}

void leaveUnit() {
  if (depth > 1) --depth;
}

std::size_t unitDepth() { return depth < MAX_DEPTH ? depth : MAX_DEPTH; }

const UnitFrame& unitFrame(std::size_t index) { return frames[index]; }

const char* currentUnitName() { return frames[unitDepth() - 1].name8; }

UnitCall::UnitCall(const char* name8, std::source_location where) { enterUnit(name8, where.line()); }
UnitCall::~UnitCall() { leaveUnit(); }

}  // namespace niwelak
