// The opening stages of a pass: input mode and filter switch, the tyre half
// length, and the measured-input path, which ends the program.
#include "program/driver/derived_parameters.h"
#include "program/driver/refusal.h"
#include "program/driver/shared_texts.h"
#include "program/driver/stages.h"
#include "program/driver/store.h"
#include "program/textio/run_error_report.h"
#include "program/textio/statements.h"

namespace niwelak {
namespace {

constexpr auto TITLE_AND_IST_QUESTION =
    R"fmt((////2(1X,70(1H*)/),'    Program NIWELAK'/2(1X,70(1H*)/)//' Wprowadz wartosci zmiennej sterujacej  IST (0 lub 1) .'//' IST=0  gdy realizacja jest generowana na podstawie'/'        opisu statystycznego.'/' IST=1  gdy realizacja jest wprowadzana bezposrednio'/'        jako wynik pomiarow nierownosci odcinka'/'        rzeczywistej drogi.'/))fmt";
constexpr auto IFILTR_QUESTION =
    R"fmt((' Wprowadz wartosci zmiennej sterujacej IFILTR (0 lub 1)'//' IFILTR=0  gdy rezygnujemy ze wstepnej filtracji'/'           (wygladzanie : model MSS pneumatyka)'/' IFILTR=1  gdy realizacja jest wstepnie filtrowana'/'           (wygladzanie : model MSS pneumatyka).'/))fmt";
constexpr auto INPUT_MODE_CONFIRMATION = R"fmt((/' Czy poprawnie wprowadziles ?'/' (1-Tak , 0-Nie)  - Wybierz !'/))fmt";

constexpr auto SLA_PROMPT =
    R"fmt((' Wprowadz wartosc polowy dlugosci sladu pneumatyka'/' zmierzonej w warunkach statycznych,   SLA [m] :'/))fmt";
constexpr auto SLA_CONFIRMATION = R"fmt((/' Czy wartosc SLA jest poprawnie wprowadzona ?'/' (1-Tak , 0-Nie) - Wybierz !'/))fmt";

constexpr auto MEASURED_STEPS_PROMPT = R"fmt((//' Wprowadz wartosci: DEX [m], DEY [m]'/))fmt";
constexpr auto MEASURED_GRID_ECHO =
    R"fmt((/' NX  =',I5/' NY  =',I5/' DEX  =',F15.7,' [m]'/' DEY =',F15.7,' [m]'/' ALX =',F15.7,' [m]'/' ALY =',F15.7,' [m]'))fmt";
constexpr auto MEASURED_STEPS_CONFIRMATION =
    R"fmt((/' Czy wartosci DEX i DEY sa poprawnie wprowadzone ?'/' (1-Tak , 0-Nie) - Wybierz !'/))fmt";
constexpr auto MEASURED_INPUT_UNAVAILABLE =
    R"fmt((////' Na razie brak takiej mazliwosci - wymaga to'/' dostosowania programu do wynukow pomiarow !'///))fmt";

}  // namespace

void askInputMode() {
  do {
    write(DEFAULT_UNIT, 243, TITLE_AND_IST_QUESTION);
    read(245, store.IST);
    if (store.IST == 0) {
      write(DEFAULT_UNIT, 250, IFILTR_QUESTION);
      read(252, store.IFILTR);
    }
    write(DEFAULT_UNIT, 254, IST_ECHO, store.IST);
    if (store.IST == 0) write(DEFAULT_UNIT, 255, IFILTR_ECHO, store.IFILTR);
    write(DEFAULT_UNIT, 257, INPUT_MODE_CONFIRMATION);
    read(260, store.ANSWER);
  } while (store.ANSWER == 0);
  // Only the statistical path offers the filter.
  if (store.IST != 0) store.IFILTR = 0;
}

void askTyreHalfLength() {
  do {
    for (;;) {
      write(DEFAULT_UNIT, 266, SLA_PROMPT);
      read(268, store.SLA);
      if (isNonNegativeFinite(store.SLA)) break;
      reportRefusedValue(269);
    }
    write(DEFAULT_UNIT, 271, SLA_ECHO, store.SLA);
    write(DEFAULT_UNIT, 273, SLA_CONFIRMATION);
    read(275, store.ANSWER);
  } while (store.ANSWER == 0);
}

void runMeasuredInput() {
  store.NX = 1024;
  store.NY = 2;
  do {
    for (;;) {
      write(DEFAULT_UNIT, 287, MEASURED_STEPS_PROMPT);
      read(290, store.DEX, store.DEY);
      if (isPositiveFinite(store.DEX) && isPositiveFinite(store.DEY)) break;
      reportRefusedValue(291);
    }
    store.ALX = realizationExtent(store.NX, store.DEX);
    store.ALY = realizationExtent(store.NY, store.DEY);
    write(DEFAULT_UNIT, 294, MEASURED_GRID_ECHO, store.NX, store.NY, store.DEX, store.DEY, store.ALX, store.ALY);
    write(DEFAULT_UNIT, 297, MEASURED_STEPS_CONFIRMATION);
    read(300, store.ANSWER);
  } while (store.ANSWER == 0);
  // Measured road data cannot be processed yet: the run ends here, before
  // anything reaches the results file.
  write(DEFAULT_UNIT, 305, MEASURED_INPUT_UNAVAILABLE);
  RunErrorReport::normalEnd();
}

}  // namespace niwelak
