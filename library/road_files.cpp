// Reading road profiles from any file the tool reads, and writing roads as
// the tool writes them.
#include "niwelak/files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "library/output_path.h"
#include "library/formats/provenance.h"
#include "library/road_data.h"
#include "niwelak/error.h"
#include "library/analysis/profile_export.h"
#include "library/formats/crg_road_writer.h"
#include "library/formats/crg_text.h"
#include "library/formats/csv_road_writer.h"
#include "library/formats/output_blocks.h"
#include "library/formats/erd_road_writer.h"
#include "library/formats/npy_road_writer.h"
#include "library/formats/provenance_text.h"
#include "library/generate/road_generator.h"
#include "library/formats/wyn_road_writer.h"
#include "library/formats/road_input.h"
#include "library/generate/road_composition.h"
#include "library/road_synthesis.h"
#include "library/formats/length_unit.h"

namespace niwelak {
namespace {

Error invalid(const std::string& message) { return Error(Error::Kind::InvalidArgument, message); }

RoadFile::Kind toPublic(internal::RoadInput::Kind k) {
  switch (k) {
    case internal::RoadInput::Kind::Results: return RoadFile::Kind::Results;
    case internal::RoadInput::Kind::Csv: return RoadFile::Kind::Csv;
    case internal::RoadInput::Kind::Crg: return RoadFile::Kind::Crg;
    case internal::RoadInput::Kind::Npy: return RoadFile::Kind::Npy;
    case internal::RoadInput::Kind::Erd: return RoadFile::Kind::Erd;
    case internal::RoadInput::Kind::Text: return RoadFile::Kind::Text;
  }
  return RoadFile::Kind::Results;
}

internal::RoadInput::Kind toInternal(RoadFile::Kind k) {
  switch (k) {
    case RoadFile::Kind::Results: return internal::RoadInput::Kind::Results;
    case RoadFile::Kind::Csv: return internal::RoadInput::Kind::Csv;
    case RoadFile::Kind::Crg: return internal::RoadInput::Kind::Crg;
    case RoadFile::Kind::Npy: return internal::RoadInput::Kind::Npy;
    case RoadFile::Kind::Erd: return internal::RoadInput::Kind::Erd;
    case RoadFile::Kind::Text: return internal::RoadInput::Kind::Text;
  }
  return internal::RoadInput::Kind::Results;
}

RoadFile toPublic(internal::RoadInput in) {
  if (in.error) throw Error(Error::Kind::File, *in.error);
  RoadFile f;
  f.kind = toPublic(in.kind);
  f.results = std::move(static_cast<ResultsFile&>(in.results));
  f.profiles = std::move(in.profiles);
  f.unusable = std::move(in.unusable);
  f.provenance = in.provenance;
  f.notes = std::move(in.notes);
  f.sidecarIgnored = in.sidecarIgnored;
  f.trackSpacing = in.trackSpacing;
  f.readAs = std::move(in.readAs);
  return f;
}

generate::OutputFormat toInternal(OutputFormat f) {
  switch (f) {
    case OutputFormat::Wyn: return generate::OutputFormat::Wyn;
    case OutputFormat::Csv: return generate::OutputFormat::Csv;
    case OutputFormat::Crg: return generate::OutputFormat::Crg;
    case OutputFormat::CrgDouble: return generate::OutputFormat::CrgDouble;
    case OutputFormat::CrgBinary: return generate::OutputFormat::CrgBinary;
    case OutputFormat::CrgBinaryDouble: return generate::OutputFormat::CrgBinaryDouble;
    case OutputFormat::Npy: return generate::OutputFormat::Npy;
    case OutputFormat::Erd: return generate::OutputFormat::Erd;
  }
  return generate::OutputFormat::Csv;
}

std::unique_ptr<generate::RealizationSink> writerOf(OutputFormat format, std::FILE* out,
                                                    const generate::GenerationPlan& plan) {
  using generate::CrgEncoding;
  using generate::CrgPrecision;
  using generate::roadLayout;
  const auto sink = [&](std::unique_ptr<generate::RoadWriter> writer) {
    return std::make_unique<generate::PlanSink>(plan, std::move(writer));
  };
  switch (format) {
    case OutputFormat::Csv: return sink(std::make_unique<generate::CsvRoadWriter>(out, roadLayout(plan)));
    case OutputFormat::Crg:
      return sink(std::make_unique<generate::CrgRoadWriter>(out, roadLayout(plan), CrgPrecision::Single));
    case OutputFormat::CrgDouble:
      return sink(std::make_unique<generate::CrgRoadWriter>(out, roadLayout(plan), CrgPrecision::Double));
    case OutputFormat::CrgBinary:
      return sink(std::make_unique<generate::CrgRoadWriter>(out, roadLayout(plan), CrgPrecision::Single,
                                                            CrgEncoding::Binary));
    case OutputFormat::CrgBinaryDouble:
      return sink(std::make_unique<generate::CrgRoadWriter>(out, roadLayout(plan), CrgPrecision::Double,
                                                            CrgEncoding::Binary));
    case OutputFormat::Npy: return sink(std::make_unique<generate::NpyRoadWriter>(out, roadLayout(plan)));
    case OutputFormat::Erd: return sink(std::make_unique<generate::ErdRoadWriter>(out, roadLayout(plan)));
    case OutputFormat::Wyn: return sink(std::make_unique<generate::WynRoadWriter>(out, plan));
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

RoadFile readRoads(const std::string& path, const ReadOptions& options) {
  return toPublic(internal::readRoadInput(path, options));
}

RoadFile parseRoads(std::string_view text, const std::string& name, const ReadOptions& options) {
  return toPublic(internal::readRoadInputText(text, name, options));
}

std::optional<LengthUnit> parseLengthUnit(std::string_view name) { return internal::lengthUnitNamed(name); }
std::string lengthUnitName(LengthUnit unit) { return internal::lengthUnitSymbol(unit); }
double metresPer(LengthUnit unit) { return internal::metresIn(unit); }

std::string RoadFile::kindName() const { return internal::RoadInput::kindName(toInternal(kind)); }

std::optional<OutputFormat> parseOutputFormat(std::string_view name, bool doublePrecision, bool binary) {
  const auto f = generate::parseOutputFormat(name, doublePrecision, binary);
  if (!f) return std::nullopt;
  switch (*f) {
    case generate::OutputFormat::Wyn: return OutputFormat::Wyn;
    case generate::OutputFormat::Csv: return OutputFormat::Csv;
    case generate::OutputFormat::Crg: return OutputFormat::Crg;
    case generate::OutputFormat::CrgDouble: return OutputFormat::CrgDouble;
    case generate::OutputFormat::CrgBinary: return OutputFormat::CrgBinary;
    case generate::OutputFormat::CrgBinaryDouble: return OutputFormat::CrgBinaryDouble;
    case generate::OutputFormat::Npy: return OutputFormat::Npy;
    case generate::OutputFormat::Erd: return OutputFormat::Erd;
  }
  return std::nullopt;
}

void checkFormat(const GenerateOptions& options, OutputFormat format) {
  generate::PlanOutcome planned = generate::planGeneration(options);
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

std::string generateFile(const GenerateOptions& options, OutputFormat format, const std::string& path,
                         const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  const generate::GenerateOutcome outcome =
      generate::generateRoads(options, toInternal(format), path, progress);
  switch (outcome.status) {
    case generate::GenerateOutcome::Status::Done: return outcome.sidecar;
    case generate::GenerateOutcome::Status::InvalidOptions: throw invalid(outcome.message);
    case generate::GenerateOutcome::Status::Failed: throw Error(Error::Kind::File, outcome.message);
  }
  return {};
}

std::string generateFile(const RoadDescription& description, OutputFormat format, const std::string& path,
                         const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  // Planned first, so that a format that cannot hold the road refuses it
  // before it is made.
  const generate::CompositionOutcome planned = generate::planComposition(description);
  if (!planned.plan) throw invalid(planned.error);
  if (std::string why = generate::formatRestrictions(toInternal(format), planned.plan->road); !why.empty()) {
    throw invalid(why);
  }
  const Road road = library::composeRoad(
      description,
      [&progress](std::uint64_t done, std::uint64_t total) {
        if (progress) progress(done, total);
        return true;
      },
      {});
  // A composed road is not periodic, which the wyn layout cannot hold: it
  // has no sidecar to write.
  writeRoad(path, road, format);
  return {};
}

void writeTextPieces(const std::string& path, const std::string& head, std::size_t count,
                     const std::function<void(std::size_t index, std::string& out)>& piece, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  library::writeThrough(
      path,
      [&](std::FILE* out) -> std::string {
        if (std::fwrite(head.data(), 1, head.size(), out) != head.size()) {
          return fmt::format("cannot write {}: {}", path.empty() || path == "-" ? "standard output" : path,
                             std::strerror(errno));
        }
        const auto format = [&](std::size_t index, generate::TextPiece& text) {
          std::string part;
          piece(index, part);
          text.append(part);
        };
        return generate::writePiecesInOrder(out, count, threads, format, "text");
      },
      head.size(), true);
}

void writeText(const std::string& path, const std::string& text) {
  library::writeThrough(path, [&](std::FILE* out) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      return fmt::format("cannot write {}: {}", path.empty() || path == "-" ? "standard output" : path,
                         std::strerror(errno));
    }
    return std::string();
  }, text.size());
}

std::string blockCsv(const ResultsBlock& block) {
  try {
    return internal::profileCsv(block);
  } catch (const std::invalid_argument& e) {
    throw invalid(e.what());
  }
}

std::string blockCrg(const ResultsBlock& block, int index, bool doublePrecision, const std::string& source,
                     const Provenance& facts) {
  try {
    return internal::profileCrg(block, index, doublePrecision, source,
                            generate::provenanceCrgRecords(facts, generate::CRG_HEADER_RECORD));
  } catch (const std::invalid_argument& e) {
    throw invalid(e.what());
  }
}

}  // namespace niwelak
