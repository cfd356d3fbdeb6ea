#include "program/textio/checked_math.h"

#include <cmath>
#include <limits>

#include "program/textio/program_units.h"
#include "program/textio/run_error_report.h"

namespace niwelak {
namespace {

// Arguments beyond these give no meaningful single-precision result: the
// exponential over- or underflows, and the sine of such a large argument
// has lost every significant digit of its phase.
constexpr Extended EXP_LIMIT = 88.7228394f;
constexpr Extended TRIG_LIMIT = 823549.6875f;
constexpr std::size_t MAX_ARRAY_BYTES = 65536;

// Reports under the function's own unit name, called from the running unit.
void report(int error, const char* name8, const std::source_location& where, bool stop) {
  enterUnit(name8, where.line());
  if (stop) RunErrorReport::unitError(error, name8);
  RunErrorReport::warning(error, name8);
  leaveUnit();
}

bool finite(Extended x) { return std::isfinite(x); }

}  // namespace

Extended checkedExp(Extended x, std::source_location where) {
  if (!finite(x) || std::fabs(x) >= EXP_LIMIT) {
    report(1008, "F@EX3   ", where, false);
    if (std::isnan(x)) return x;
    return x < 0 ? 0.0L : std::numeric_limits<Extended>::infinity();
  }
  return std::exp(x);
}

Extended checkedSqrt(Extended x, std::source_location where) {
  if (!finite(x) || x < 0) report(1024, "F@SQ3   ", where, false);
  return std::sqrt(x);
}

Extended checkedSin(Extended x, std::source_location where) {
  if (!finite(x) || std::fabs(x) >= TRIG_LIMIT) report(1190, "F@SN3   ", where, false);
  return std::sin(x);
}

Extended checkedCos(Extended x, std::source_location where) {
  if (!finite(x) || std::fabs(x) >= TRIG_LIMIT) report(1196, "F@CS3   ", where, false);
  return std::cos(x);
}

Extended checkedTrunc(Extended x, std::source_location where) {
  if (std::isnan(x)) report(1102, "F@AI3   ", where, false);
  return std::trunc(x);
}

Extended checkedPow(Extended x, Extended y, std::source_location where) {
  const bool negativeBase = x < 0 && y != 0;
  if (!finite(y) || std::isnan(x) || negativeBase || (x == 0 && y <= 0)) {
    report(1230, "F@EFF   ", where, false);
    // x ** y is exp(y ln x), which has no real value for a negative base.
    if (negativeBase) return std::numeric_limits<Extended>::quiet_NaN();
  }
  return std::pow(x, y);
}

void checkArraySize(std::size_t bytes, std::source_location where) {
  if (bytes > MAX_ARRAY_BYTES) report(1236, "F@SCH   ", where, true);
}

}  // namespace niwelak
