// `niwelak-tool excite`: the heights and their velocities at the wheels of
// a vehicle driving over a road at a constant speed (niwelak/excitation.h).
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "niwelak/error.h"
#include "niwelak/excitation.h"
#include "niwelak/files.h"
#include "niwelak/provenance.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/invocation.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {
namespace {

// Optional fields tell an option left out from one given, so each default can be worked out later
// from the road. leadIn needs no such distinction, since 0 means that none was asked for.
// runExcite dereferences speed without a test and relies on the command line making --speed
// required.
struct ExciteOptions {
  std::string path, output;
  std::optional<double> speed, rate, wheelbase, trackWidth, trackSpacing, blend;
  double leadIn = 0.0;
  std::vector<int> blocks;
  std::optional<int> realization;
  bool periodic = false;
  unsigned jobs = 0;
  InputOptions input;
};

// Hands back the exit code, so that a caller can print its reason and leave in one statement.
int refuse(const std::string& message) {
  printMessage(message);
  return EXIT_BAD_INPUT;
}

void note(const std::string& message) { printMessage("note: " + message); }

// A track chosen for the wheels. The profile is a borrowed pointer into the RoadFile it was
// selected from, so that file must outlive the track. The label is the place in the --block list
// for a results file and the file's own track number for the other kinds.
struct Track {
  std::string label;
  const niwelak::RoadProfile* profile = nullptr;
};

// The road's tracks: the blocks listed (each block holds one track), or
// the tracks of one realization of a file of heights alone.
std::string selectTracks(const niwelak::RoadFile& in, const ExciteOptions& o, std::vector<Track>& out) {
  if (in.kind == niwelak::RoadFile::Kind::Results) {
    if (o.realization) {
      return "--realization chooses among the realizations of a CSV or npy file; choose blocks with --block";
    }
    // Without --block the road is block 1 alone, so the list is never empty and a results file
    // yields at least one track or a message.
    const std::vector<int> blocks = o.blocks.empty() ? std::vector<int>{1} : o.blocks;
    const int count = static_cast<int>(in.results.blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const int b = blocks[i];
      if (b < 1 || b > count) {
        return fmt::format("{} holds {} block{}; there is no block {}", o.path, count, count == 1 ? "" : "s", b);
      }
      // A block in range may still be missing from the profiles, so it is looked up by its number
      // and not by its position.
      const auto found = std::find_if(in.profiles.begin(), in.profiles.end(),
                                      [b](const niwelak::RoadProfile& p) { return p.block == b; });
      if (found == in.profiles.end()) {
        // The colon belongs to the prefix searched for: without it block 1 would also match the
        // reason given for block 10.
        const std::string label = "block " + std::to_string(b) + ":";
        for (const std::string& u : in.unusable) {
          if (u.rfind(label, 0) == 0) return u;
        }
        return "block " + std::to_string(b) + " has no usable profile";
      }
      // Labels follow the order of the list and not the block numbers: --block 3,1 labels block 3
      // as "1" and block 1 as "2".
      out.push_back({std::to_string(i + 1), &*found});
    }
    return {};
  }
  if (!o.blocks.empty()) {
    return "--block chooses among the blocks of a results file; the road of " + in.kindName() +
           " is chosen with --realization";
  }
  // A first profile with a realization above 0 marks a file that numbers its realizations.
  // Otherwise 0 is the number looked for below, and --realization 1 is still accepted as another
  // name for the only one there is.
  const bool numbered = !in.profiles.empty() && in.profiles.front().realization > 0;
  int realization = 0;
  if (numbered) {
    realization = o.realization.value_or(in.profiles.front().realization);
  } else if (o.realization && *o.realization != 1) {
    return fmt::format("{} holds one realization (it has no realization column); there is no realization {}", o.path,
                       *o.realization);
  }
  for (const niwelak::RoadProfile& p : in.profiles) {
    if (p.realization == realization) out.push_back({std::to_string(p.track), &p});
  }
  if (out.empty() && !in.unusable.empty()) {
    // The tracks were there, but left out: say why.
    return fmt::format("{}: {}; it is left out, and no track of realization {} is left", o.path, in.unusable.front(),
                       realization);
  }
  if (out.empty()) return fmt::format("{} holds no realization {}", o.path, realization);
  return {};
}

// The track spacing a generated CSV records, when its tracks are still
// the ones it records it for.
std::optional<double> recordedSpacing(const niwelak::Provenance& facts, std::size_t tracks) {
  const auto spacing = niwelak::numberFact(facts, "track_spacing_m");
  // A missing track count compares unequal to any number, so it rules the spacing out too. The
  // count matters because wheelTracks derives every position from the number of tracks it gets:
  // with one of four left out, the other three would be centred wrongly.
  if (tracks < 2 || !spacing || niwelak::countFact(facts, "tracks") != tracks) return std::nullopt;
  return spacing;
}

// The two tracks the wheels of a vehicle `width` wide run on, tracks
// lying as generate places them: centred on the road's centre line,
// `spacing` apart, numbered from the right.
std::string wheelTracks(std::vector<Track>& tracks, double width, double spacing) {
  // The test for finite values is needed for NaN, which would pass the comparison with zero.
  if (!std::isfinite(width) || width < 0.0) {
    return fmt::format("the track width must be zero or a positive number of metres, not {:g}", width);
  }
  if (!std::isfinite(spacing) || !(spacing > 0.0)) {
    return fmt::format("the track spacing must be a positive number of metres, not {:g}", spacing);
  }
  const std::size_t K = tracks.size();
  std::vector<double> v(K);
  for (std::size_t k = 0; k < K; ++k) {
    // Four tracks 0.5 m apart lie at -0.75, -0.25, 0.25 and 0.75 m; three lie at -0.5, 0 and 0.5
    // m. A width of 1.5 m then finds the outer two of the four, while a width of 1 m finds none of
    // them.
    v[k] = (static_cast<double>(k) - 0.5 * static_cast<double>(K - 1)) * spacing;
  }
  std::vector<Track> chosen;
  for (const double target : {-0.5 * width, 0.5 * width}) {
    // The search allows a micrometre, because positions and targets come from different products
    // and may differ in their last digits.
    std::size_t k = 0;
    while (k < K && std::fabs(v[k] - target) > 1e-6) ++k;
    if (k == K) {
      std::string positions;
      for (const double p : v) positions += (positions.empty() ? "" : ", ") + fmt::format("{:g}", p);
      return fmt::format("a wheel {:g} m from the centre line stands on no track: the {} track{} {:g} m apart lie "
                         "at v = {} m (generate tracks where the wheels run with --tracks and --track-spacing)",
                         target, K, K == 1 ? "" : "s", spacing, positions);
    }
    // With a width of 0 both targets fall on the middle track, which is then taken once. An even
    // number of tracks has no middle one, so that width is refused there.
    if (chosen.empty() || chosen.back().profile != tracks[k].profile) chosen.push_back(tracks[k]);
  }
  // The caller's list is replaced only here, after both wheels have found a track; a refusal
  // leaves it as it was.
  tracks = std::move(chosen);
  return {};
}

int runExcite(const ExciteOptions& o) {
  // The file read must live until the function returns: the tracks point into its profiles, and
  // the excitation borrows their heights.
  const std::optional<niwelak::RoadFile> read = readInput(o.path, &o.input);
  if (!read) return EXIT_BAD_INPUT;
  const niwelak::RoadFile& in = *read;
  std::vector<Track> tracks;
  if (std::string why = selectTracks(in, o, tracks); !why.empty()) return refuse(why);
  const bool blocks = in.kind == niwelak::RoadFile::Kind::Results;

  // An empty message from selectTracks guarantees at least one track, so front() may be taken.
  const niwelak::RoadProfile& first = *tracks.front().profile;
  for (const Track& t : tracks) {
    const niwelak::RoadProfile& p = *t.profile;
    // The comparison is exact, with no tolerance. Later steps depend on it, as they take the step,
    // the start and the lead-in of the first track for the whole road.
    if (p.step != first.step || p.x0 != first.x0 || p.heights.size() != first.heights.size() ||
        p.leadIn.size() != first.leadIn.size()) {
      return refuse(fmt::format("{} and {} are not tracks of one road: they differ in step, start or length", first.name,
                                p.name));
    }
  }

  // The spacing comes from the first source that has one: the option, then DEY for blocks, or for
  // other files the recorded fact and after it the spacing the reader found. Several tracks
  // without any of these are refused, as their positions would be a guess.
  if (o.trackWidth) {
    double spacing = 0.0;
    if (o.trackSpacing) {
      spacing = *o.trackSpacing;
    } else if (blocks) {
      const niwelak::ResultsBlock& b = *in.blockOf(first);
      if (!b.DEY.known()) return refuse("--track-width needs the tracks' spacing: give --track-spacing");
      spacing = b.DEY.value;
    } else if (const auto recorded = recordedSpacing(in.provenance, tracks.size())) {
      spacing = *recorded;
    } else if (in.trackSpacing && tracks.size() > 1) {
      spacing = *in.trackSpacing;
    } else if (tracks.size() > 1) {
      return refuse(std::string("--track-width needs the tracks' spacing, which ") +
                    (in.kind == niwelak::RoadFile::Kind::Csv ? "this CSV" : "this file") +
                    " does not record: give --track-spacing");
    } else {
      spacing = 1.0;  // one track: only a width of 0 puts the wheels on it
    }
    if (std::string why = wheelTracks(tracks, *o.trackWidth, spacing); !why.empty()) return refuse(why);
  }

  // How the profile is interpolated, the same for every track.
  bool periodic = blocks;
  // These first values hold for a results file; a road of heights alone replaces both below.
  std::string interpolant = "the spline table the program computed for the block, as printed";
  if (!blocks) {
    const bool leadIn = !first.leadIn.empty();
    if (o.periodic) {
      if (leadIn) return refuse("--periodic: the file's road has a lead-in, so the profile does not repeat");
      // The file's periodicity has three states: yes, no and not said. Only a plain no contradicts
      // the option; a file that does not say is taken at the user's word.
      if (first.periodic == false) return refuse("--periodic: the file says its road is not periodic");
      periodic = true;
    } else {
      // Without the option a road repeats only if the file says so and has no lead-in, which lies
      // before the first point once and is no part of a period.
      periodic = first.periodic == true && !leadIn;
    }
    if (periodic) {
      interpolant = "a periodic cubic spline of the heights, the road repeating after its last point";
    } else {
      interpolant = "a not-a-knot cubic spline of the heights, the road not repeating";
      if (!first.periodic) interpolant += " (the file does not say; give --periodic for a road that repeats)";
    }
  } else if (o.periodic) {
    return refuse("--periodic applies to files of heights alone (CSV, OpenCRG, npy): the blocks of a results file "
                  "are periodic");
  }
  // The command's callback makes the same test before the file is read; here it covers any call of
  // runExcite. Written as a negated comparison, it also catches a lead-in that is NaN.
  if (o.blend && !(o.leadIn > 0.0)) return refuse("--blend needs a lead-in to blend in: give --lead-in as well");

  std::vector<niwelak::ExcitationTrack> wheels;
  for (const Track& t : tracks) {
    const niwelak::RoadProfile& p = *t.profile;
    niwelak::ExcitationTrack w;
    w.label = t.label;
    w.name = p.name;
    // Only a results file has a block to pass on; the spline table named in the interpolation note
    // belongs to it.
    w.block = blocks ? in.blockOf(p) : nullptr;
    w.heights = p.heights;
    w.leadIn = p.leadIn;
    w.x0 = p.x0;
    w.step = p.step;
    w.periodic = periodic;
    wheels.push_back(w);
  }
  niwelak::ExcitationSettings settings;
  settings.speed = *o.speed;
  settings.rate = o.rate;
  settings.wheelbase = o.wheelbase;
  settings.leadIn = o.leadIn;
  settings.blend = o.blend;
  settings.borrowHeights = true;  // the file's profiles stay until the output is written
  // Held in an optional so that it can be built inside the try block and still be used after it.
  std::optional<niwelak::Excitation> excitation;
  try {
    excitation.emplace(wheels, settings);
  } catch (const niwelak::Error& e) {
    return refuse(e.what());
  }

  // A wave needs at least two points, so the shortest one is twice the step. With a step of 0.1 m
  // and 20 m/s that is 0.2 m, passed 100 times a second, and four samples each make 400 Hz.
  if (!o.rate) {
    note(fmt::format("rate {:g} Hz: four samples per period of the shortest wave, {:g} m, at {:g} m/s",
                     excitation->rate(), 2.0 * first.step, *o.speed));
  }
  note("between its points the profile is " + interpolant);
  // The delay in samples is wheelbase / speed times the rate: 2.7 m at 20 m/s is 0.135 s, which at
  // 500 Hz gives 67.5 samples, so the rear values fall between the front ones.
  if (excitation->hasRear()) {
    const double q = excitation->delaySamples();
    note(fmt::format("the rear wheels follow {:g} s behind the front ones: {:g} samples{}", *o.wheelbase / *o.speed, q,
                     q == std::round(q) ? "" : ", not a whole number; they are interpolated at their own places"));
  }
  // The lead-in may come from the option or from the file itself; in both cases the road's first
  // point is not reached at t = 0.
  if (o.leadIn > 0.0 || !first.leadIn.empty()) {
    note(fmt::format("the front wheels reach the road's first point, x = {:g} m, at t = {:g} s", first.x0,
                     excitation->roadStartTime()));
  }

  // The run's own settings come first and the facts of its input after them. Rate and blend are
  // asked of the excitation and not of the options, so that values it worked out itself are
  // recorded too.
  niwelak::Provenance facts = niwelak::invocationFacts(toolInvocation(), "excite");
  niwelak::addNumber(facts, "speed_m_per_s", settings.speed);
  niwelak::addNumber(facts, "rate_hz", excitation->rate());
  if (settings.wheelbase) niwelak::addNumber(facts, "wheelbase_m", *settings.wheelbase);
  niwelak::addNumber(facts, "lead_in_m", o.leadIn);
  niwelak::addNumber(facts, "lead_in_blend_m", excitation->leadInBlend());
  niwelak::addText(facts, "interpolation", interpolant);
  std::vector<niwelak::InputPart> parts;
  // By now --track-width may have reduced the tracks, so only the profiles the wheels run on are
  // named as input.
  for (const Track& t : tracks) parts.push_back(niwelak::partOf(*t.profile));
  const niwelak::Provenance input = niwelak::inputFacts(o.path, in, parts);
  facts.insert(facts.end(), input.begin(), input.end());

  // Told before the rows are computed, as generate tells its adjustments:
  // a long run says up front what it will take.
  note(fmt::format("the excitation has {} rows of {} values: at least {} bytes", excitation->samples(),
                   excitation->columns() + 1, excitation->leastCsvBytes(facts)));
  // Errors can arise again while the rows are written, so this step needs its own handler apart
  // from the one around the construction.
  try {
    excitation->writeCsv(o.output, facts, threadsFor(o.jobs));
  } catch (const niwelak::Error& e) {
    return refuse(e.what());
  }
  return EXIT_OK;
}

}  // namespace

