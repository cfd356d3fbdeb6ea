// generate, generate_road, Road and classes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "niwelak/fit.h"
#include "niwelak/generate.h"
#include "niwelak/iri.h"
#include "niwelak/road_class.h"
#include "niwelak/road_description.h"
#include "python/arrays.h"
#include "python/bindings.h"

namespace niwelak::python {
namespace {

// The upper bound for counts and seeds that are limited only by their 64-bit type.
constexpr std::uint64_t MAX_COUNT = std::numeric_limits<std::uint64_t>::max();

// The tool's options under Python's names; a class named in several ways,
// or in none, is refused in the words of those names.
RoadClass roadClassOf(const py::dict& a) {
  // Only what the caller gave is filled in, and nothing is compared here: chooseRoadClass sees all
  // the choices together and decides whether they name exactly one class.
  RoadClassChoice choice;
  if (!a["road_class"].is_none()) {
    // The range only makes the cast to int exact; whether the code is one of the listed classes is
    // not tested at this point.
    choice.code = static_cast<int>(wholeArgument(a["road_class"], "road_class", 0, 1000));
  }
  if (!a["iso8608"].is_none()) {
    // The type is tested first, so that a number gets a TypeError with a hint; which letters are
    // valid is not decided here.
    if (!PyUnicode_Check(a["iso8608"].ptr())) throw py::type_error("iso8608 takes a letter, A to H");
    choice.letter = a["iso8608"].cast<std::string>();
  }
  choice.we = optionalNumber(a["we"], "we");
  choice.gwm0 = optionalNumber(a["gwm0"], "gwm0");
  choice.level = optionalNumber(a["level"], "level");
  RoadClassNames names;
  names.code = "road_class";
  names.letter = "iso8608";
  names.we = "we";
  names.gwm0 = "gwm0";
  names.level = "level";
  names.weAlias = "";
  names.codeList = "niwelak.classes()";
  return chooseRoadClass(choice, names);
}

void laplaceOf(const py::dict& a, GenerateOptions& o) {
  if (a.contains("kurtosis")) o.kurtosis = numberArgument(a["kurtosis"], "kurtosis");
  if (a.contains("variance_hold")) o.kurtosisHold = numberArgument(a["variance_hold"], "variance_hold");
}

// The tool's options under Python's names; a class named in several ways,
// or in none, is refused in the words of those names.

// The targets a road is made to: target_iri [m/km] of the tracks' mean or,
// with target_iri_of='each', of every track; or target_rms [m]; and
// class_level='random', a level drawn within the ISO 8608 class.
void targetsOf(const py::dict& a, GenerateOptions& o) {
  if (a.contains("class_level") && !a["class_level"].is_none()) {
    const std::string level = py::str(a["class_level"]);
    if (level != "mean" && level != "random")
      throw py::value_error("class_level takes 'mean' or 'random', not '" + level + "'");
    if (!a.contains("iso8608") || a["iso8608"].is_none())
      throw py::value_error("class_level needs an ISO 8608 class (iso8608=)");
    o.drawLevel = level == "random";
  }
  if (a.contains("target_iri")) o.targetIri = optionalNumber(a["target_iri"], "target_iri");
  if (a.contains("target_rms")) o.targetRms = optionalNumber(a["target_rms"], "target_rms");
  if (a.contains("target_iri_of") && !a["target_iri_of"].is_none()) {
    const std::string of = py::str(a["target_iri_of"]);
    if (of != "mean" && of != "each") throw py::value_error("target_iri_of takes 'mean' or 'each', not '" + of + "'");
    if (!o.targetIri) throw py::value_error("target_iri_of needs target_iri");
    o.targetIriEachTrack = of == "each";
  }
}

RandomStream streamOf(const py::dict& a) {
  if (!a.contains("stream") || a["stream"].is_none()) return DEFAULT_RANDOM_STREAM;
  if (!py::isinstance<py::str>(a["stream"])) throw py::type_error("stream takes 'philox' or 'mt19937'");
  const std::string name = py::str(a["stream"]);
  const std::optional<RandomStream> stream = randomStreamNamed(name);
  if (!stream) throw py::value_error("stream takes 'philox' or 'mt19937', not '" + name + "'");
  return *stream;
}

GenerateOptions optionsOf(const py::dict& a) {
  if (a.contains("fit") && !a["fit"].is_none()) {
    // A saved fit gives the spectrum, band, step, points, tracks and
    // coherence; the run's own options (seed, realizations ...) stay.
    for (const char* k : {"iso8608", "road_class", "level", "we", "gwm0", "we_above"}) {
      if (!a[k].is_none()) throw py::value_error(std::string("fit gives the road's spectrum: it takes no ") + k);
    }
    GenerateOptions o = fitOptions(parseFitJson(a["fit"].cast<std::string>()));
    if (!a["points"].is_none() || !a["length"].is_none()) {
      o.points.reset();
      if (!a["points"].is_none()) o.points = wholeArgument(a["points"], "points", 0, MAX_COUNT);
      o.length = optionalNumber(a["length"], "length");
    }
    o.seed = a["seed"].is_none() ? randomSeed() : wholeArgument(a["seed"], "seed", 0, MAX_COUNT);
    o.seedDrawn = a["seed"].is_none();
    o.stream = streamOf(a);
    o.invocation = invocationOf(a["command"]);
    o.realizations = wholeArgument(a["realizations"], "realizations", 0, MAX_COUNT);
    o.jobs = static_cast<unsigned>(wholeArgument(a["jobs"], "jobs", 0, std::numeric_limits<unsigned>::max()));
    o.leadIn = numberArgument(a["lead_in"], "lead_in");
    o.blend = optionalNumber(a["blend"], "blend");
    laplaceOf(a, o);
    targetsOf(a, o);
    return o;
  }
  GenerateOptions o;
  o.roadClass = roadClassOf(a);
  if (a.contains("we_above")) o.roadClass.weAbove = optionalNumber(a["we_above"], "we_above");
  o.step = numberArgument(a["step"], "step");
  if (!a["points"].is_none()) o.points = wholeArgument(a["points"], "points", 0, MAX_COUNT);
  o.length = optionalNumber(a["length"], "length");
  o.tracks = static_cast<int>(wholeArgument(a["tracks"], "tracks", 0, std::numeric_limits<int>::max()));
  o.trackSpacing = numberArgument(a["track_spacing"], "track_spacing");
  bandArgument(a["band"], "band", o.waveLow, o.waveHigh);
  o.tyreHalfLength = numberArgument(a["tyre"], "tyre");
  o.coherence = numberArgument(a["coherence"], "coherence");
  o.seed = a["seed"].is_none() ? randomSeed() : wholeArgument(a["seed"], "seed", 0, MAX_COUNT);
  o.seedDrawn = a["seed"].is_none();
  o.stream = streamOf(a);
  o.invocation = invocationOf(a["command"]);
  o.realizations = wholeArgument(a["realizations"], "realizations", 0, MAX_COUNT);
  o.jobs = static_cast<unsigned>(wholeArgument(a["jobs"], "jobs", 0, std::numeric_limits<unsigned>::max()));
  o.leadIn = numberArgument(a["lead_in"], "lead_in");
  o.blend = optionalNumber(a["blend"], "blend");
  if (!PyBool_Check(a["periodic"].ptr())) throw py::type_error("periodic takes True or False");
  o.periodic = a["periodic"].cast<bool>();
  laplaceOf(a, o);
  targetsOf(a, o);
  return o;
}

// What the workers tell the interpreter's thread: how many realizations
// are done, and whether the run is over; and what it tells them back.
struct RunState {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t done = 0;
  bool over = false;
  std::atomic<bool> stop{false};
};

// How often the waiting interpreter thread runs the signal handlers while
// no realization completes (the amplitudes of a long road's lines, a long
// transform): Ctrl-C is felt within this and the workers' next stop check.
constexpr std::chrono::milliseconds SIGNAL_CHECK_INTERVAL{20};

// Generates on worker threads while the interpreter's thread waits, its
// lock released, for each realization to complete.  There, with the lock
// held, it calls `progress` (done, total) once for every realization and
// runs the signal handlers, also every SIGNAL_CHECK_INTERVAL between
// realizations; an exception from either (KeyboardInterrupt for Ctrl-C)
// stops the run at the workers' next stop check, between runs of lines or
// realizations, and reaches the caller as it was raised.  Waiting for the
// workers this way rather than working beside them, the thread that runs
// Python code is never busy in a transform when a signal comes or a
// realization is done.
Road generated(const std::function<Road(const ProgressCallback&, const StopRequest&)>& make, std::uint64_t total,
               const py::object& progress) {
  RunState state;
  std::optional<Road> road;
  std::exception_ptr failure;
  const ProgressCallback told = [&state](std::uint64_t done, std::uint64_t) {
    {
      std::lock_guard lock(state.mutex);
      state.done = done;
    }
    state.changed.notify_one();
    return !state.stop.load();
  };
  const StopRequest stopRequested = [&state] { return state.stop.load(); };
  std::thread run([&] {
    try {
      road.emplace(make(told, stopRequested));
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(state.mutex);
      state.over = true;
    }
    state.changed.notify_one();
  });

  std::uint64_t reported = 0;
  std::exception_ptr raised;
  for (bool over = false; !over;) {
    std::uint64_t done = 0;
    {
      py::gil_scoped_release release;
      std::unique_lock lock(state.mutex);
      state.changed.wait_for(lock, SIGNAL_CHECK_INTERVAL, [&] { return state.over || state.done > reported; });
      done = state.done;
      over = state.over;
    }
    if (raised) continue;
    try {
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      while (reported < done) {
        ++reported;
        if (!progress.is_none()) progress(reported, total);
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      }
    } catch (...) {
      raised = std::current_exception();
      state.stop = true;
    }
    reported = std::max(reported, done);
  }
  {
    py::gil_scoped_release release;
    run.join();
  }
  if (raised) std::rethrow_exception(raised);
  if (failure) std::rethrow_exception(failure);
  return std::move(*road);
}

Road generatedRoad(const py::dict& arguments) {
  const GenerateOptions options = optionsOf(arguments);
  const py::object progress = arguments["progress"];
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) {
    throw py::type_error("progress takes a function of (done, total), not " +
                         std::string(py::str(py::type::handle_of(progress).attr("__name__"))));
  }
  // The plan's notes before the work, as the tool prints them.
  for (const std::string& text : planRoad(options).notes) note(text);
  return generated([&options](const ProgressCallback& told,
                              const StopRequest& stop) { return generate(options, told, stop); },
                   options.realizations, progress);
}

// generate(road=...): the description as a JSON text (the package turns a
// dict into one) or a path, and the run's own options beside it: seed,
// realizations and jobs override the description's, as on the tool's
// command line.
Road describedRoad(const py::dict& a) {
  RoadDescription d;
  if (!a["text"].is_none()) {
    d = parseRoadDescription(a["text"].cast<std::string>(), DescriptionFormat::Json, "road");
  } else {
    d = readRoadDescription(a["path"].cast<std::string>());
  }
  if (!a["seed"].is_none()) {
    d.road.seed = wholeArgument(a["seed"], "seed", 0, MAX_COUNT);
    d.road.seedDrawn = false;
  } else if (!d.seedGiven) {
    d.road.seed = randomSeed();
    d.road.seedDrawn = true;
  }
  d.seedGiven = true;
  if (!a["stream"].is_none()) d.road.stream = streamOf(a);
  if (!a["realizations"].is_none()) d.road.realizations = wholeArgument(a["realizations"], "realizations", 0, MAX_COUNT);
  d.road.jobs = static_cast<unsigned>(wholeArgument(a["jobs"], "jobs", 0, std::numeric_limits<unsigned>::max()));
  d.road.invocation = invocationOf(a["command"]);
  const py::object progress = a["progress"];
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) {
    throw py::type_error("progress takes a function of (done, total), not " +
                         std::string(py::str(py::type::handle_of(progress).attr("__name__"))));
  }
  checkRoadDescription(d);
  return generated([&d](const ProgressCallback& told, const StopRequest& stop) { return generate(d, told, stop); },
                   d.road.realizations, progress);
}

