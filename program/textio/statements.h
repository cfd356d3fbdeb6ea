#pragma once
// The statement layer: one formatted write or one free-form read is one call.
//
//   write(DEFAULT_UNIT, 262, R"fmt((' IST    =',I5))fmt", store.IST);
//   read(245, store.IST);
//
// Items of a write are Integers, Reals, or ranges of them (one item per
// element).  Variables of a read are Integers or Reals.  A failing statement
// ends the program with the statement report under its statement number.
#include <ranges>
#include <string_view>
#include <type_traits>

#include "program/textio/format_writer.h"
#include "program/textio/numbers.h"

namespace niwelak {

// A negative unit number names the default unit: the console for writes,
// the keyboard for reads.
inline constexpr Integer DEFAULT_UNIT = -1;

namespace detail {
template <class T>
void putItem(FormatWriter& writer, const T& item) {
  if constexpr (std::is_same_v<T, Integer>) {
    writer.putInteger(item);
  } else if constexpr (std::is_same_v<T, Real>) {
    writer.putReal(item);
  } else {
    static_assert(std::ranges::range<T>, "write items are Integer, Real or ranges of them");
    for (const auto& element : item) putItem(writer, element);
  }
}

void readInteger(Integer& item);
void readReal(Real& item);
void beginRead(Integer statement);
void endRead();

template <class T>
void getItem(T& item) {
  static_assert(std::is_same_v<T, Integer> || std::is_same_v<T, Real>, "read items are Integer or Real");
  if constexpr (std::is_same_v<T, Integer>) {
    readInteger(item);
  } else {
    readReal(item);
  }
}
}  // namespace detail

template <class... Items>
void write(Integer unit, Integer statement, std::string_view format, const Items&... items) {
  FormatWriter writer;
  writer.begin(unit, statement, format);
  (detail::putItem(writer, items), ...);
  writer.end();
}

// Reads from the default input unit (the keyboard).
template <class... Vars>
void read(Integer statement, Vars&... vars) {
  detail::beginRead(statement);
  (detail::getItem(vars), ...);
  detail::endRead();
}

}  // namespace niwelak
