#pragma once
// One formatted write statement: FormatWriter::begin, one put per item,
// FormatWriter::end.  Any error of the format text, of an item's type or of
// the output ends the program with the statement report.
#include <optional>
#include <string_view>

#include "textio/format_control.h"
#include "textio/numbers.h"

namespace niwelak {

class FormatWriter {
 public:
  void begin(Integer unit, Integer statement, std::string_view format);
  void putInteger(Integer value);
  void putReal(Real value);
  void end();

 private:
  class UnitSink : public RecordSink {
   public:
    Integer unit = 6;
    int emit(std::string_view record) override;
  };
  void check(int error) const;

  Integer statement_ = 0;
  UnitSink sink_;
  std::optional<FormatControl> control_;
};

}  // namespace niwelak
