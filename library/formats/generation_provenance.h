#pragma once
// The provenance of what `generate` writes (provenance.h): how it was run,
// and every choice that makes the road what it is, so that the file alone
// tells how to make it again.
#include <cstdint>
#include <string>

#include "library/generate/generation_plan.h"
#include "library/formats/provenance.h"

namespace niwelak::generate {

// Facts in this order, all of them for every run (values in brackets are
// their units; "none" where a fact does not apply):
//   tool_version, command, subcommand   (invocationFacts)
//   seed, seed_source (given or drawn)
//   road_class (how it was named), road_class_code, road_class_label (the
//   program's, in Polish), road_class_gloss (in English), we,
//   gwm0_m3_per_rad, gd_n0_m3, iso8608_class
//   step_m, points (per track, of the road after any lead-in), length_m,
//   synthesized_points (the periodic road the tracks come from)
//   band_wl_m, band_wu_m, tyre_filter, tyre_sla_m
//   coherence_model, coherence_wko
//   height_model, kurtosis, variance_hold_m (a Laplace road only)
//   tracks, track_spacing_m, track_positions_m (v of track 1, 2 ..., from
//   the right), realizations, realization_numbers
//   lead_in_m, lead_in_blend_m, lead_in_shape, periodic
//
// A road composed from a description (plan.description) records instead
//   tool_version, command, subcommand, seed, seed_source, road_model,
//   step_m, points, length_m, sections, section_lengths_m,
//   transition_lengths_m (with two sections or more), section_gd_n0_m3
//   (each section's level as made, a drawn one drawn), events, the track
//   and lead-in facts above, periodic (no), and road_description, the
//   whole description as one line of JSON (roadDescriptionJson)
// and none of one spectrum's (we, gwm0_m3_per_rad, band_wl_m ...).
Provenance generationProvenance(const GenerationPlan& plan);

inline constexpr const char* COMPOSED_MODEL =
    "sections of their own spectra joined by transitions z = cos(theta) zA + sin(theta) zB, theta = pi/2 "
    "(10s^3 - 15s^4 + 6s^5), events added on top: as road_description lays it out";

// The heading the program uses for a coherence between tracks dy apart.
inline constexpr const char* LAPLACE_MODEL =
    "Laplace moving average: the kernel over Gaussian white noise times sqrt(V), V gamma of mean 1 held over "
    "stretches of variance_hold_m from a drawn point, its shape set for the kurtosis";
inline constexpr const char* COHERENCE_MODEL = "amplitude coherence exp(-WKO dy OMEGA / OMEGA0), OMEGA0 = 1 rad/m (magnitude-squared: its square)";

}  // namespace niwelak::generate
