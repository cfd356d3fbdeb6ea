#include "driver/results_block.h"

#include "driver/results_file.h"
#include "driver/shared_texts.h"
#include "driver/store.h"
#include "textio/statements.h"

namespace niwelak {
namespace {

void writeDataSection() {
  write(RESULTS_UNIT, 620, R"fmt((1X,F20.11,2X,I6,2X,F20.11))fmt", store.X1, store.NSPL, store.H);
  // One statement, and so one line, per interval: AK, BK, CK, DK.
  for (Integer K = 1; K <= store.NSPL; ++K) {
    const Real* column = &store.WPRDX[static_cast<std::size_t>(4 * (K - 1))];
    write(RESULTS_UNIT, 622, R"fmt((1X,4E19.12))fmt", column[0], column[1], column[2], column[3]);
  }
  write(RESULTS_UNIT, 624,
        R"fmt((/' "Powyzej: TABLICA WSPOLCZYNNIKOW SPLINU INTERPOLACYJNEGO WPRDX"'//' "        AK        "','"       BK        "','"       CK        "','"       DK        "'))fmt");
  write(RESULTS_UNIT, 626,
        R"fmt((/' "X1 = "',E15.7,' "(M)"'/' " POLOWA DLUGOSCI SLADU  SLA =  "',E15.7,' "(M) "'))fmt", store.X1,
        store.SLA);
  write(RESULTS_UNIT, 628, R"fmt((' " KROK PRZYROSTU ODCIETEJ H= "',F15.7,' " (M)"'))fmt", store.H);
  write(RESULTS_UNIT, 630, R"fmt((//' "PARAMETRY REALX"'/50(1H.)/))fmt");
  write(RESULTS_UNIT, 632,
        R"fmt((5X,'"WARTOSC SREDNIA"',11X,E15.7/4X,'"ODCHYLENIE STANDARDOWE"',4X,E15.7/4X,'"WARTOSC MINIMALNA"',8X,E15.7/4X,'"WARTOSC MAKSYMALNA"',9X,E15.7))fmt",
        store.STATX[0], store.STATX[2], store.STATX[3], store.STATX[4]);
  write(RESULTS_UNIT, 634,
        R"fmt((/'" REALIZACJA NIEROWNOSCI DROGI :"'/'" ............................................."'/'"  ( odcieta XOD [M], obok wysokosc nierownosci X(I) [M] )"'/))fmt");
  for (Integer I = 1; I <= store.NSPL; ++I) {
    const Real XOD = static_cast<Real>(store.X1 + static_cast<Extended>(I - 1) * store.H);
    write(RESULTS_UNIT, 636, R"fmt((1X,2E15.7))fmt", XOD, store.X[static_cast<std::size_t>(I - 1)]);
  }
}

void writeParameterSummary() {
  write(RESULTS_UNIT, 640, R"fmt((' Wyniki programu NIWELAK'/1X,70(1H*)))fmt");
  write(RESULTS_UNIT, 642, IST_ECHO, store.IST);
  if (store.IST == 0) write(RESULTS_UNIT, 644, IFILTR_ECHO, store.IFILTR);
  write(RESULTS_UNIT, 646, SLA_ECHO, store.SLA);
  write(RESULTS_UNIT, 648,
        R"fmt((/' Parametry programu NIWELAK'/1X,70(1H-)/' Liczba punktow w sladzie ......................... NX  =',I5/' Liczba sladow .................................... NY  =',I5/' Krok dyskretyzacji realizacji w kierunku x   ..... DEX =',F13.5,' [m]'/' Odstep pomiedzy sladami (krok w kierunku y)  ..... DEY =',F13.5,' [m]'/' Dlugosc podstawowego prostokata realizacji (kierunek x)'/'    ALX =',F13.5,' [m]'/' Szerokosc podstawowego prostokata realizacji (kierunek y)'/'    ALY =',F13.5,' [m]'/))fmt",
        store.NX, store.NY, store.DEX, store.DEY, store.ALX, store.ALY);
  if (store.IST == 0) {
    write(RESULTS_UNIT, 650,
          R"fmt((' Realizacja wygenerowana na podstawie opisu',' statystycznego.'/70(1H-)//' ********  Nr kodu typu drogi  =',I5,'  (patrz tez opis',' na koncu zbioru, po wynikach'//' Parametry opisu statystycznego nierownosci drogi,'/' wspolczynniki zaleznosci  (1) i (2)',' (patrz opis programu)'/' WE   =',F15.7,' [ ]'/' GWM0 =',F15.10,' [m**3/rad]'/' WKO  =',F15.7,' [ ]'//' Liczba punktow gestosci widmowej  ND =',I5/' Krok zmian czestosci kolowej drogi   DOMEGA =',F15.7,' [rad/m]'/' Dolna granica dlugosci fali (ponizej niej GWM=0.)'/'    WL =',F15.7,' [m]'/' Gorna granica dlugosci fali (powyzej niej GWM=0.)'/'    WU =',F15.7,' [m]'/' Najdluzsza fala w widmie  DF2 =',F15.7,' [m]'/'   ( DF2 <= WU )'/' OMODD =',F15.7,' [rad/m]'/' OMODG =',F15.7,' [rad/m]'/))fmt",
          store.NRKOD, store.WE, store.GWM0, store.WKO, store.ND, store.DOMEGA, store.WL, store.WU, store.DF2,
          store.OMODD, store.OMODG);
  }
  write(RESULTS_UNIT, 652, ISO_CATALOGUE);
}

}  // namespace

void writeResultsBlock() {
  writeDataSection();
  writeParameterSummary();
}

}  // namespace niwelak
