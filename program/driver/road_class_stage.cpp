// The road class of the pass, from one of the two built-in catalogues, and
// the coherence coefficient between the two traces.
#include "program/driver/refusal.h"
#include "program/driver/road_class_texts.h"
#include "program/driver/shared_texts.h"
#include "program/driver/stages.h"
#include "program/driver/store.h"
#include "program/spectrum/road_classes.h"
#include "program/textio/statements.h"

namespace niwelak {
namespace {

// Must match the 19 rows of the first catalogue's table and the 19 elements of WETAB and GWMTAB.
constexpr Integer FIRST_CATALOGUE_CODES = 19;
constexpr Integer INVALID_CODE_REPETITIONS = 50;
// WKO_PROMPT quotes this value as .2, so change both together.
constexpr Real DEFAULT_WKO = 0.2f;

constexpr auto PSD_SOURCE_QUESTION =
    R"fmt((//' Wybierz sposob okreslania parametrow PSD pojedynczego sladu:'/'    1 - na podstawie tablicy danych zestawionnych przez'/'        H. Varnea, zamieszczonej w ksiazce M. Olderkan'/'        "Dynamika samochodu";'/'    2 - na podstawie tablicy sporzadzonej zgodnie z zaleceniami'/'        ISO/TC 108/253, first version, 1989, zamieszczonej'/'        takze w nowym wydaniu ksiazki M. Olderkan "Dynamika'/'        samochodu. Tom 2. Drgania", WKL, W-wa 1989r., str. 46'/'        tabl. 1.3'//' Wybierz (1 lub 2)'/))fmt";

constexpr auto ISO_CODE_PROMPT = R"fmt((/' ******** Wybierz Nr kodu typu drogi :   '))fmt";

constexpr auto INVALID_CODE = R"fmt((' Blad !  - wprowadz ponownie Nr kodu typu drogi !'/' ---- '))fmt";

constexpr auto WKO_QUESTION =
    R"fmt((/' Wspolczynnik funkcji koherencji',' (patrz zaleznosc (2) w opisie programu)'/'     WKO  =',F13.5,' [-]'/' Czy zmienisz wartosc wspolczynnika  WKO  ?'/' ( 1 - Tak , 0 - Nie )   - Wybierz opcje  !'/))fmt";
constexpr auto WKO_PROMPT =
    R"fmt((/' Wspolczynnik funkcji koherencji','  (patrz zaleznosc (2) w opisie programu)'/'  WKO  =    ?   [-]  ( wartosc standardowa = .2 )'/' Wstaw :'/))fmt";

// The refusal is deliberately loud: fifty copies, so it cannot scroll by
// unnoticed before the table comes back.
void reportInvalidCode(Integer statement) {
  for (Integer i = 0; i < INVALID_CODE_REPETITIONS; ++i) write(DEFAULT_UNIT, statement, INVALID_CODE);
}

// Shows the table and reads a code until one in range is typed, then copies that class's WE and
// GWM0 into the store.
void chooseFromFirstCatalogue() {
  for (;;) {
    write(DEFAULT_UNIT, 470, FIRST_CATALOGUE_CODES_1_TO_7);
    write(DEFAULT_UNIT, 473, FIRST_CATALOGUE_CODES_8_TO_17);
    write(DEFAULT_UNIT, 476, FIRST_CATALOGUE_CODES_18_19_AND_PROMPT);
    read(481, store.NRKOD);
    if (store.NRKOD >= 1 && store.NRKOD <= FIRST_CATALOGUE_CODES) {
      // Codes count from 1 and the arrays from 0: code 8 takes index 7.
      store.WE = store.WETAB[store.NRKOD - 1];
      store.GWM0 = store.GWMTAB[store.NRKOD - 1];
      // An accepted code resets WKO, so a coherence entered in an earlier pass is not carried
      // over.
      store.WKO = DEFAULT_WKO;
      return;
    }
    reportInvalidCode(484);
  }
}

// Works like the first catalogue, except that WE is one constant for all classes and only GWM0
// depends on the code.
void chooseFromIsoCatalogue() {
  for (;;) {
    write(DEFAULT_UNIT, 500, ISO_CATALOGUE);
    write(DEFAULT_UNIT, 503, ISO_CODE_PROMPT);
    read(509, store.NRKOD);
    if (store.NRKOD >= ISO_FIRST_CODE && store.NRKOD <= ISO_LAST_CODE) {
      store.WE = ISO_WE;
      // The index is the distance from the first code: ISO_FIRST_CODE + 2 takes index 2.
      store.GWM0 = ISO_GWM0[store.NRKOD - ISO_FIRST_CODE];
      store.WKO = DEFAULT_WKO;
      return;
    }
    reportInvalidCode(512);
  }
}

}  // namespace

void chooseRoadClass() {
  write(DEFAULT_UNIT, 430, PSD_SOURCE_QUESTION);
  read(432, store.IPSD);
  // Only 1 selects the first catalogue; 0, 2 or 7 all lead to the ISO table.
  if (store.IPSD == 1) {
    chooseFromFirstCatalogue();
  } else {
    chooseFromIsoCatalogue();
  }
}

// Must follow chooseRoadClass, which sets the default shown here. After an accepted value the
// question returns with the new WKO, and an answer other than 1 ends the stage.
void askCoherence() {
  for (;;) {
    write(DEFAULT_UNIT, 539, WKO_QUESTION, store.WKO);
    read(542, store.ANSWER);
    if (store.ANSWER != 1) return;
    for (;;) {
      write(DEFAULT_UNIT, 532, WKO_PROMPT);
      read(535, store.WKO);
      // Zero is accepted; a negative, infinite or NaN value repeats the prompt, not the question.
      if (isNonNegativeFinite(store.WKO)) break;
      reportRefusedValue(536);
    }
  }
}

}  // namespace niwelak