Subcommand addExciteCommand(CLI::App& app) {
  // The option parser keeps references to these fields and fills them while parsing. The callback
  // returned below shares ownership, which keeps them alive until the command has run.
  auto o = std::make_shared<ExciteOptions>();
  CLI::App* excite = addCommand(
      app, "excite", "heights and vertical velocities at the front and rear wheels of a vehicle driving over a road",
      {{"excite NIWZBIOR.WYN --speed 20 -o excitation.csv", "the front wheel over the first block at 20 m/s"},
       {"excite roads.wyn --block 1,2 --speed 25 --wheelbase 2.7 -o wheels.csv",
        "front and rear wheels over two tracks, the rear ones 2.7 m behind"}});
  addFileArgument(*excite, o->path, "results file (the program's NIWZBIOR.WYN or generate's wyn), the tool's CSV, an OpenCRG file (text or binary) or a NumPy .npy file");
  addInputOptions(*excite, o->input);
  // Being required here is what allows runExcite to use the speed without testing it.
  addNumberOption(*excite, "--speed", o->speed, "V", "constant speed V [m/s]")->required();
  addNumberOption(*excite, "--rate", o->rate, "HZ",
                  "samples per second [Hz] (default: four per period of the shortest wave, ceil(4 V / WL))");
  addLengthOption(*excite, "--wheelbase", o->wheelbase,
                  "distance L from the front to the rear wheels [m]; the rear ones follow L / V later "
                  "(default: front wheels only)");
  excite->add_option("--block", o->blocks, "blocks of a results file that are the road's tracks, e.g. 1,2 (default 1)")
      ->delimiter(',')
      ->type_name("N,N...");
  excite->add_option("--realization", o->realization, "realization of a CSV or npy file (default: the first)")->type_name("N");
  addLengthOption(*excite, "--track-width", o->trackWidth,
                  "distance between the left and right wheels [m]: the wheels run on the two tracks that far "
                  "apart, centred on the road (default: a wheel pair on every track)");
  addLengthOption(*excite, "--track-spacing,--spacing", o->trackSpacing,
                  "distance between neighbouring tracks [m] for --track-width (default: DEY for blocks, what a CSV "
                  "or npy file records for it, the long sections' increment of an OpenCRG file)");
  excite->add_flag("--periodic", o->periodic,
                   "take a road of heights alone (CSV, OpenCRG, npy) that does not say otherwise as repeating after its last point");
  addLengthOption(*excite, "--lead-in", o->leadIn, "lead-in before the road [m]: flat at 0, then fading the road in");
  addLengthOption(*excite, "--blend", o->blend,
                  "length of the lead-in that fades the road in [m] (default: half the lead-in; needs --lead-in)");
  addJobsOption(*excite, o->jobs);
  addOutputOption(*excite, o->output, "CSV file");
  // The check on --blend stands before runExcite so that a wrong pair of options is refused
  // without reading the file first.
  return {excite, [o] {
            if (o->blend && !(o->leadIn > 0.0)) return refuse("--blend needs --lead-in as well");
            return runExcite(*o);
          }};
}

}  // namespace niwelak::tool
