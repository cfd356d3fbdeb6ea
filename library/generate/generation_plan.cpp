#include "library/generate/generation_plan.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <thread>

#include "library/generate/fast_transform_length.h"
#include "library/generate/lead_in.h"
#include "library/formats/output_blocks.h"
#include "library/generate/realization.h"
#include "library/generate/spectral_line_model.h"
#include "library/generate/transform_memory.h"

namespace niwelak::generate {
namespace {

std::string figure(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::uint64_t physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) {
    return std::uint64_t{4} << 30;
  }
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// The memory limit of the process's control group, when one is set: in a
// container that, not the machine, is what the run may take.
std::optional<std::uint64_t> controlGroupLimitBytes() {
  for (const char* path : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) continue;
    unsigned long long limit = 0;
    const bool read = std::fscanf(file, "%llu", &limit) == 1;  // "max" reads as no number: no limit
    std::fclose(file);
    if (read && limit > 0) return static_cast<std::uint64_t>(limit);
  }
  return std::nullopt;
}

// A figure of /proc/self/status ("VmSize:", "VmData:") in bytes, when it
// can be read.
std::optional<std::uint64_t> statusBytes(const char* field) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return std::nullopt;
  char line[256];
  std::optional<std::uint64_t> bytes;
  const std::size_t length = std::char_traits<char>::length(field);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned long long kib = 0;
    if (std::char_traits<char>::compare(line, field, length) == 0 && std::sscanf(line + length, "%llu", &kib) == 1) {
      bytes = static_cast<std::uint64_t>(kib) * 1024;
      break;
    }
  }
  std::fclose(file);
  return bytes;
}

// What is left of a resource limit, when one is set: the limit less what
// the process already holds of it.
std::optional<std::uint64_t> leftOfLimit(int resource, const char* usedField) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const std::uint64_t used = statusBytes(usedField).value_or(0);
  const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
  return cap > used ? cap - used : 0;
}

// Address space that threads reserve beside the heap: each its stack, and
// the allocator's arena.
std::uint64_t threadReservationBytes(unsigned runThreads) {
  rlimit stack{};
  std::uint64_t perThread = std::uint64_t{8} << 20;
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
    perThread = std::max<std::uint64_t>(perThread, static_cast<std::uint64_t>(stack.rlim_cur));
  }
  // The run's own, beside the calling thread and the one that plans the
  // transform.
  const std::uint64_t threads = std::uint64_t{std::max(1u, runThreads)} + 2;
  return threads * (perThread + (std::uint64_t{1} << 20));
}

// Room kept beside the plan's figures for what it does not count: the
// libraries' own allocations, the input and output's small buffers.
constexpr std::uint64_t UNCOUNTED_BYTES = std::uint64_t{32} << 20;

std::string mebibytes(std::uint64_t bytes) {
  return figure(std::ceil(static_cast<double>(bytes) / (1024.0 * 1024.0))) + " MiB";
}

