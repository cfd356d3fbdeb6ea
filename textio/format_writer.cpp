/*
 * Carries one write statement at a time through a single shared FormatControl. begin aims the
 * shared sink at the unit and restarts the control on the statement's text; the puts and end then
 * drive it, and check reports a nonzero error number. Sink and control being shared, statements
 * must not overlap.
 */
#include "textio/format_writer.h"

#include "textio/run_error_report.h"
#include "textio/unit_table.h"

namespace niwelak {

namespace {

class UnitSink : public RecordSink {
 public:
  Integer unit = UnitTable::CONSOLE;
  int emit(std::string_view record) override { return UnitTable::emitRecord(unit, record); }
};

UnitSink sink;

FormatControl& sharedControl() {
  static FormatControl control("()", UnitTable::maxRecordLength(), sink);
  return control;
}

}  // namespace

void FormatWriter::begin(Integer unit, Integer statement, std::string_view format) {
  statement_ = statement;
  sink.unit = unit < 0 ? UnitTable::CONSOLE : unit;
  // Done here too, so the console counts as connected even when the statement fails before its
  // first record.
  if (sink.unit == UnitTable::CONSOLE) UnitTable::connectConsole();
  control_ = &sharedControl();
  control_->start(format, UnitTable::maxRecordLength());
}

void FormatWriter::check(int error) const {
  if (error != 0) RunErrorReport::statementError(error, statement_, currentUnitName());
}

void FormatWriter::putInteger(Integer value) { check(control_->putInteger(value)); }
void FormatWriter::putReal(Real value) { check(control_->putReal(value)); }

void FormatWriter::end() {
  check(control_->end());
  control_ = nullptr;
}

}  // namespace niwelak
