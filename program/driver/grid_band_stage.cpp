// The grid and band of the statistical path: defaults, the band question and
// entry, the derived parameters, their display and the loop for changing the
// steps and the band.
#include "program/driver/derived_parameters.h"
#include "program/driver/refusal.h"
#include "program/driver/stages.h"
#include "program/driver/store.h"
#include "program/textio/statements.h"

namespace niwelak {
namespace {

constexpr auto BAND_QUESTION =
    R"fmt((' Czy chcesz zmienic granice filtru pasmowego ?'//' ( w chwili obecnej filtr pasmowy ma granice czestotliwosci'/'  odpowiadajace dlugosciom fal :'/'     dla dolnej granicy dlugosci fali  WL =    .1  [m]'/'     dla gornej granicy dlugosci fali  WU = 100.   [m]'/' Poza granicami filtru GWM=0. )'//' Prosze wybrac opcje !'/' ( 1 - Tak , 0 - Nie )'))fmt";
constexpr auto BAND_PROMPT =
    R"fmt((' Wprowadz wartosci dlugosci fali odpowiadajace granicom',' filtru pasmowego :'//'    dla dolnej granicy dlugosci fali   WL =  ?   ',' ( wart. stand. =    .1  [m] )'/'    dla gornej granicy dlugosci fali   WU =  ?   ',' ( wart. stand. = 100.   [m] )'/))fmt";
constexpr auto BAND_CONFIRMATION =
    R"fmt((' Wartosci dlugosci fali odpowiadajace granicom',' filtru pasmowego :'//'    dla dolnej granicy dlugosci fali  WL =',F15.5,' [m]'/'      (wart. stand.  = .1   [m])'/'    dla gornej granicy dlugosci fali  WU =',F15.5,' [m]'/'      (wart. stand.  = 100. [m])'//' Czy sa takie jakie chciales  ?'/' ( 1 - Tak , 0 - Nie ) - Wybierz opcje !'/))fmt";
constexpr auto PARAMETER_DISPLAY =
    R"fmt((//' Parametry programu NIWELAK'/1X,70(1H-)/' Liczba punktow w sladzie.......................... NX  =',I5/' Liczba sladow..................................... NY  =',I5/' Krok dyskretyzacji realizacji w kierunku x ....... DEX =',F13.5,' [m]'/' Odstep pomiedzy sladami (krok w kierunku y) ...... DEY =',F13.5,' [m]'/' Dlugosc podstawowego prostokata realizacji (kierunek x)'/'    ALX =',F13.5,' [m]'/' Szerokosc podstawowego prostokata realizacji (kierunek y)'/'    ALY =',F13.5,' [m]'/' Liczba punktow gestosci widmowej................... ND =',I5/' Krok zmian czestosci kolowej drogi............. DOMEGA =',F13.5,' [rad/m]'/' Dolna granica dlugosci fali (ponizej niej GWM=0.)'/'    WL  =',F13.5,' [m]'/' Gorna granica dlugosci fali (powyzej niej GWM=0.)'/'    WU  =',F13.5,' [m]'/' Najdluzsza fala w widmie.......................... DF2 =',F13.5,' [m]'/'   ( DF2 <= WU )'/' OMODD =',F13.5,' [rad/m]','  ......     OMODG =',F13.5,' [rad/m]'))fmt";
constexpr auto CHANGE_OFFER =
    R"fmt((/' Mozesz zmienic dane : DEX i DEY',' (a wiec ALX, ALY i DOMEGA)'/' -------------------   WL  i WU  (a wiec DF2, OMODD i OMODG)'/' Czy dokonasz zmiany ?'/' (1-Tak , 0-Nie)   - Wybierz !'/))fmt";
constexpr auto STEPS_PROMPT = R"fmt((/' Wprowadz:     DEX =   [m]'/'               DEY =   [m]'//))fmt";

void setGridDefaults() {
  store.ND = 513;
  store.NX = 1024;
  store.NY = 2;
  store.DEX = 0.1f;
  store.DEY = 0.7f;
}

// The band limits, entered until the user confirms them.
void enterBand() {
  do {
    for (;;) {
      write(DEFAULT_UNIT, 355, BAND_PROMPT);
      read(357, store.WL, store.WU);
      // WL >= WU stays allowed: it only empties the band.
      if (isPositiveFinite(store.WL) && isPositiveFinite(store.WU)) break;
      reportRefusedValue(358);
    }
    write(DEFAULT_UNIT, 362, BAND_CONFIRMATION, store.WL, store.WU);
    read(367, store.ANSWER);
  } while (store.ANSWER == 0);
}

// The band question; it leaves the band at its defaults unless the
// user enters one.
void askBand() {
  for (;;) {
    store.WU = 100.0f;
    store.WL = 0.1f;
    write(DEFAULT_UNIT, 344, BAND_QUESTION);
    read(346, store.ANSWER);
    if (store.ANSWER == 1) {
      enterBand();
      return;
    }
    if (store.ANSWER == 0) return;
  }
}

void applyDerivedParameters() {
  const DerivedParameters p = deriveParameters(
      {.ND = store.ND, .NY = store.NY, .DEX = store.DEX, .DEY = store.DEY, .WL = store.WL, .WU = store.WU},
      store.PI, store.PI2);
  store.DOMEGA = p.DOMEGA;
  store.NX = p.NX;
  store.ALX = p.ALX;
  store.ALY = p.ALY;
  store.OMEGA0 = p.OMEGA0;
  store.DF2 = p.DF2;
  store.OMODD = p.OMODD;
  store.OMODG = p.OMODG;
}

void enterSteps() {
  for (;;) {
    write(DEFAULT_UNIT, 414, STEPS_PROMPT);
    read(416, store.DEX, store.DEY);
    if (isPositiveFinite(store.DEX) && isPositiveFinite(store.DEY)) return;
    reportRefusedValue(417);
  }
}

}  // namespace

void askGridAndBand() {
  // Every statistical pass starts from the defaults, not from the values of
  // the pass before.
  setGridDefaults();
  askBand();
  for (;;) {
    applyDerivedParameters();
    write(DEFAULT_UNIT, 395, PARAMETER_DISPLAY, store.NX, store.NY, store.DEX, store.DEY, store.ALX, store.ALY,
          store.ND, store.DOMEGA, store.WL, store.WU, store.DF2, store.OMODD, store.OMODG);
    write(DEFAULT_UNIT, 409, CHANGE_OFFER);
    read(411, store.ANSWER);
    if (store.ANSWER == 0) return;
    // New steps change the frequency grid, so the band is always entered
    // again before the parameters are shown once more.
    enterSteps();
    enterBand();
  }
}

}  // namespace niwelak
