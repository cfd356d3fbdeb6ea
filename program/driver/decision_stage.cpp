// The end of a pass: finish, or start again from the title.
#include "program/driver/stages.h"
#include "program/driver/store.h"
#include "program/textio/statements.h"

namespace niwelak {

bool decideToFinish() {
  write(DEFAULT_UNIT, 705,
        R"fmt((/' Podejmij decyzje :'//' 1 - Koniec obliczen; zapis wynikow w zbiorze zewnetrznym'/' 0 - Zaczynamy obliczenia od poczatku'//' Wybierz !!!'//))fmt");
  read(706, store.ANSWER);
  return store.ANSWER == 1;
}

void showRestartBanner() {
  write(DEFAULT_UNIT, 708,
        R"fmt((//1X,2(70(1H*)/),'    ROZPOCZYNAMY OBLICZENIA OD NOWA !!!'/1X,2(70(1H*)/)))fmt");
}

void showClosingBanner() {
  write(DEFAULT_UNIT, 710, R"fmt((//2(1X,70(1H*)/),'    KONIEC OBLICZEN'/2(1X,70(1H*)/)))fmt");
}

}  // namespace niwelak
