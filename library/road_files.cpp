// Reading road profiles from any file the tool reads, and writing roads as
// the tool writes them.
#include "niwelak/files.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "library/output_path.h"
#include "library/results_conversion.h"
#include "library/road_class_conversion.h"
#include "library/road_data.h"
#include "niwelak/error.h"
#include "tool/analysis/profile_export.h"
#include "tool/generate/crg_road_writer.h"
#include "tool/generate/csv_road_writer.h"
#include "tool/generate/road_generator.h"
#include "tool/generate/wyn_road_writer.h"
#include "tool/inputs/road_input.h"

namespace niwelak {
namespace {

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

RoadFile toPublic(tool::RoadInput in) {
  if (in.error) throw Error(Error::Kind::File, *in.error);
  RoadFile f;
  f.kind = in.kind == tool::RoadInput::Kind::Csv ? RoadFile::Kind::Csv : RoadFile::Kind::Results;
  f.results = library::toPublic(in.results);
  for (tool::RoadProfile& p : in.profiles) {
    f.profiles.push_back({std::move(p.name), p.block, p.track, p.realization, p.x0, p.step, std::move(p.heights),
                          std::move(p.leadIn), p.periodic});
  }
  f.unusable = std::move(in.unusable);
  return f;
}

generate::OutputFormat toInternal(OutputFormat f) {
  switch (f) {
    case OutputFormat::Wyn: return generate::OutputFormat::Wyn;
    case OutputFormat::Csv: return generate::OutputFormat::Csv;
    case OutputFormat::Crg: return generate::OutputFormat::Crg;
    case OutputFormat::CrgDouble: return generate::OutputFormat::CrgDouble;
  }
  return generate::OutputFormat::Csv;
}

std::unique_ptr<generate::RealizationSink> writerOf(OutputFormat format, std::FILE* out,
                                                    const generate::GenerationPlan& plan) {
  switch (format) {
    case OutputFormat::Csv: return std::make_unique<generate::CsvRoadWriter>(out, plan);
    case OutputFormat::Crg: return std::make_unique<generate::CrgRoadWriter>(out, plan, generate::CrgPrecision::Single);
    case OutputFormat::CrgDouble:
      return std::make_unique<generate::CrgRoadWriter>(out, plan, generate::CrgPrecision::Double);
    case OutputFormat::Wyn: return std::make_unique<generate::WynRoadWriter>(out, plan);
  }
  throw invalid("unknown output format");
}

// Hands the realizations to the format's writer one after another, as
// the generator would, from where they lie.
std::string writeRealizations(std::FILE* out, OutputFormat format, const generate::GenerationPlan& plan,
                              const std::function<generate::Realization(std::uint64_t)>& view) {
  const std::unique_ptr<generate::RealizationSink> writer = writerOf(format, out, plan);
  for (std::uint64_t r = 0; r < plan.options.realizations; ++r) {
    if (std::string error = writer->accept(r, view(r)); !error.empty()) return error;
  }
  return std::fflush(out) == 0 ? std::string() : std::string("cannot write the output: ") + std::strerror(errno);
}

}  // namespace

RoadFile readRoads(const std::string& path) { return toPublic(tool::readRoadInput(path)); }

RoadFile parseRoads(std::string_view text, const std::string& name) {
  return toPublic(tool::readRoadInputText(text, name));
}

std::optional<OutputFormat> parseOutputFormat(std::string_view name, bool doublePrecision) {
  const auto f = generate::parseOutputFormat(name, doublePrecision);
  if (!f) return std::nullopt;
  switch (*f) {
    case generate::OutputFormat::Wyn: return OutputFormat::Wyn;
    case generate::OutputFormat::Csv: return OutputFormat::Csv;
    case generate::OutputFormat::Crg: return OutputFormat::Crg;
    case generate::OutputFormat::CrgDouble: return OutputFormat::CrgDouble;
  }
  return std::nullopt;
}

void checkFormat(const GenerateOptions& options, OutputFormat format) {
  generate::PlanOutcome planned = generate::planGeneration(library::toInternal(options));
  if (!planned.plan) throw invalid(planned.error);
  if (std::string why = generate::formatRestrictions(toInternal(format), *planned.plan); !why.empty()) {
    throw invalid(why);
  }
}

void writeRoad(const std::string& path, const Road& road, OutputFormat format) {
  const RoadData& data = RoadAccess::data(road);
  if (std::string why = generate::formatRestrictions(toInternal(format), data.plan); !why.empty()) throw invalid(why);
  library::writeThrough(path, [&](std::FILE* out) {
    return writeRealizations(out, format, data.plan, [&](std::uint64_t r) { return data.view(r); });
  });
}

void writeCsv(const std::string& path, const Road& road) { writeRoad(path, road, OutputFormat::Csv); }

void writeCrg(const std::string& path, const Road& road, bool doublePrecision) {
  writeRoad(path, road, doublePrecision ? OutputFormat::CrgDouble : OutputFormat::Crg);
}

void writeCsv(const std::string& path, const HeightsView& h, double step) {
  if (h.data == nullptr || h.points < 1 || h.tracks < 1 || h.realizations < 1) {
    throw invalid("there are no heights to write");
  }
  if (!(step > 0.0) || !std::isfinite(step)) {
    throw invalid(fmt::format("the step must be a positive number of metres, not {:g}", step));
  }
  if ((h.tracks > 1 && h.trackStride < h.points) ||
      (h.realizations > 1 && h.realizationStride < static_cast<std::size_t>(h.tracks) * h.points)) {
    throw invalid("the tracks of the heights overlap: their strides are shorter than their points");
  }
  // A plan of a periodic road without a lead-in, so that the writer adds
  // no comment lines about the road: these heights come with none.
  generate::GenerationPlan plan;
  plan.options.step = step;
  plan.options.tracks = h.tracks;
  plan.options.realizations = h.realizations;
  plan.points = h.points;
  plan.roadPoints = h.points;
  library::writeThrough(path, [&](std::FILE* out) {
    return writeRealizations(out, OutputFormat::Csv, plan, [&](std::uint64_t r) {
      // The writer only reads the heights.
      double* first = const_cast<double*>(h.data) + r * h.realizationStride;
      return generate::Realization(first, h.tracks, h.points, h.trackStride);
    });
  });
}

void generateFile(const GenerateOptions& options, OutputFormat format, const std::string& path,
                  const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  const generate::GenerateOutcome outcome =
      generate::generateRoads(library::toInternal(options), toInternal(format), path, progress);
  switch (outcome.status) {
    case generate::GenerateOutcome::Status::Done: return;
    case generate::GenerateOutcome::Status::InvalidOptions: throw invalid(outcome.message);
    case generate::GenerateOutcome::Status::Failed: throw Error(Error::Kind::File, outcome.message);
  }
}

void writeText(const std::string& path, const std::string& text) {
  library::writeThrough(path, [&](std::FILE* out) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      return fmt::format("cannot write {}: {}", path, std::strerror(errno));
    }
    return std::string();
  });
}

std::string blockCsv(const ResultsBlock& block) { return tool::profileCsv(library::toInternal(block)); }

std::string blockCrg(const ResultsBlock& block, int index, bool doublePrecision, const std::string& source) {
  try {
    return tool::profileCrg(library::toInternal(block), index, doublePrecision, source);
  } catch (const std::invalid_argument& e) {
    throw invalid(e.what());
  }
}

}  // namespace niwelak
