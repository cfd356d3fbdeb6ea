/*
 * Declares the options of the road generator and turns the parsed values into the library's
 * options. The arguments belong to the caller and are passed by reference: registration binds
 * their fields, the parser fills them, and only then can the conversion be called. The conversion
 * chooses the road class, splits the band, copies the plain values and applies the targets. Its
 * checks print nothing: they return the reason as text, and an empty string means success.
 */
#include "tool/commands/generate_arguments.h"

#include <CLI/CLI.hpp>

#include <string>

#include "niwelak/error.h"
#include "niwelak/road.h"
#include "niwelak/road_class.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"

namespace niwelak::tool {
namespace {

// The road class from whichever of the ways of naming it was used, by the
// library's rules, in the words of the options; or why there is none.
std::string selectRoadClass(const GenerateArguments& a, niwelak::RoadClass& out) {
  // The ways of naming a class are handed over as typed, with no test here for none or several of
  // them. That decision is the library's: its Error becomes the returned reason, and out is then
  // left unassigned.
  niwelak::RoadClassChoice choice;
  choice.code = a.code;
  choice.letter = a.letter;
  choice.we = a.we;
  choice.gwm0 = a.gwm0;
  choice.level = a.level;
  try {
    out = niwelak::chooseRoadClass(choice);  // named as the tool's options
  } catch (const niwelak::Error& e) {
    return e.what();
  }
  return {};
}

}  // namespace

// Checks the options that only make sense together and copies them into o. It stands outside the
// unnamed namespace, so it can be called without the rest of the conversion. A reason can come
// back after some fields were already set, as with --class-level, so o is not to be used then.
std::string applyTargets(const GenerateArguments& a, niwelak::GenerateOptions& o) {
  if (a.targetIri && a.targetRms) return "give either --target-iri or --target-rms, not both";
  // An empty text means that the option was not typed. Even --target-iri-of mean is refused
  // without --target-iri, although it asks for what happens anyway.
  if (!a.targetIriOf.empty() && !a.targetIri) return "--target-iri-of needs --target-iri";
  o.targetIri = a.targetIri;
  // Only "each" switches this on; "mean" and an empty text both give one factor per realization.
  o.targetIriEachTrack = a.targetIriOf == "each";
  o.targetRms = a.targetRms;
  if (!a.classLevel.empty() && !a.letter) return "--class-level needs an ISO 8608 class (--iso8608)";
  // As above, "mean" and an empty text come to the same: the level is not drawn.
  o.drawLevel = a.classLevel == "random";
  return {};
}

// Binds each option to a field of a, which therefore has to outlive the parse. Unlike a subcommand
// with a callback, this returns only the parser's node, and whoever calls it has to start the
// conversion and the run.
CLI::App* addGenerateCommand(CLI::App& app, GenerateArguments& a) {
  CLI::App* g = addCommand(
      app, "generate", "seeded random roads of any length and number of tracks, from the program's road classes",
      {{"generate --class 6 --length 1000 --seed 42 -o road.csv",
        "1 km of two tracks of asphalt concrete in good condition, as CSV"},
       {"generate --iso8608 C --length 100 --tracks 4 --spacing 0.5 --realizations 2 --format wyn --seed 7 -o "
        "roads.wyn",
        "two realizations of four tracks 0.5 m apart of ISO 8608 class C, in the results-file layout"},
       {"generate --level 256e-6 --waviness 2.5 --tyre 0.1 --points 4096 --format crg --seed 1 -o road.crg",
        "Gd(n0) = 256e-6 m^3 with waviness 2.5, through the tyre filter, as OpenCRG text"},
       {"generate --class 6 --points 65536 --format crg --binary --double --seed 3 -o long.crg",
        "6.5 km of two tracks as OpenCRG with binary doubles (KDBI): every bit of the heights"},
       {"generate --class 6 --points 8192 --realizations 10 --format npy --seed 5 -o roads.npy",
        "ten realizations as one NumPy array: numpy.load('roads.npy') has shape (10, 2, 8192)"},
       {"generate --road road.toml -o composed.csv",
        "the road a description lays out: sections of their own spectra, transitions and events (docs/tool.md)"},
       {"generate --road composed.csv --seed 8 -o other.csv",
        "the road of the description composed.csv records, from another seed"}},
      "The road class is named one way: --class CODE, --iso8608 LETTER, --level GD (with --we WE, or waviness 2),\n"
      "or --we WE with --gwm0 GWM0.  niwelak-tool classes lists every code and ISO 8608 class with its WE, GWM0,\n"
      "Gd(n0) and standard deviation.  Every file says how it was made (seed, class, tracks and their positions,\n"
      "realizations, lead-in, whether it repeats): in comment lines after the CSV header, in the OpenCRG comment\n"
      "block, and for wyn in the sidecar FILE.json, which info reads.");
  // Added to the help of the options that name a class. "Below" is the long description above,
  // which the help shows after the options, so the two texts belong together.
  const std::string naming = " (no default; see below)";
  g->add_option("--class", a.code, "road class code: 1 to 19 (first catalogue), 31 to 36 (ISO catalogue)" + naming)
      ->type_name("CODE");
  g->add_option("--iso8608,--iso", a.letter, "ISO 8608 class A to H, at the geometric mean of its limits" + naming)
      ->type_name("LETTER");
  // The default depends on which other option is given, so it cannot be a fixed value here; the
  // help states both cases, and the choice itself is left to chooseRoadClass.
  addNumberOption(*g, "--we,--waviness", a.we, "WE",
                  "slope exponent (waviness) WE of G(OMEGA) = GWM0 (OMEGA / OMEGA0)^-WE, with --gwm0 or --level "
                  "(default: 2 with --level, none with --gwm0)");
  addNumberOption(*g, "--gwm0", a.gwm0, "GWM0",
                  "level G(OMEGA0) per angular frequency at OMEGA0 = 1 rad/m [m^3/rad], with --we" + naming);
  // By the formula in the help, GD = 256e-6 with WE = 2 gives 256e-6 * 0.6283^2 / 6.283, or about
  // 1.61e-5 m^3/rad for GWM0.
  addNumberOption(*g, "--level,--gd-n0", a.level, "GD",
                  "level Gd(n0) per spatial frequency at n0 = 0.1 cycles/m [m^3], as ISO 8608 gives it; "
                  "GWM0 = GD (2 pi n0)^WE / (2 pi)" + naming);

  addLengthOption(*g, "--step", a.step, "step DEX along the road [m]");
  addLengthOption(*g, "--length", a.length, "length the last point must reach [m] (default: --points)");
  // default_str changes only the text shown in the help and does not set a.points. If the real
  // default changes elsewhere, this figure has to be changed by hand.
  addCountOption(*g, "--points", a.points, "points per track, instead of --length")->default_str("1024");
  addCountOption(*g, "--tracks", a.tracks, "number of tracks");
  addLengthOption(*g, "--track-spacing,--spacing", a.trackSpacing,
                  "lateral distance DEY between neighbouring tracks [m]");
  addBandOption(*g, a.band, "band of wavelengths WL to WU [m]; the PSD is zero outside it");
  addLengthOption(*g, "--tyre,--sla", a.tyre,
                  "tyre half-length SLA of the moving-average filter [m], 0 for none (the program's typical value "
                  "is 0.1)");
  addNumberOption(*g, "--coherence,--wko", a.coherence, "WKO",
                  "coherence of the amplitudes of tracks dy apart, exp(-WKO dy OMEGA / OMEGA0); its square is the "
                  "magnitude-squared coherence");
  addNumberOption(*g, "--kurtosis", a.kurtosis, "K",
                  "kurtosis of the heights, 3 to 30: 3 is the Gaussian road; above it a Laplace road, the same PSD "
                  "over white noise whose local variance, gamma distributed, changes along the road");
  // The hold has its own field and goes to the library as it is; that it needs --kurtosis is said
  // in the help but not tested in this conversion. The same goes for --blend and --lead-in.
  addLengthOption(*g, "--variance-hold", a.kurtosisHold,
                  "length over which a Laplace road holds its local variance [m] (default: the band's longest "
                  "wavelength WU; needs --kurtosis)");
  addCountOption(*g, "--seed", a.seed, "64-bit seed (default: drawn, and printed on standard error)", SEED_VALUE);
  addChoiceOption(*g, "--stream", a.stream, "philox|mt19937", {"philox", "mt19937"},
                  "random stream the seed draws from: 'philox' (counter-based, every line drawn on any thread; the "
                  "default) or 'mt19937' (the Mersenne Twister of every road made before this choice, and of "
                  "every file that names no stream)");
  addCountOption(*g, "--realizations", a.realizations, "number of independent realizations");
  addCountOption(*g, "--jobs", a.jobs, "worker threads, 0 for one per core (the roads do not depend on it)");
  // Format, --double and --binary are stored separately, and the conversion below copies none of
  // them: they concern how the heights are written, not which road is made.
  addFormatOption(*g, a.format, {"wyn", "csv", "crg", "crg-binary", "npy", "erd"},
                  "csv, wyn (the layout of the program's results file, with a sidecar FILE.json beside a file "
                  "given with -o), crg (OpenCRG text), crg-binary (OpenCRG with binary data, as --format crg "
                  "--binary), npy (NumPy's array file of shape (realizations, tracks, points), the step in a "
                  "comment of its header) or erd (an ERD file of text data, one channel per track, heights in mm)");
  g->add_flag("--double", a.doublePrecision,
              "crg with 20-character reals (LDFI) instead of 10 (LRFI), or with --binary 8-byte reals (KDBI) "
              "instead of 4 (KRBI)");
  g->add_flag("--binary", a.binary,
              "crg with binary data (IEEE reals, most significant byte first) after the same header: a quarter to "
              "a half of the text's size, and every bit of the height");
  addLengthOption(*g, "--lead-in", a.leadIn,
                  "lead-in before the road [m]: flat at 0, then fading the road in (csv, crg and npy)");
  addLengthOption(*g, "--blend", a.blend,
                  "length of the lead-in that fades the road in [m] (default: half the lead-in; needs --lead-in)");
  // The flag is stored in the negative, so that a flag left out means a periodic road;
  // toGenerateOptions turns it round.
  g->add_flag("--no-periodic", a.notPeriodic,
              "cut each track out of a periodic road twice as long, so that its ends differ (csv, crg and npy)");
  // This option needs to stay empty when it is not typed. A default of "mean" filled in here would
  // make applyTargets refuse each run that has no --iso8608.
  addChoiceOption(*g, "--class-level", a.classLevel, "mean|random", {"mean", "random"},
                  "with --iso8608: 'mean' (the geometric mean of the class's limits) or 'random' (Gd(n0) drawn "
                  "log-uniformly between the limits, from the seed, one level for the run)");
  addNumberOption(*g, "--target-iri", a.targetIri, "IRI",
                  "scale each realization to this IRI [m/km] (quarter car at 80 km/h), by one factor for all its "
                  "tracks from the mean of their IRIs (default: none)");
  // Here too an empty text must mean "not typed": with a default in the field, applyTargets would
  // ask for --target-iri in runs that never mention a target.
  addChoiceOption(*g, "--target-iri-of", a.targetIriOf, "mean|each", {"mean", "each"},
                  "with --target-iri: 'mean' (one factor per realization, the tracks' coherence kept) or 'each' "
                  "(every track to the target by its own factor)");
  addNumberOption(*g, "--target-rms", a.targetRms, "RMS",
                  "scale each realization so that the standard deviation of all its tracks' heights is RMS [m], "
                  "by one factor (default: none)");
  // This and the next three options name a file that takes the place of a road class. Only the
  // paths are stored; toGenerateOptions looks at none of them and would still ask the library for
  // a class from the options above.
  g->add_option("--fit", a.fit,
                 "a fit saved by niwelak-tool fit -o: roads of its level, slope or slopes, WKO, band, step, points, "
                 "tracks and spacing, instead of a road class (default: none)")
      ->type_name("FILE");
  g->add_option("--like", a.like,
                "a measured or generated road to fit first, then to make roads like it, as --fit does (default: none)")
      ->type_name("FILE");
  g->add_option("--road", a.road,
                "a road description (.toml or .json: sections, transitions and events), or any file this tool wrote "
                "of a road made from one, whose description it records: that road, in any format; --seed, "
                "--stream, --realizations and --jobs override the description's (default: none)")
      ->type_name("FILE");
  g->add_option("--again", a.again,
                "a file written by generate: the same road again, bit for bit, from the seed, class and every "
                "other choice its provenance records; takes only -o, --format and --jobs beside it (default: none)")
      ->type_name("FILE");
  addOutputOption(*g, a.output, "output file");
  return g;
}

// Returns the first reason found, in the order class, band, targets, so a command line with
// several mistakes reports one at a time. The fields of o are written along the way; after a
// reason it is partly filled and must not be used.
std::string toGenerateOptions(const GenerateArguments& a, niwelak::GenerateOptions& o) {
  if (std::string why = selectRoadClass(a, o.roadClass); !why.empty()) return why;
  // The band is kept as the typed text up to this point, so that the message can quote it. Its two
  // values land in waveLow and waveHigh, the shorter limit first.
  if (!parseBand(a.band, o.waveLow, o.waveHigh)) {
    return "--band takes two wavelengths WL,WU in metres, not '" + a.band + "'";
  }
  // Copied without any test of range or combination. Both length and points go over, for example,
  // and which of them counts is not decided here.
  o.step = a.step;
  o.length = a.length;
  o.points = a.points;
  o.tracks = a.tracks;
  o.trackSpacing = a.trackSpacing;
  o.tyreHalfLength = a.tyre;
  o.coherence = a.coherence;
  o.kurtosis = a.kurtosis;
  o.kurtosisHold = a.kurtosisHold;
  o.realizations = a.realizations;
  o.jobs = a.jobs;
  o.leadIn = a.leadIn;
  o.blend = a.blend;
  // Inverted, as the argument records the wish for a road that does not repeat.
  o.periodic = !a.notPeriodic;
  if (std::string why = applyTargets(a, o); !why.empty()) return why;
  return {};
}

}  // namespace niwelak::tool
