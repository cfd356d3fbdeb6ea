#pragma once
// The PSD estimate as the table `niwelak-tool psd` writes: one row per
// band of lines (or per line of Welch's estimate), in both conventions,
// with its interval, beside the class PSD and the ISO 8608 class limits at
// the same frequency.  The text is plain CSV, a header of names with
// their units and rows of numbers, so that numpy (loadtxt with
// skiprows=1, genfromtxt with names=True), pandas (read_csv) and MATLAB
// (readmatrix) read it as it is.
#include <functional>
#include <string>
#include <vector>

#include "library/analysis/psd_estimate.h"

namespace niwelak::tool {

struct PsdRow {
  double omega = 0.0;                      // centre [rad/m]
  double omegaFrom = 0.0, omegaTo = 0.0;   // the lines it averages, half a line beyond either end [rad/m]
  double G = 0.0, Glow = 0.0, Ghigh = 0.0; // [m^3/rad]
  double variance = 0.0;                   // what its lines hold of the profile's variance [m^2]
  double lines = 0.0;                      // periodogram lines averaged
  double dof = 0.0;                        // degrees of freedom of the chi-square interval; infinite when exact
};

struct PsdTable {
  std::vector<PsdRow> rows;
  double confidence = 0.95;
};

// The rows of the shared estimate.  Without sampling error (the fixed
// amplitudes of the program's blocks) the interval is the estimate itself.
PsdTable bandRows(const PsdEstimate& estimate, bool sampled);

// The table as CSV.  `classDensity` gives the block's road PSD G(OMEGA)
// [m^3/rad] (through its tyre filter, zero outside its band); without it
// the class columns are NaN.
std::string psdCsv(const PsdTable& table, const std::function<double(double)>& classDensity);

// The header row, without its line end.
std::string psdCsvHeader();

}  // namespace niwelak::tool
