#pragma once
// The PSD estimate as the table `niwelak-tool psd` writes: one row per
// band of lines (or per line of Welch's estimate), in both conventions,
// with its interval, beside the class PSD and the ISO 8608 class limits at
// the same frequency.  The text is plain CSV, a header of names with
// their units and rows of numbers, so that numpy (loadtxt with
// skiprows=1, genfromtxt with names=True), pandas (read_csv) and MATLAB
// (readmatrix) read it as it is.
#include <cstdio>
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

// The same text to `out`, with `comments` (whole lines) after the
// header, the rows formatted in pieces on up to `threads` threads and
// written in order (output_blocks.h): the bytes do not depend on the
// number of threads, and no more than a few pieces are in hand.  The
// density is called from those threads.  Empty, or what failed.
std::string writeEstimateCsv(std::FILE* out, const niwelak::PsdEstimate& estimate,
                             const std::function<double(double)>& classDensity, const std::string& comments,
                             unsigned threads);

// The header row, without its line end.
std::string psdCsvHeader();

}  // namespace niwelak::internal
