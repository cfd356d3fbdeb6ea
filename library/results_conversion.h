#pragma once
// The public value types of results.h and checks.h are field-for-field
// copies of the reader's and the checks' own, so that the headers a
// program includes carry none of the tool's internals; these convert
// between the two.
#include "niwelak/checks.h"
#include "niwelak/results.h"
#include "library/analysis/block_checks.h"
#include "library/formats/results_reader.h"

namespace niwelak::library {

Field toPublic(const tool::FieldValue& f);
tool::FieldValue toInternal(const Field& f);
FieldState toPublic(tool::FieldState s);
tool::FieldState toInternal(FieldState s);

ResultsBlock toPublic(const tool::ResultsBlock& b);
tool::ResultsBlock toInternal(const ResultsBlock& b);
ResultsFile toPublic(const tool::ResultsFile& f);

LineAmplitudes toPublic(tool::LineAmplitudes a);
tool::LineAmplitudes toInternal(LineAmplitudes a);
BlockCheck toPublic(const tool::BlockCheck& c);

}  // namespace niwelak::library
