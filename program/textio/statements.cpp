/*
 * Carries out reads on one shared reader: beginRead must come first, since it creates the reader
 * and sets the statement number that check reports.
 */
#include "program/textio/statements.h"

#include <optional>

#include "program/textio/list_reader.h"
#include "program/textio/run_error_report.h"
#include "program/textio/unit_table.h"

namespace niwelak::detail {
namespace {

Integer readStatement = 0;
std::optional<ListReader> reader;

// A nonzero error ends the program here, so later items and endRead run only after success.
void check(int error) {
  if (error != 0) RunErrorReport::statementError(error, readStatement, currentUnitName());
}

}  // namespace

void beginRead(Integer statement) {
  readStatement = statement;
  if (!reader) reader.emplace(UnitTable::keyboard());
  check(reader->begin());
}

void readInteger(Integer& item) { check(reader->getInteger(item)); }
void readReal(Real& item) { check(reader->getReal(item)); }
void endRead() { reader->end(); }

}  // namespace niwelak::detail
