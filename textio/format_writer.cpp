#include "textio/format_writer.h"

#include "textio/run_error_report.h"
#include "textio/unit_table.h"

namespace niwelak {

int FormatWriter::UnitSink::emit(std::string_view record) { return UnitTable::emitRecord(unit, record); }

void FormatWriter::begin(Integer unit, Integer statement, std::string_view format) {
  statement_ = statement;
  sink_.unit = unit < 0 ? UnitTable::CONSOLE : unit;
  if (sink_.unit == UnitTable::CONSOLE) UnitTable::connectConsole();
  control_.emplace(format, UnitTable::maxRecordLength(), sink_);
}

void FormatWriter::check(int error) const {
  if (error != 0) RunErrorReport::statementError(error, statement_, currentUnitName());
}

void FormatWriter::putInteger(Integer value) { check(control_->putInteger(value)); }
void FormatWriter::putReal(Real value) { check(control_->putReal(value)); }

void FormatWriter::end() {
  check(control_->end());
  control_.reset();
}

}  // namespace niwelak
