#pragma once
// The command-line switch "/R n" that sets the maximum record length.

namespace niwelak {

// Scans the arguments, joined by single blanks, for the first "/R" or "/r"
// followed (after optional blanks) by digits; one without digits is ignored.
// Returns 0 and sets `length` (left as it was when there is no switch), or
// 3070 for zero or a number beyond 32 bits, 3088 for 65528 and up.
int parseRecordLengthSwitch(int argc, const char* const* argv, int& length);

}  // namespace niwelak
