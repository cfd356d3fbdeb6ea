#pragma once
// The two built-in catalogues of road classes: the slope exponent WE and the
// level GWM0 [m**3/rad] at the reference angular frequency of 1 rad/m.
// Shared by the interactive program and the companion tool.
#include <array>

#include "program/textio/numbers.h"

namespace niwelak {

// First catalogue, codes 1 to 19 (index code - 1).
inline constexpr std::array<Real, 19> CATALOGUE_WE = {
    2.29f, 1.97f, 1.97f, 1.72f, 2.20f, 2.18f, 2.18f, 2.26f, 2.26f, 2.15f,
    2.15f, 1.75f, 1.75f, 1.81f, 1.81f, 2.25f, 2.25f, 2.14f, 2.14f};
inline constexpr std::array<Real, 19> CATALOGUE_GWM0 = {
    6.0E-7f,  4.5E-6f,  8.7E-6f,  5.63E-5f, 1.3E-6f,  6.0E-6f,  2.23E-5f,
    8.9E-6f,  2.08E-5f, 4.29E-5f, 1.58E-4f, 1.37E-5f, 2.28E-5f, 3.64E-5f,
    3.23E-4f, 3.18E-5f, 1.55E-4f, 6.02E-4f, 1.63E-2f};

// ISO-style catalogue, codes 31 to 36 (classes B to G), WE = 2 for all;
// each level is four times the one before it.
inline constexpr int ISO_FIRST_CODE = 31;
inline constexpr int ISO_LAST_CODE = 36;
inline constexpr Real ISO_WE = 2.0f;
inline constexpr std::array<Real, 6> ISO_GWM0 = {1.0E-6f, 4.0E-6f, 1.6E-5f, 6.4E-5f, 2.56E-4f, 1.024E-3f};

}  // namespace niwelak
