#pragma once
// The module's functions, bound in groups; each group's file says what its
// functions take and return.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "niwelak/kurtosis.h"
#include "niwelak/profile_repair.h"
#include "niwelak/provenance.h"

namespace niwelak::python {

namespace py = pybind11;

void bindGenerate(py::module_& m);
void bindFiles(py::module_& m);
void bindAnalyses(py::module_& m);
void bindFit(py::module_& m);
void bindRepair(py::module_& m);

// Arguments as a user types them, refused in words that name them: a whole
// number in [low, high] (TypeError for anything but an integer, bool
// included; ValueError out of range), a number (TypeError for anything
// that is not one).
std::uint64_t wholeArgument(py::handle value, const char* name, std::uint64_t low, std::uint64_t high);
double numberArgument(py::handle value, const char* name);
std::optional<double> optionalNumber(py::handle value, const char* name);
// Two wavelengths (WL, WU) [m].
void bandArgument(py::handle value, const char* name, double& low, double& high);
// A path as open() takes it (str, bytes or os.PathLike), in the file
// system's bytes; ValueError for one that holds a NUL byte, which would end
// it early, TypeError for anything else.
std::string pathArgument(py::handle value);

// How the program that writes a file was run, for its provenance: the
// words given, or the interpreter's own command line (sys.orig_argv).
niwelak::Invocation invocationOf(py::handle command);

// How a reader resamples and bridges: the keywords resample ('linear',
// 'spline' or None), max_gap and step (a number or None).
niwelak::RepairOptions repairOptionsOf(py::handle resample, py::handle maxGap, py::handle step);

// A kurtosis estimate as the module gives it: excess, standard_error,
// low, high, confidence.
py::dict kurtosisOf(const niwelak::KurtosisEstimate& k);

// Issues a niwelak.NoteWarning.
void note(const std::string& text);

}  // namespace niwelak::python
