/*
 * Turns the spectrum into road heights and derives the reported figures from them. The synthesis
 * leaves two traces, which are copied into layer 1 of ZXY; the listing and the slopes read that
 * layer, while the profile and its spline come from TRACE1 directly. REALXY1 sets H, so the spline
 * and the slopes must come later. ZXY is packed with stride NX, so the steps must agree on NX and
 * NY.
 */
#include "program/postproc/realization_grid.h"

#include <span>

#include "program/postproc/slope_layers.h"
#include "program/postproc/spline.h"
#include "program/postproc/statistics.h"
#include "program/synthesis/realxy1.h"
#include "program/textio/checked_math.h"
#include "program/textio/statements.h"

namespace niwelak {

void generateRealization(Real* TRACE1, Real* TRACE2, Complex* CWORK, Integer NX, Integer NY, Real& H,
                         const Real* GWM, Integer ND, Real DOMEGA, Real DEY, Real WKO, Real OMEGA0, Real* ZXY,
                         Integer& IY, Real& YDIST) {
  // With NY = 2 the loop runs once and leaves IY, a reference to the caller's variable, at 2.
  for (IY = 1; IY <= NY - 1; ++IY) {
    YDIST = static_cast<Real>(static_cast<Extended>(IY) * DEY);
    write(DEFAULT_UNIT, 596, R"fmt((//' Generowanie realizacji  IY=',I5,'   (przed wywolaniem REALXY1)'))fmt", IY);
    {
      const UnitCall call{"REALXY1 "};
      REALXY1(TRACE1, TRACE2, CWORK, NX, H, GWM, ND, DOMEGA, YDIST, WKO, OMEGA0);
    }
    write(DEFAULT_UNIT, 600, R"fmt((/'                         IY=',I5,'   (po wywolaniu REALXY1)'/))fmt", IY);
    // ZXY(I, J, 1): node I of trace J; the first trace comes from the first call.
    for (Integer I = 1; I <= NX; ++I) {
      if (IY == 1) ZXY[I - 1] = TRACE1[I - 1];
      // Call IY supplies trace IY+1: with NX = 1024 and IY = 1, node 1 goes to index 1024.
      ZXY[(I - 1) + NX * IY] = TRACE2[I - 1];
    }
  }
}

void offerRealizationListing(const Real* ZXY, Integer NX, Integer NY, Integer& ANSWER) {
  write(DEFAULT_UNIT, 612,
        R"fmt((/' Czy wyswietlic na monitorze wartosci realizacji ?'/' (1-Tak , 0-Nie)   - Wybierz !'/))fmt");
  read(614, ANSWER);
  if (ANSWER != 1) return;
  write(DEFAULT_UNIT, 616,
        R"fmt((//' Realizacja nierownosci drogi generowana na podstawie'/' gestosci widmowej mocy,  [m].'/1X,70(1H-)/))fmt");
  for (Integer J = 1; J <= NY; ++J) {
    const std::span<const Real> heights(ZXY + static_cast<std::size_t>(NX) * (J - 1), static_cast<std::size_t>(NX));
    // Format reversion repeats only (1X,6E12.5), so the IY heading appears once per trace; 1024
    // heights take 171 lines.
    write(DEFAULT_UNIT, 618, R"fmt((/' IY =',I5/' ----------'/(1X,6E12.5)))fmt", J, heights);
  }
  // An empty format writes one blank line.
  write(DEFAULT_UNIT, 619, "()");
}

void buildProfile(const Real* TRACE1, Integer NX, Real H, Real* X, Integer& NSPL, Real* STATX, Real* WPRDX,
                  Real* M, Real* E, Real* G, Real* R) {
  NSPL = NX;
  for (Integer I = 1; I <= NSPL; ++I) X[I - 1] = TRACE1[I - 1];
  // Closes the period for the spline, so X needs room for NX+1 elements.
  X[NSPL] = X[0];
  {
    const UnitCall call{"MOST1   "};
    // Only NSPL nodes are passed, so the closing copy does not count twice.
    MOST1(X, NSPL, STATX);
  }
  {
    const UnitCall call{"SPLINT  "};
    SPLINT(NSPL, NSPL + 1, H, X, WPRDX, M, E, G, R);
  }
}

void reportGridStatistics(Real* ZXY, Integer NX, Integer NY, Real H, Real DEY, Real* STAT, Integer IST) {
  // MOST2 reads the slope layers below, so they must be filled first.
  fillSlopeLayers(ZXY, NX, NY, H, DEY);
  for (Integer L = 1; L <= 3; ++L) {
    const UnitCall call{"MOST2   "};
    // Column L starts at 5*(L-1), so layer 3 uses elements 10 to 14.
    MOST2(ZXY, NX, NY, 3, L, STAT + 5 * (L - 1));
  }
  write(DEFAULT_UNIT, 690,
        R"fmt((/' Parametry statystyczne 2 realizacji (obliczane dla wezl','ow siatki dwoch sladow) :'/1X,70(1H-)//23X,'   Wart.sr.',' Wart.skut.','  Sr.od.kw.','  Wart.min.','  Wart.max.'/' Wys. nierownosci  [m] ',5E11.4/' 1-sza poch.wzgl.x [-] ',5E11.4/' 1-sza poch.wzgl.y [-] ',5E11.4/))fmt",
        std::span<const Real>(STAT, 15));
  if (IST == 0) {
    write(DEFAULT_UNIT, 694,
          R"fmt((' Wartosc  H obliczona w podprogramie REALXY1 wynosi'/'  H=',E15.7,' [m]'/' (powinna byc rowna wartosci DEX)'))fmt",
          H);
  }
}

}  // namespace niwelak