// The road a generated file records, made again from its provenance.
Road regeneratedRoad(const py::dict& arguments) {
  const std::string path = pathArgument(arguments["path"]);
  const py::object progress = arguments["progress"];
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) {
    throw py::type_error("progress takes a function of (done, total), not " +
                         std::string(py::str(py::type::handle_of(progress).attr("__name__"))));
  }
  GenerateOptions options;
  {
    RoadFile file;
    {
      py::gil_scoped_release release;
      file = readRoads(path);
    }
    try {
      options = regenerationOptions(file.provenance);
    } catch (const Error& e) {
      throw Error(e.kind(), path + " cannot be made again: " + e.what());
    }
  }
  options.jobs =
      static_cast<unsigned>(wholeArgument(arguments["jobs"], "jobs", 0, std::numeric_limits<unsigned>::max()));
  options.invocation = invocationOf(arguments["command"]);
  for (const std::string& text : planRoad(options).notes) note(text);
  return generated([&options](const ProgressCallback& told,
                              const StopRequest& stop) { return generate(options, told, stop); },
                   options.realizations, progress);
}

py::dict optionsDict(const GenerateOptions& o, const Road& road) {
  py::dict d;
  d["road_class"] = o.roadClass.code != 0 ? py::object(py::int_(o.roadClass.code)) : py::object(py::none());
  d["label"] = o.roadClass.label;
  d["we"] = o.roadClass.we;
  d["gwm0"] = o.roadClass.gwm0;
  d["we_above"] = o.roadClass.weAbove ? py::object(py::float_(*o.roadClass.weAbove)) : py::object(py::none());
  d["level"] = levelFromGwm0(o.roadClass.gwm0, o.roadClass.we);
  d["step"] = o.step;
  d["points"] = road.roadPoints();
  d["tracks"] = o.tracks;
  d["track_spacing"] = o.trackSpacing;
  d["band"] = py::make_tuple(o.waveLow, o.waveHigh);
  d["tyre"] = o.tyreHalfLength;
  d["coherence"] = o.coherence;
  d["kurtosis"] = o.kurtosis;
  d["variance_hold"] = o.kurtosisHold;
  d["seed"] = o.seed;
  d["stream"] = randomStreamName(o.stream);
  d["realizations"] = o.realizations;
  d["jobs"] = o.jobs;
  d["lead_in"] = static_cast<double>(road.leadInPoints()) * o.step;
  d["blend"] = static_cast<double>(road.plan().blendPoints) * o.step;
  d["periodic"] = o.periodic;
  d["target_iri"] = o.targetIri ? py::object(py::float_(*o.targetIri)) : py::object(py::none());
  d["target_iri_of"] = o.targetIri ? py::object(py::str(o.targetIriEachTrack ? "each" : "mean")) : py::object(py::none());
  d["target_rms"] = o.targetRms ? py::object(py::float_(*o.targetRms)) : py::object(py::none());
  d["command"] = o.invocation.words;
  return d;
}