std::string checkScalars(const GenerateOptions& o) {
  const auto bad = [](double v) { return !std::isfinite(v); };
  if (bad(o.step) || o.step <= 0.0) return "the step must be a positive number of metres, not " + figure(o.step);
  if (o.points && o.length) return "give either the number of points or the length, not both";
  if (o.targetIri && o.targetRms) return "give either a target IRI or a target RMS, not both";
  if (o.targetIri && (bad(*o.targetIri) || *o.targetIri <= 0.0))
    return "the target IRI must be a positive number of m/km, not " + figure(*o.targetIri);
  if (o.targetRms && (bad(*o.targetRms) || *o.targetRms <= 0.0))
    return "the target RMS must be a positive number of metres, not " + figure(*o.targetRms);
  if (o.targetIriEachTrack && !o.targetIri) return "a target IRI per track needs a target IRI";
  if (o.points && *o.points < 2) return "a track needs at least 2 points, not " + std::to_string(*o.points);
  if (o.length && (bad(*o.length) || *o.length <= 0.0))
    return "the length must be a positive number of metres, not " + figure(*o.length);
  if (o.tracks < 1 || o.tracks > MAX_TRACKS)
    return "the number of tracks must be between 1 and " + std::to_string(MAX_TRACKS) + ", not " +
           std::to_string(o.tracks);
  if (bad(o.trackSpacing) || o.trackSpacing < 0.0)
    return "the track spacing must be zero or a positive number of metres, not " + figure(o.trackSpacing);
  if (bad(o.waveLow) || bad(o.waveHigh) || o.waveLow <= 0.0 || o.waveHigh <= o.waveLow)
    return "the band needs 0 < WL < WU, not WL = " + figure(o.waveLow) + ", WU = " + figure(o.waveHigh);
  if (bad(o.tyreHalfLength) || o.tyreHalfLength < 0.0)
    return "the tyre half-length SLA must be zero or positive, not " + figure(o.tyreHalfLength);
  // A negative WKO would make the coherence exceed 1: no real road has it.
  if (bad(o.coherence) || o.coherence < 0.0)
    return "the coherence coefficient WKO must be zero or positive, not " + figure(o.coherence);
  // Beyond MAX_KURTOSIS the gamma shape is so small that most stretches
  // are all but flat and a few carry the whole road.
  if (bad(o.kurtosis) || o.kurtosis < 3.0 || o.kurtosis > MAX_KURTOSIS)
    return "the kurtosis must be from 3 (a Gaussian road) to " + figure(MAX_KURTOSIS) + ", not " + figure(o.kurtosis);
  if (bad(o.kurtosisHold) || o.kurtosisHold < 0.0)
    return "the length over which the local variance is held must be zero or positive, not " +
           figure(o.kurtosisHold);
  if (o.kurtosisHold > 0.0 && o.kurtosis == 3.0) return "a hold length for the local variance needs a kurtosis above 3";
  if (bad(o.roadClass.we) || o.roadClass.we < MIN_WE || o.roadClass.we > MAX_WE)
    return "WE must be between " + figure(MIN_WE) + " and " + figure(MAX_WE) +
           " (the power laws of roads have about 1.5 to 3.5), not " + figure(o.roadClass.we);
  if (bad(o.roadClass.gwm0) || o.roadClass.gwm0 <= 0.0)
    return "GWM0 must be a positive number of m**3/rad, not " + figure(o.roadClass.gwm0);
  if (o.roadClass.weAbove && (bad(*o.roadClass.weAbove) || *o.roadClass.weAbove < MIN_WE || *o.roadClass.weAbove > MAX_WE))
    return "the slope above n0 must be between " + figure(MIN_WE) + " and " + figure(MAX_WE) + ", not " +
           figure(*o.roadClass.weAbove);
  if (o.realizations < 1) return "at least one realization is needed";
  return {};
}

}  // namespace

std::vector<double> GenerationPlan::leadIn(std::span<const double> track) const {
  // The blend fades in what precedes the written road in the synthesised
  // one, which is periodic: its last points (the periodic road's own end,
  // or the stretch that follows the cut-out around the period).
  const std::size_t n = synthesizedPoints;
  std::vector<double> before(leadInPoints, 0.0);
  for (std::size_t i = 0; i < leadInPoints; ++i) {
    const std::size_t stepsBefore = leadInPoints - i;
    if (stepsBefore <= blendPoints) before[i] = track[(n - stepsBefore % n) % n];
  }
  std::vector<double> out(leadInPoints);
  sampleLeadIn(before, blendPoints, out);
  return out;
}

