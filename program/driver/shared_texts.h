#pragma once
// Texts that appear both on the console and in the results file.

namespace niwelak {

constexpr auto IST_ECHO = R"fmt((' IST    =',I5))fmt";
constexpr auto IFILTR_ECHO = R"fmt((' IFILTR =',I5))fmt";
constexpr auto SLA_ECHO =
    R"fmt((' Polowa dlugosci sladu pneumatyka w warunkach ',' statycznych'/'   SLA =',F15.7,' [m]'))fmt";
// The ISO road-code table: shown to choose a class, and at the end of every
// block of the results file, whatever catalogue the pass used.
constexpr auto ISO_CATALOGUE =
    R"fmt((///' Nr      Typ drogi       Stan drogi   ~Odchylenie     Wsp. WE','   Wsp. GWM0'/' kodu                                 standard. [m]    [ ]    ','  [m**3/rad]'/' 31 .... B ............bardzo dobra..... .0  ? ....... 2.00...','.. 0.0000010'/' 32 .... C .................. dobra..... .0  ? ....... 2.00...','.. 0.0000040'/' 33 .... D ................ srednia..... .0  ? ....... 2.00...','.. 0.0000160'/' 34 .... E .................... zla..... .0  ? ....... 2.00...','.. 0.0000640'/' 35 .... F ..............bardzo zla..... .0  ? ....... 2.00...','.. 0.0002560'/' 36 .... G ........(brak kwalifikacji).. .0  ? ....... 2.00...','.. 0.0010240'/))fmt";

}  // namespace niwelak
