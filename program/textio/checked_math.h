#pragma once
// The narrow seam between the computational routines and the run-time layer:
// mathematical functions that report invalid arguments as warnings (with a
// traceback of the program units that led to the call) and go on, and the
// marker a caller sets up around the call of another program unit so that
// the traceback can name it.
//
// Arguments and results are extended precision: the callers keep their
// intermediates at a 64-bit significand and round where they store.
#include <cstddef>
#include <source_location>

#include "program/textio/numbers.h"

namespace niwelak {

// Marks the call of the program unit `name8` (eight characters, blank padded,
// e.g. "REALXY1 ") from the current program unit for as long as it lives.
// Construct it in the caller, right before the call; the source line of the
// construction locates the call within the caller in traceback lines.
class UnitCall {
 public:
  explicit UnitCall(const char* name8, std::source_location where = std::source_location::current());
  ~UnitCall();
  UnitCall(const UnitCall&) = delete;
  UnitCall& operator=(const UnitCall&) = delete;
};

// EX3 (1008): NaN, infinity or |x| >= 88.7228394; 0 for negative, infinity
// for positive arguments of that magnitude.
Extended checkedExp(Extended x, std::source_location where = std::source_location::current());
// SQ3 (1024): negative, NaN or infinity; the computed value (NaN) is returned.
Extended checkedSqrt(Extended x, std::source_location where = std::source_location::current());
// SN3 (1190) / CS3 (1196): NaN, infinity or |x| >= 823549.6875.
Extended checkedSin(Extended x, std::source_location where = std::source_location::current());
Extended checkedCos(Extended x, std::source_location where = std::source_location::current());
// AI3 (1102): truncation toward zero of NaN.
Extended checkedTrunc(Extended x, std::source_location where = std::source_location::current());
// EFF (1230): x ** y with y NaN or infinite, x NaN, x < 0 and y != 0, or
// x == 0 and y <= 0.
Extended checkedPow(Extended x, Extended y, std::source_location where = std::source_location::current());
// SCH (1236): an array argument larger than 65536 bytes stops the program.
void checkArraySize(std::size_t bytes, std::source_location where = std::source_location::current());

}  // namespace niwelak