// Whole steps of the lead-in and of its blend; the lead-in of a length
// that is not a whole number of steps is lengthened to the next one, so
// that the road still begins at x = 0.
std::string planLeadIn(const GenerateOptions& o, GenerationPlan& plan) {
  if (!std::isfinite(o.leadIn) || o.leadIn < 0.0) {
    return "the lead-in must be zero or a positive number of metres, not " + figure(o.leadIn);
  }
  if (o.leadIn == 0.0) {
    if (o.blend) return "a blend needs a lead-in to blend in: give --lead-in as well";
    return {};
  }
  const double steps = std::ceil(o.leadIn / o.step * (1.0 - 1e-12));
  if (steps > static_cast<double>(MAX_POINTS)) {
    return "a lead-in of at most " + std::to_string(MAX_POINTS) + " points can be written, not " + figure(steps);
  }
  plan.leadInPoints = static_cast<std::size_t>(steps);
  const double length = steps * o.step;
  if (std::fabs(length - o.leadIn) > 1e-9 * length) {
    plan.notes.push_back("lead-in lengthened from " + figure(o.leadIn) + " m to " + figure(length) +
                         " m, a whole number of steps, so that the road still begins at x = 0");
  }
  const double blend = o.blend ? *o.blend : DEFAULT_BLEND_FRACTION * length;
  if (!std::isfinite(blend) || blend <= 0.0 || blend > length * (1.0 + 1e-12)) {
    return "the blend must be a positive number of metres up to the lead-in's " + figure(length) + " m, not " +
           figure(blend);
  }
  plan.blendPoints = std::min(plan.leadInPoints, static_cast<std::size_t>(std::ceil(blend / o.step * (1.0 - 1e-12))));
  if (plan.blendPoints > plan.roadPoints) {
    return "the blend, " + figure(static_cast<double>(plan.blendPoints) * o.step) +
           " m, must not be longer than the road it fades in, " +
           figure(static_cast<double>(plan.roadPoints) * o.step) + " m";
  }
  return {};
}

double GenerationPlan::lateralPosition(int track) const {
  return (static_cast<double>(track) - 0.5 * static_cast<double>(options.tracks - 1)) * options.trackSpacing;
}

std::size_t GenerationPlan::holdPoints() const {
  const double hold = options.kurtosisHold > 0.0 ? options.kurtosisHold : options.waveHigh;
  const double points = std::round(hold / options.step);
  if (!(points >= 1.0)) return 1;
  return points >= static_cast<double>(synthesizedPoints) ? synthesizedPoints : static_cast<std::size_t>(points);
}

std::uint64_t GenerationPlan::bytesPerRealization() const {
  // A Laplace road holds its local variance, a double a point, while it is
  // synthesised.
  const std::uint64_t variance = laplace() ? synthesizedPoints * sizeof(double) : 0;
  return static_cast<std::uint64_t>(options.tracks) * Realization::stride(synthesizedPoints) * sizeof(double) +
         variance;
}

bool GenerationPlan::keepsAmplitudes() const {
  return options.realizations > 1 && options.realizations * static_cast<std::uint64_t>(options.tracks) >= 8;
}

std::uint64_t GenerationPlan::sharedBytes() const {
  const std::uint64_t amplitudes = keepsAmplitudes() ? (spectralLines() + 1) * sizeof(double) : 0;
  return transformWorkBytes(synthesizedPoints) + amplitudes + outputBufferBytes(threads);
}

std::uint64_t GenerationPlan::realizationsInHand() const {
  const std::uint64_t slack = std::min<std::uint64_t>(jobs, spareRealizations);
  return std::min<std::uint64_t>(jobs + slack, options.realizations);
}

std::uint64_t GenerationPlan::peakBytes() const { return sharedBytes() + realizationsInHand() * bytesPerRealization(); }

