#pragma once
// The table of connected units.  Unit 6 (standard output, with carriage
// control) and unit 5 (standard input) are connected on first use; a file
// unit is opened explicitly.  Records are handed to the operating system as
// they are emitted, with write(2), nothing buffered across records.
#include <string_view>

#include "program/textio/line_source.h"
#include "program/textio/numbers.h"

namespace niwelak {

class UnitTable {
 public:
  static constexpr Integer KEYBOARD = 5;
  static constexpr Integer CONSOLE = 6;

  // A closed standard descriptor is taken by /dev/null opened for the other
  // direction, so that using it fails as it should and no file opened later
  // takes its place.
  static void guardStandardDescriptors();

  // Creates `name` (after the environment lookup of file names) as a new
  // file for records on `unit`.  Returns 0, 2013 when it already exists, or
  // 3012 when it cannot be created.
  static int openNewFile(Integer unit, const char* name);

  // Emits one finished record on `unit`.  Returns 0, 3032 when the
  // carriage-control bytes could not be written, or 3033 when the record
  // could not be written (also for a unit that is not connected).
  static int emitRecord(Integer unit, std::string_view record);

  // Connects unit 6 if it is not yet connected.
  static void connectConsole();

  // Ends an open console line with CR LF.  Safe to call from a signal handler.
  static void flushConsoleLine();

  // The keyboard, unit 5, connected on first use.
  static LineSource& keyboard();

  static void setMaxRecordLength(int length);
  static int maxRecordLength();
};

}  // namespace niwelak
