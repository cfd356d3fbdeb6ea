#include "program/textio/format_writer.h"

#include <array>
#include <cstdint>
#include <string>

#include "program/textio/run_error_report.h"
#include "program/textio/unit_table.h"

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

// The statements of the program name a few dozen texts, each stored once:
// a text is read the first time a statement uses it and its program kept.
// A text is looked for by where it lies and recognised by its characters,
// so another text that comes to lie in the same place is read anew.
struct KeptProgram {
  const char* where = nullptr;
  std::string text;
  FormatProgram program;
};

constexpr std::size_t KEPT_SLOTS = 128;
constexpr std::size_t PROBES = 8;

const FormatProgram& programFor(std::string_view format) {
  static std::array<KeptProgram, KEPT_SLOTS> kept;
  const std::size_t home =
      static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(format.data()) * 0x9E3779B97F4A7C15ull) >> 57);
  KeptProgram* free = nullptr;
  for (std::size_t probe = 0; probe < PROBES; ++probe) {
    KeptProgram& entry = kept[(home + probe) % KEPT_SLOTS];
    if (entry.where == format.data()) {
      if (entry.text != format) {
        entry.text.assign(format);
        entry.program = compileFormat(format);
      }
      return entry.program;
    }
    if (free == nullptr && entry.where == nullptr) free = &entry;
  }
  // A full neighbourhood gives up its first entry.
  KeptProgram& entry = free != nullptr ? *free : kept[home % KEPT_SLOTS];
  entry.where = format.data();
  entry.text.assign(format);
  entry.program = compileFormat(format);
  return entry.program;
}

}  // namespace

void FormatWriter::begin(Integer unit, Integer statement, std::string_view format) {
  statement_ = statement;
  sink.unit = unit < 0 ? UnitTable::CONSOLE : unit;
  if (sink.unit == UnitTable::CONSOLE) UnitTable::connectConsole();
  control_ = &sharedControl();
  control_->start(programFor(format), UnitTable::maxRecordLength());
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