namespace {

// A uniform number in [0, 1) from the seed alone, apart from the road's
// own draws (which start their generators from the seed, the realization
// and the track): the mix of splitmix64 on the seed and a constant of its
// own.
double uniformOfSeed(std::uint64_t seed) {
  std::uint64_t z = seed ^ 0x6c65'7665'6c20'6472ull;
  z += 0x9e37'79b9'7f4a'7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1p-53;
}

// log4 of the level uniform over [-1/2, 1/2) about the class's own level:
// from half of it to twice it, the span of one ISO 8608 class.
void drawClassLevel(GenerationPlan& plan) {
  if (!(plan.options.roadClass.gwm0 > 0.0)) return;  // no level to draw about: refused with the spectrum
  RoadClass& c = plan.options.roadClass;
  const double about = levelFromGwm0(c.gwm0, c.we);
  const double drawn = about * std::pow(4.0, uniformOfSeed(plan.options.seed) - 0.5);
  c.gwm0 = gwm0FromLevel(drawn, c.we);
  plan.drawnAbout = about;
  plan.options.drawLevel = false;
}

}  // namespace

PlanOutcome planGeneration(const GenerateOptions& given) {
  if (std::string error = checkScalars(given); !error.empty()) {
    return {std::nullopt, error};
  }
  GenerationPlan plan;
  plan.options = given;
  // Everything below plans the road of the drawn level.
  if (given.drawLevel) drawClassLevel(plan);
  const GenerateOptions& options = plan.options;

  // The points of a track span (N - 1) steps, so a length L needs L / step
  // steps beyond the first point.
  double wanted = static_cast<double>(DEFAULT_POINTS);
  if (options.points) wanted = static_cast<double>(*options.points);
  if (options.length) wanted = std::ceil(*options.length / options.step * (1.0 - 1e-12)) + 1.0;
  if (wanted > static_cast<double>(MAX_POINTS)) {
    return {std::nullopt, "at most " + std::to_string(MAX_POINTS) + " points per track can be generated, not " +
                              figure(wanted)};
  }
  const auto requested = static_cast<std::uint64_t>(wanted);
  if (options.periodic) {
    plan.synthesizedPoints = fastTransformLength(requested);
    plan.roadPoints = plan.synthesizedPoints;
    if (plan.synthesizedPoints != requested) {
      plan.notes.push_back("points per track rounded up from " + std::to_string(requested) + " to " +
                           std::to_string(plan.synthesizedPoints) + ", a length the transform handles quickly");
    }
  } else {
    // Cut out of a periodic road at least twice as long, the road's two
    // ends are at least as far apart around that road's period (across
    // its seam) as along the cut-out, so they are no more alike than any
    // two points the road's length apart.
    if (2 * requested > MAX_POINTS) {
      return {std::nullopt, "a road that is not periodic is cut out of one twice as long: at most " +
                                std::to_string(MAX_POINTS / 2) + " points per track, not " + std::to_string(requested)};
    }
    plan.synthesizedPoints = fastTransformLength(2 * requested);
    plan.roadPoints = requested;
    plan.notes.push_back("not periodic: the " + std::to_string(requested) + " points of each track are cut out of a "
                         "periodic road of " + std::to_string(plan.synthesizedPoints) +
                         " points, the next length the transform handles quickly at least twice as long");
  }
  // The quarter car starts on the slope of the first 11 m: a shorter road
  // has no IRI to scale to.
  if (options.targetIri && static_cast<double>(plan.roadPoints - 1) * options.step < 11.0) {
    return {std::nullopt, "a road made to a target IRI must be at least 11 m long, not " +
                              figure(static_cast<double>(plan.roadPoints - 1) * options.step) + " m"};
  }
  if (std::string error = planLeadIn(options, plan); !error.empty()) {
    return {std::nullopt, error};
  }

  const double n = static_cast<double>(plan.synthesizedPoints);
  const double twoPi = 2.0 * std::numbers::pi;
  plan.omegaStep = twoPi / (n * options.step);
  plan.spectrum = RoadSpectrumModel{options.roadClass.we, options.roadClass.gwm0, twoPi / options.waveHigh,
                                    twoPi / options.waveLow, options.tyreHalfLength};
  if (options.roadClass.weAbove) {
    plan.spectrum.breakOmega = twoPi * ISO_REFERENCE_FREQUENCY;
    plan.spectrum.weAbove = *options.roadClass.weAbove;
  }

  // The band must hold at least one line of the grid 1..N/2 times DOMEGA.
  const double nyquist = std::numbers::pi / options.step;
  const double firstLine = std::floor(plan.spectrum.omegaLow / plan.omegaStep) + 1.0;
  if (firstLine > n / 2.0 || firstLine * plan.omegaStep >= plan.spectrum.omegaHigh) {
    return {std::nullopt, "no spectral line of the road falls inside the band WL = " + figure(options.waveLow) +
                              " m to WU = " + figure(options.waveHigh) + " m: the road of " +
                              std::to_string(plan.synthesizedPoints) + " points at " + figure(options.step) +
                              " m resolves waves from " + figure(2.0 * options.step) + " m to " +
                              figure(n * options.step) + " m"};
  }
  // The lines' variances tile the band up to the Nyquist frequency, so
  // their sum is this one integral: when it is within bounds so is every
  // line, and the transform's sums of them stay finite.
  const double variance = plan.spectrum.integral(0.0, nyquist);
  if (!(variance >= MIN_VARIANCE && variance <= MAX_VARIANCE)) {
    const double sigma = std::sqrt(variance);
    return {std::nullopt,
            "the spectrum (WE = " + figure(options.roadClass.we) + ", GWM0 = " + figure(options.roadClass.gwm0) +
                " m**3/rad, band WL = " + figure(options.waveLow) + " m to WU = " + figure(options.waveHigh) +
                " m, step " + figure(options.step) + " m" +
                (options.tyreHalfLength > 0.0 ? ", tyre SLA = " + figure(options.tyreHalfLength) + " m" : "") +
                ") gives the heights " +
                (std::isnan(sigma) ? std::string("no standard deviation a double holds")
                                   : "a standard deviation of " + figure(sigma) + " m") +
                ": roads are generated with standard deviations from " + figure(std::sqrt(MIN_VARIANCE)) + " m to " +
                figure(std::sqrt(MAX_VARIANCE)) + " m, where every line's variance and the transform's sums stay "
                "within double precision"};
  }
  // The program's own band starts at WL = 0.1 m on its step of 0.1 m, so
  // waves of 0.1 m to 0.2 m are never represented there either: that pair
  // is what everyone expects and earns no note; any other band or step the
  // grid cannot carry does.
  const GenerateOptions program;
  const bool programsBand = options.waveLow == program.waveLow && options.step == program.step;
  if (plan.spectrum.omegaHigh > nyquist && !programsBand) {
    plan.notes.push_back("waves shorter than twice the step, " + figure(2.0 * options.step) +
                         " m, are not represented (WL = " + figure(options.waveLow) + " m)");
  }
  if (SpectralLineModel(plan.spectrum, plan.omegaStep, plan.spectralLines()).lumpsLongerWaves()) {
    plan.notes.push_back("the road, " + figure(n * options.step) + " m long, is shorter than the longest wave of the band, WU = " +
                         figure(options.waveHigh) + " m: the variance of the waves from " + figure(n * options.step) +
                         " m to " + figure(options.waveHigh) +
                         " m, which it cannot hold, is carried by its longest wave, as long as the road");
  }

  // Every worker holds one realization; fewer workers when memory is short.
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  plan.threads = options.jobs == 0 ? hardware : options.jobs;
  unsigned jobs = plan.threads;
  if (static_cast<std::uint64_t>(jobs) > options.realizations) {
    jobs = static_cast<unsigned>(options.realizations);
  }
  plan.jobs = jobs;
  const std::uint64_t limit =
      options.memoryLimitBytes != 0 ? options.memoryLimitBytes : defaultMemoryLimitBytes(plan.threads);
  const std::uint64_t perRealization = plan.bytesPerRealization();
  const std::uint64_t shared = plan.sharedBytes();
  const std::uint64_t buffers = outputBufferBytes(plan.threads);
  if (plan.threads > hardware && buffers + perRealization > limit) {
    // The threads asked for, not the road, are what does not fit.
    return {std::nullopt, "--jobs " + std::to_string(plan.threads) + " asks for " + std::to_string(plan.threads) +
                              " threads, whose output buffers alone need " + mebibytes(buffers) + ", more than the " +
                              mebibytes(limit) + " of memory available: give fewer jobs (this machine runs " +
                              std::to_string(hardware) + " threads at once)"};
  }
  if (shared > limit || perRealization > limit - shared) {
    return {std::nullopt, "not enough memory: " + std::to_string(plan.synthesizedPoints) + " points x " +
                              std::to_string(options.tracks) + " tracks need " + mebibytes(perRealization + shared) +
                              " (" + mebibytes(perRealization) + " of heights and " + mebibytes(shared) +
                              " for the transform and the output), more than the " + mebibytes(limit) +
                              " of memory available" +
                              (options.memoryLimitBytes != 0 ? std::string() : " (" + memoryLimit(plan.threads).bound + ")") +
                              ": generate fewer points or tracks at a time"};
  }
  const std::uint64_t fit = (limit - shared) / perRealization;
  if (fit < jobs) {
    plan.notes.push_back("running " + std::to_string(fit) + " jobs instead of " + std::to_string(jobs) +
                         ": each holds " + mebibytes(perRealization) + " and " + mebibytes(limit) +
                         " of memory are available");
    jobs = static_cast<unsigned>(fit);
  }
  plan.jobs = jobs;
  plan.spareRealizations = fit - jobs;
  plan.options.jobs = plan.threads;
  return {std::move(plan), {}};
}

