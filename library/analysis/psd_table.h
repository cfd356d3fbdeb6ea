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

#include "library/analysis/psd_estimate.h"
#include "niwelak/psd.h"

namespace niwelak::internal {

// The rows of the shared estimate, as the public estimate by bands.
// Without sampling error (the fixed amplitudes of the program's blocks)
// the interval is the estimate itself.
niwelak::PsdEstimate bandRows(const PsdEstimate& estimate, bool sampled);

// The estimate's rows as CSV.  `classDensity` gives the block's road PSD
// G(OMEGA) [m^3/rad] (through its tyre filter, zero outside its band);
// without it the class columns are NaN.
std::string estimateCsv(const niwelak::PsdEstimate& estimate, const std::function<double(double)>& classDensity);

// The header row, without its line end.
std::string psdCsvHeader();

}  // namespace niwelak::internal