py::dict classRow(const RoadClassRow& r) {
  py::dict d;
  const char* sources[] = {"first catalogue", "ISO catalogue", "ISO 8608"};
  d["source"] = sources[static_cast<int>(r.source)];
  d["code"] = r.code;
  d["polish"] = r.polish;
  d["road_type"] = r.roadType;
  d["condition"] = r.condition;
  d["we"] = r.we;
  d["gwm0"] = r.gwm0;
  d["level"] = r.gdN0;
  d["iso8608"] = std::string(1, r.isoClass);
  d["sigma"] = r.sigma;
  d["sigma_filtered"] = r.sigmaFiltered;
  d["iri"] = r.iri;
  return d;
}

}  // namespace

void bindGenerate(py::module_& m) {
  // Memory that runs out is MemoryError, with the figures: a failed
  // allocation in any of the module's functions, and a run the plan finds
  // too large for the memory available.  Registered after the module's
  // own translator, this one is tried first.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const std::bad_alloc&) {
      const MemoryAvailable available = availableMemory();
      const std::string message =
          "not enough memory: more is needed than the " +
          std::to_string((available.bytes + (1u << 20) - 1) >> 20) + " MiB available (" + available.bound + ")";
      PyErr_SetString(PyExc_MemoryError, message.c_str());
    } catch (const Error& e) {
      if (e.kind() != Error::Kind::InvalidArgument || std::string_view(e.what()).rfind("not enough memory:", 0) != 0) {
        throw;
      }
      PyErr_SetString(PyExc_MemoryError, e.what());
    }
  });

  py::class_<Road>(m, "Road", "Generated roads with the plan they were made by (see generate_road).")
      .def_property_readonly(
          "heights", [](const Road& r) { return roadArray(r, false); },
          "(realizations, tracks, points) read-only array of heights [m], viewing the road's own buffer")
      .def_property_readonly(
          "x",
          [](const Road& r) {
            py::array_t<double> x(static_cast<py::ssize_t>(r.points()));
            for (std::size_t i = 0; i < r.points(); ++i) x.mutable_data()[i] = r.x(i);
            return x;
          },
          "abscissa of each point [m]: negative along the lead-in, 0 where the road begins")
      .def_property_readonly("step", &Road::step)
      .def_property_readonly("seed", [](const Road& r) { return r.options().seed; })
      .def_property_readonly("realizations", &Road::realizations)
      .def_property_readonly("tracks", &Road::tracks)
      .def_property_readonly("points", &Road::points, "per track, lead-in included")
      .def_property_readonly("lead_in_points", &Road::leadInPoints)
      .def_property_readonly("road_points", &Road::roadPoints)
      .def_property_readonly("periodic", &Road::periodic)
      .def_property_readonly(
          "lateral_positions",
          [](const Road& r) {
            py::array_t<double> v(r.tracks());
            for (int t = 0; t < r.tracks(); ++t) v.mutable_data()[t] = r.lateralPosition(t);
            return v;
          },
          "v of each track [m], centred on the reference line, from the right")
      .def_property_readonly("notes", [](const Road& r) { return r.plan().notes; })
      .def_property_readonly("options", [](const Road& r) { return optionsDict(r.options(), r); })
      .def_property_readonly(
          "description",
          [](const Road& r) -> py::object {
            if (r.description() == nullptr) return py::none();
            return py::module_::import("json").attr("loads")(roadDescriptionJson(*r.description()));
          },
          "the road description it was made from, as a dict of the keys of its file (None for a road of one "
          "spectrum): generate(road=road.description) makes it again")
      .def("__repr__", [](const Road& r) {
        return "<niwelak.Road: " + std::to_string(r.realizations()) + " realization(s) x " +
               std::to_string(r.tracks()) + " track(s) x " + std::to_string(r.points()) + " points, step " +
               std::string(py::repr(py::float_(r.step()))) + " m, " + r.options().roadClass.label + ", seed " +
               std::to_string(r.options().seed) + ">";
      });

  // The signatures and help texts are the package's (niwelak/__init__.py),
  // which hands the options over as one dict.
  m.def("_generate", [](const py::dict& options) {
    // No one else holds this road: its array may be written to.
    return roadArray(generatedRoad(options), true);
  });
  m.def("_generate_road", &generatedRoad);
  m.def("_generate_described", [](const py::dict& a) { return roadArray(describedRoad(a), true); });
  m.def("_generate_described_road", &describedRoad);
  m.def("_regenerate", &regeneratedRoad);
  m.def("_expected_iri", [](const py::dict& a) {
    double low = 0.0, high = 0.0;
    bandArgument(a["band"], "band", low, high);
    return expectedIri(roadClassOf(a), low, high, numberArgument(a["step"], "step"), numberArgument(a["tyre"], "tyre"));
  });

  m.def(
      "classes",
      [](py::object step, py::object band, py::object tyre) {
        DeviationBand b;
        b.step = numberArgument(step, "step");
        bandArgument(band, "band", b.waveLow, b.waveHigh);
        b.tyreHalfLength = numberArgument(tyre, "tyre");
        py::list rows;
        for (const RoadClassRow& r : roadClassTable(b)) rows.append(classRow(r));
        return rows;
      },
      "Every road class a road can be generated from, as `niwelak-tool classes` lists them: code, labels, WE, "
      "GWM0 [m^3/rad], level Gd(n0) [m^3], its ISO 8608 class, and the standard deviation [m] of generated roads "
      "of that step and band, without and with the tyre filter of half-length `tyre`.",
      py::kw_only(), py::arg("step") = 0.1, py::arg("band") = py::make_tuple(0.1, 100.0),
      py::arg("tyre") = TYPICAL_TYRE_HALF_LENGTH);

  m.def("_road_deviation", [](const py::dict& a) {
    DeviationBand b;
    b.step = numberArgument(a["step"], "step");
    bandArgument(a["band"], "band", b.waveLow, b.waveHigh);
    b.tyreHalfLength = numberArgument(a["tyre"], "tyre");
    return roadDeviation(roadClassOf(a), b);
  });
}

}  // namespace niwelak::python