MemoryLimit memoryLimit(unsigned threads) {
  MemoryLimit m{physicalMemoryBytes() / 10 * 8, "four fifths of the machine's memory"};
  const auto tighter = [&m](std::uint64_t bytes, std::string bound) {
    if (bytes < m.bytes) m = {bytes, std::move(bound)};
  };
  if (const auto group = controlGroupLimitBytes()) {
    tighter(*group / 10 * 8, "four fifths of the control group's limit of " + mebibytes(*group));
  }
  // Every mapping counts against the address-space limit, the heights'
  // and the transform's, and so does every thread's reserved stack.
  if (const auto left = leftOfLimit(RLIMIT_AS, "VmSize:")) {
    const std::uint64_t kept = threadReservationBytes(threads) + UNCOUNTED_BYTES;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    tighter(*left > kept ? *left - kept : 0,
            "the address-space limit of " + mebibytes(limit.rlim_cur) + " less the " +
                mebibytes(static_cast<std::uint64_t>(limit.rlim_cur) - *left) +
                " the process already maps and room for its threads");
  }
  if (const auto left = leftOfLimit(RLIMIT_DATA, "VmData:")) {
    rlimit limit{};
    getrlimit(RLIMIT_DATA, &limit);
    tighter(*left > UNCOUNTED_BYTES ? *left - UNCOUNTED_BYTES : 0,
            "the data-size limit of " + mebibytes(limit.rlim_cur) + " less the " +
                mebibytes(static_cast<std::uint64_t>(limit.rlim_cur) - *left) + " the process already holds");
  }
  return m;
}

std::uint64_t defaultMemoryLimitBytes(unsigned threads) { return memoryLimit(threads).bytes; }

std::string outOfMemory(const std::string& doing) {
  const MemoryLimit m = memoryLimit();
  return "not enough memory while " + doing + ": " + mebibytes(m.bytes) + " are available (" + m.bound + ")";
}


std::uint64_t outputBufferBytes(unsigned threads) {
  // Two pieces of output per thread (output_blocks.h), with room for the
  // last row of each.
  return 2 * static_cast<std::uint64_t>(std::max(1u, threads)) * (OUTPUT_PIECE_BYTES + (std::uint64_t{1} << 16));
}

std::uint64_t drawSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
}

}  // namespace niwelak::generate
