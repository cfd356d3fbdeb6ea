/*
 * Pairs the statements of the results block with Fortran format texts. Each edit descriptor takes
 * one value from the statement's argument list, so the order, count and type of the descriptors
 * must change together with the arguments in the writer. Quoted parts and 1H items are literal
 * output, and a slash starts a new line. Four of the names only point to texts shared with the
 * console, so an edit there changes both outputs.
 */
#pragma once
// The format texts of the statements that write one block of the results
// file, in the order of the block.  The program writes the block with them,
// and the companion tool reads blocks (and writes generated ones) by the same
// texts, so the layout is defined in one place.
#include <string_view>

#include "program/driver/shared_texts.h"

namespace niwelak::results_block_texts {

// X1, the interval count and H in 51 columns (1+20+2+6+2+20); the count tells how many spline
// lines follow.
inline constexpr std::string_view FIRST_LINE = R"fmt((1X,F20.11,2X,I6,2X,F20.11))fmt";
// A negative value fills all 19 columns (-0.123456789012E+01), so neighbours can touch: split the
// line by column width, not by blanks.
inline constexpr std::string_view SPLINE_LINE = R"fmt((1X,4E19.12))fmt";
inline constexpr std::string_view SPLINE_CAPTION =
    R"fmt((/' "Powyzej: TABLICA WSPOLCZYNNIKOW SPLINU INTERPOLACYJNEGO WPRDX"'//' "        AK        "','"       BK        "','"       CK        "','"       DK        "'))fmt";
inline constexpr std::string_view X1_AND_SLA =
    R"fmt((/' "X1 = "',E15.7,' "(M)"'/' " POLOWA DLUGOSCI SLADU  SLA =  "',E15.7,' "(M) "'))fmt";
// H is rounded to seven decimals here; the first line of the block carries eleven.
inline constexpr std::string_view STEP = R"fmt((' " KROK PRZYROSTU ODCIETEJ H= "',F15.7,' " (M)"'))fmt";
inline constexpr std::string_view STATISTICS_HEADING = R"fmt((//' "PARAMETRY REALX"'/50(1H.)/))fmt";
inline constexpr std::string_view STATISTICS =
    R"fmt((5X,'"WARTOSC SREDNIA"',11X,E15.7/4X,'"ODCHYLENIE STANDARDOWE"',4X,E15.7/4X,'"WARTOSC MINIMALNA"',8X,E15.7/4X,'"WARTOSC MAKSYMALNA"',9X,E15.7))fmt";
inline constexpr std::string_view PROFILE_HEADING =
    R"fmt((/'" REALIZACJA NIEROWNOSCI DROGI :"'/'" ............................................."'/'"  ( odcieta XOD [M], obok wysokosc nierownosci X(I) [M] )"'/))fmt";
// E15.7 leaves a blank before even a negative value, since -0.1234567E-02 takes 14 columns.
inline constexpr std::string_view PROFILE_LINE = R"fmt((1X,2E15.7))fmt";
inline constexpr std::string_view SUMMARY_HEADING = R"fmt((' Wyniki programu NIWELAK'/1X,70(1H*)))fmt";
inline constexpr std::string_view IST_LINE = IST_ECHO;
inline constexpr std::string_view IFILTR_LINE = IFILTR_ECHO;
inline constexpr std::string_view SLA_LINE = SLA_ECHO;
inline constexpr std::string_view GRID =
    R"fmt((/' Parametry programu NIWELAK'/1X,70(1H-)/' Liczba punktow w sladzie ......................... NX  =',I5/' Liczba sladow .................................... NY  =',I5/' Krok dyskretyzacji realizacji w kierunku x   ..... DEX =',F13.5,' [m]'/' Odstep pomiedzy sladami (krok w kierunku y)  ..... DEY =',F13.5,' [m]'/' Dlugosc podstawowego prostokata realizacji (kierunek x)'/'    ALX =',F13.5,' [m]'/' Szerokosc podstawowego prostokata realizacji (kierunek y)'/'    ALY =',F13.5,' [m]'/))fmt";
// Takes eleven values, from NRKOD to OMODG. GWM0 gets ten decimals because a value such as
// 0.0000006 would keep a single digit with seven.
inline constexpr std::string_view STATISTICAL_DESCRIPTION =
    R"fmt((' Realizacja wygenerowana na podstawie opisu',' statystycznego.'/70(1H-)//' ********  Nr kodu typu drogi  =',I5,'  (patrz tez opis',' na koncu zbioru, po wynikach'//' Parametry opisu statystycznego nierownosci drogi,'/' wspolczynniki zaleznosci  (1) i (2)',' (patrz opis programu)'/' WE   =',F15.7,' [ ]'/' GWM0 =',F15.10,' [m**3/rad]'/' WKO  =',F15.7,' [ ]'//' Liczba punktow gestosci widmowej  ND =',I5/' Krok zmian czestosci kolowej drogi   DOMEGA =',F15.7,' [rad/m]'/' Dolna granica dlugosci fali (ponizej niej GWM=0.)'/'    WL =',F15.7,' [m]'/' Gorna granica dlugosci fali (powyzej niej GWM=0.)'/'    WU =',F15.7,' [m]'/' Najdluzsza fala w widmie  DF2 =',F15.7,' [m]'/'   ( DF2 <= WU )'/' OMODD =',F15.7,' [rad/m]'/' OMODG =',F15.7,' [rad/m]'/))fmt";
inline constexpr std::string_view ROAD_CODES = ISO_CATALOGUE;

}  // namespace niwelak::results_block_texts
