/*
 * Writes the console line that asks the user to type a refused value again.
 */
#include "program/driver/refusal.h"

#include "program/textio/statements.h"

namespace niwelak {

void reportRefusedValue(Integer statement) {
  write(DEFAULT_UNIT, statement, R"fmt((/' Blad !  - niedopuszczalna wartosc - wprowadz ponownie !'))fmt");
}

}  // namespace niwelak
