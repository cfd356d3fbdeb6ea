#pragma once
// The road spectrum a file of heights says its road was drawn from, read
// from the facts it records of itself (the tool's CSV comment lines, the
// records of an OpenCRG comment block, the provenance of an npy header):
// generate writes the class (we, gwm0_m3_per_rad), the band (band_wl_m,
// band_wu_m) and the tyre filter (tyre_sla_m) among them.
#include <optional>
#include <string>

#include "library/formats/provenance.h"
#include "niwelak/road_class.h"

namespace niwelak::internal {

// Nothing unless every one of those facts is there and is a spectrum a
// road can have (WE >= 0, GWM0 > 0, 0 < WL < WU, SLA >= 0), and, when the
// facts give the step (step_m), unless it is the profile's own to 1e-6
// (a results file prints H to 9 digits): facts of another grid do not
// describe these heights.
std::optional<DrawnSpectrum> recordedSpectrum(const generate::Provenance& facts, double step);

// A file of a road composed of sections (generate's road_description
// among its facts) records no one spectrum, and this gives nothing for
// it whatever else its facts say.
//
// Whether a DrawnSpectrum is one a road can have, as above.
bool plausibleSpectrum(const DrawnSpectrum& s);

// For the facts of a road composed of sections, what a reader should be
// told: that an estimate over the whole road mixes its sections' spectra
// (their number and levels, its events); nothing for any other road.
std::optional<std::string> composedRoadNote(const generate::Provenance& facts);

}  // namespace niwelak::internal
