#pragma once
// The options of `niwelak-tool generate` as typed, before they are turned
// into the generator's options: several of them are only meaningful
// together, and that is judged once all are known.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace niwelak {
struct GenerateOptions;
}

namespace niwelak::tool {

struct GenerateArguments {
  std::optional<int> code;            // --class
  std::optional<std::string> letter;  // --iso8608
  std::optional<double> we, gwm0;     // --we (--waviness), --gwm0
  std::optional<double> level;        // --level (--gd-n0): Gd(n0) [m^3]
  double step = 0.1;
  std::optional<double> length;
  std::optional<std::uint64_t> points;
  int tracks = 2;
  double trackSpacing = 0.7;
  std::string band = "0.1,100";
  double tyre = 0.0;
  double coherence = 0.2;
  double kurtosis = 3.0;        // --kurtosis: above 3, a Laplace road
  double kurtosisHold = 0.0;    // --variance-hold [m]; 0: the band's WU
  std::optional<std::uint64_t> seed;
  std::string stream = "philox";  // --stream: philox or mt19937
  std::uint64_t realizations = 1;
  unsigned jobs = 0;  // 0: one per hardware thread
  std::string format = "csv";
  bool doublePrecision = false;  // --double: crg with 20-character reals, or 8-byte ones
  bool binary = false;           // --binary: crg with binary data
  double leadIn = 0.0;            // --lead-in [m]
  std::optional<double> blend;    // --blend [m]
  bool notPeriodic = false;       // --no-periodic
  std::string output;  // empty: standard output
  std::string fit;     // --fit FIT.json: the road a saved fit describes
  std::string like;    // --like FILE: the road a fit of FILE describes
  std::optional<double> targetIri;  // --target-iri [m/km]
  std::string targetIriOf;          // --target-iri-of: mean or each (empty: not given)
  std::optional<double> targetRms;  // --target-rms [m]
  std::string classLevel;           // --class-level: mean or random (empty: not given)
  std::string road;                 // --road FILE: a road description, or a file of a road made from one
  // The options given on the command line, by their first long name
  // ("--step"), for what may be given only without others.
  std::vector<std::string> given;
  std::string again;                // --again FILE: the road FILE's provenance records
  std::vector<std::string> givenBesideAgain;  // the options given with --again that it does not take
};

// Adds the subcommand and binds its options to `arguments`.
CLI::App* addGenerateCommand(CLI::App& app, GenerateArguments& arguments);

// Fills the generator's options from the arguments as typed, all but the
// seed, which is the caller's to draw when none was given.  Returns why the
// arguments make no request, in the words the user is shown, or nothing.
std::string toGenerateOptions(const GenerateArguments& arguments, niwelak::GenerateOptions& options);

// The targets a road is made to (--target-iri, --target-iri-of,
// --target-rms) and --class-level, into `options`; or why they cannot go
// together.
std::string applyTargets(const GenerateArguments& arguments, niwelak::GenerateOptions& options);

}  // namespace niwelak::tool
