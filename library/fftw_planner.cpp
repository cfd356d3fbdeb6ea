// FFTW's planner is one per process and not reentrant.  The library plans
// transforms in whatever threads its callers call it from (the generator,
// the periodogram, Welch's estimate), and the program that loaded it may
// plan its own meanwhile; so, once, as the library is loaded, FFTW is told
// to guard its planner itself, which covers every caller in the process.
#include <fftw3.h>

namespace niwelak::library {
namespace {

[[maybe_unused]] const bool plannerGuarded = [] {
  fftw_make_planner_thread_safe();
  return true;
}();

}  // namespace
}  // namespace niwelak::library
