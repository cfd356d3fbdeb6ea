// The spectral stage of a pass: the road PSD on the frequency grid, the tyre
// filter when it is switched on, and the optional display of both arrays.
#include <span>

#include "program/driver/stages.h"
#include "program/driver/store.h"
#include "program/spectrum/road_spectrum.h"
#include "program/spectrum/tyre_filter.h"
#include "program/textio/statements.h"

namespace niwelak {

// Fills OMEGA and GWM for the generation stage; the display at the end is optional and changes
// neither array.
void evaluateSpectrum() {
  write(DEFAULT_UNIT, 560, R"fmt((//' Czestosc kolowa drogi i gestosc widmowa nierownosci ',/1X,72(1H-)//))fmt");
  computeRoadSpectrum(store.OMEGA.data(), store.GWM.data(), store.ND, store.DOMEGA, store.OMODD, store.OMODG,
                      store.WE, store.GWM0);
  // The filter works on GWM in place, so it must run after the spectrum is computed and before the
  // display; the unfiltered densities are not kept.
  if (store.IFILTR == 1) applyTyreFilter(store.OMEGA.data(), store.GWM.data(), store.ND, store.SLA);

  write(DEFAULT_UNIT, 574,
        R"fmt((/' Czy chcesz wyswietlic wartosci czestosci kolowej'/' drogi i gestosci widmowej nierownosci ?'//' ( 1 - Tak , 0 - Nie ) - Wybierz opcje !'/))fmt");
  read(576, store.ANSWER);
  if (store.ANSWER != 1) return;

  if (store.IFILTR == 1) {
    write(DEFAULT_UNIT, 580,
          R"fmt((//' Czestosc kolowa drogi i gestosc widmowa nierownosci'/' - wartosci po filtracji (model pneumatyka : MSS)  :'/1X,72(1H-)/))fmt");
  } else {
    write(DEFAULT_UNIT, 582,
          R"fmt((//' Czestosc kolowa drogi i gestosc widmowa nierownosci'/' - wartosci bez fltracjii MSS .'/1X,72(1H-)/))fmt");
  }
  // The arrays have room for MAX_ND points, but only the first ND belong to this pass.
  const auto count = static_cast<std::size_t>(store.ND);
  // The group (5F15.7) repeats until the values run out: 513 points give 102 full lines and one of
  // three.
  write(DEFAULT_UNIT, 584, R"fmt((//' Czestosc kolowa drogi  [rad/m] :'//(5F15.7)))fmt",
        std::span<const Real>(store.OMEGA.data(), count));
  // E format, because densities near 1E-7 would lose nearly all their digits in F15.7.
  write(DEFAULT_UNIT, 586, R"fmt((//' Gestosc widmowa mocy nierownosci drogi  [m**3/rad] :'//(5E15.7)))fmt",
        std::span<const Real>(store.GWM.data(), count));
}

}  // namespace niwelak
