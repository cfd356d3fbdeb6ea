#pragma once
// The table of the first road-class catalogue as the program shows it, in
// three texts shown one after the other (the last ends with the prompt for
// the code).  The companion tool's list of classes takes its labels from
// the same rows.

namespace niwelak {

inline constexpr auto FIRST_CATALOGUE_CODES_1_TO_7 =
    R"fmt((///' Nr      Typ drogi       Stan drogi   ~Odchylenie     Wsp. WE','   Wsp. GWM0'/' kodu                                 standard. [m]    [ ]    ','  [m**3/rad]'/'  1   Cementobeton.....bardzo dobry..... .0035 ....... 2.29...','.. 0.0000006'/'  2       ...                 dobry      .0073         1.97   ','   0.0000045'/'  3       ...                sredni      .0100         1.97   ','   0.0000087'/'  4       ...                   zly      .0220         1.72   ','   0.0000563'/'  5   Asfaltobeton.....bardzo dobry..... .0049 ....... 2.20...','.. 0.0000013'/'  6       ...                 dobry      .0100         2.18   ','   0.0000060'/'  7       ...                sredni      .0200         2.18   ','   0.0000223'))fmt";
inline constexpr auto FIRST_CATALOGUE_CODES_8_TO_17 =
    R"fmt(('  8   Tluczen................ dobry..... .0130 ....... ','2.26..... 0.0000089'/'  9       ...                sredni      .0200         2.26   ','   0.0000208'/' 10       ...                   zly      .0270         2.15   ','   0.0000429'/' 11       ...            bardzo zly      .0510         2.15   ','   0.0001580'/' 12   Bruk    ................dobry..... .0110 ....... 1.75...','.. 0.0000137'/' 13       ...                sredni      .0140         1.75   ','   0.0000228'/' 14       ...                   zly      .0180         1.81   ','   0.0000364'/' 15       ...            bardzo zly      .0550         1.81   ','   0.0003230'/' 16   Droga nieutwardzona.....dobry..... .0250 ....... 2.25...','.. 0.0000318'/' 17       ...                sredni      .0550         2.25   ','   0.0001550'))fmt";
inline constexpr auto FIRST_CATALOGUE_CODES_18_19_AND_PROMPT =
    R"fmt((' 18       ...                   zly      .0990         ','2.14      0.0006020'/' 19       ...            bardzo zly      .5130         2.14   ','   0.0163000'//' ******** Wybierz Nr kodu typu drogi :   '))fmt";

}  // namespace niwelak
