#include "program/driver/derived_parameters.h"

namespace niwelak {

Real realizationExtent(Integer points, Real step) {
  return static_cast<Real>(static_cast<Extended>(points - 1) * static_cast<Extended>(step));
}

DerivedParameters deriveParameters(const GridAndBand& grid, Real PI, Real PI2) {
  DerivedParameters p;
  p.DOMEGA = static_cast<Real>(static_cast<Extended>(PI) /
                               (static_cast<Extended>(grid.ND - 1) * static_cast<Extended>(grid.DEX)));
  p.NX = 2 * (grid.ND - 1);
  p.ALX = realizationExtent(p.NX, grid.DEX);
  p.ALY = realizationExtent(grid.NY, grid.DEY);
  p.OMEGA0 = 1.0f;
  // The clip compares the stored DF2, so a quotient that rounds to WU is
  // already WU and stays so.
  p.DF2 = static_cast<Real>(static_cast<Extended>(PI2) / static_cast<Extended>(p.DOMEGA));
  if (p.DF2 > grid.WU) p.DF2 = grid.WU;
  p.OMODD = static_cast<Real>(static_cast<Extended>(PI2) / static_cast<Extended>(grid.WU));
  p.OMODG = static_cast<Real>(static_cast<Extended>(PI2) / static_cast<Extended>(grid.WL));
  return p;
}

}  // namespace niwelak
