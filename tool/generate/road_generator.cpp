#include "tool/generate/road_generator.h"

#include <memory>

#include "tool/generate/crg_road_writer.h"
#include "tool/generate/csv_road_writer.h"
#include "tool/generate/npy_road_writer.h"
#include "tool/generate/output_file.h"
#include "tool/generate/provenance_json.h"
#include "tool/generate/wyn_road_writer.h"
#include "tool/generate/wyn_sidecar.h"

namespace niwelak::generate {
namespace {

using Status = GenerateOutcome::Status;

std::unique_ptr<RealizationSink> makeWriter(OutputFormat format, std::FILE* out, const GenerationPlan& plan) {
  switch (format) {
    case OutputFormat::Csv:
      return std::make_unique<CsvRoadWriter>(out, plan);
    case OutputFormat::Crg:
      return std::make_unique<CrgRoadWriter>(out, plan, CrgPrecision::Single);
    case OutputFormat::CrgDouble:
      return std::make_unique<CrgRoadWriter>(out, plan, CrgPrecision::Double);
    case OutputFormat::CrgBinary:
      return std::make_unique<CrgRoadWriter>(out, plan, CrgPrecision::Single, CrgEncoding::Binary);
    case OutputFormat::CrgBinaryDouble:
      return std::make_unique<CrgRoadWriter>(out, plan, CrgPrecision::Double, CrgEncoding::Binary);
    case OutputFormat::Npy:
      return std::make_unique<NpyRoadWriter>(out, plan);
    case OutputFormat::Wyn:
      return std::make_unique<WynRoadWriter>(out, plan);
  }
  return nullptr;
}

// Plans and checks everything that can be refused before any output.
std::optional<GenerationPlan> prepare(const GenerateOptions& options, OutputFormat format, GenerateOutcome& outcome) {
  PlanOutcome planned = planGeneration(options);
  if (!planned.plan) {
    outcome = {Status::InvalidOptions, planned.error, {}, {}};
    return std::nullopt;
  }
  outcome.notes = planned.plan->notes;
  if (std::string restriction = formatRestrictions(format, *planned.plan); !restriction.empty()) {
    outcome.status = Status::InvalidOptions;
    outcome.message = restriction;
    return std::nullopt;
  }
  return std::move(planned.plan);
}

}  // namespace

std::optional<OutputFormat> parseOutputFormat(std::string_view name, bool doublePrecision, bool binary) {
  if (name == "crg-binary") {
    name = "crg";
    binary = true;
  }
  if (name == "crg" && binary) return doublePrecision ? OutputFormat::CrgBinaryDouble : OutputFormat::CrgBinary;
  if (name == "crg") return doublePrecision ? OutputFormat::CrgDouble : OutputFormat::Crg;
  if (doublePrecision || binary) return std::nullopt;
  if (name == "npy") return OutputFormat::Npy;
  if (name == "wyn") return OutputFormat::Wyn;
  if (name == "csv") return OutputFormat::Csv;
  return std::nullopt;
}

std::string formatRestrictions(OutputFormat format, const GenerationPlan& plan) {
  switch (format) {
    case OutputFormat::Crg:
    case OutputFormat::CrgDouble:
    case OutputFormat::CrgBinary:
    case OutputFormat::CrgBinaryDouble:
      return crgRestrictions(plan);
    case OutputFormat::Wyn:
      return wynRestrictions(plan);
    case OutputFormat::Csv:
    case OutputFormat::Npy:
      break;
  }
  return {};
}

GenerateOutcome generateRoads(const GenerateOptions& options, OutputFormat format, std::FILE* output,
                              const ProgressCallback& progress) {
  GenerateOutcome outcome;
  const std::optional<GenerationPlan> plan = prepare(options, format, outcome);
  if (!plan) {
    return outcome;
  }
  const std::unique_ptr<RealizationSink> writer = makeWriter(format, output, *plan);
  if (std::string error = runBatch(*plan, *writer, progress); !error.empty()) {
    outcome.status = Status::Failed;
    outcome.message = error;
    return outcome;
  }
  if (std::fflush(output) != 0) {
    outcome.status = Status::Failed;
    outcome.message = "cannot write the output";
  }
  return outcome;
}

GenerateOutcome generateRoads(const GenerateOptions& options, OutputFormat format, const std::string& output,
                              const ProgressCallback& progress) {
  GenerateOutcome outcome;
  const std::optional<GenerationPlan> plan = prepare(options, format, outcome);
  if (!plan) {
    return outcome;
  }
  OutputFile file(output);
  if (file.stream() == nullptr) {
    outcome.status = Status::Failed;
    outcome.message = file.error();
    return outcome;
  }
  // The wyn layout has no room for where its roads came from: a sidecar
  // beside a regular file says it (wyn_sidecar.h), opened before the run
  // so that a path it cannot take refuses the run rather than end it.
  std::optional<OutputFile> sidecar;
  if (format == OutputFormat::Wyn && file.kind() == OutputFile::Kind::Replaced) {
    sidecar.emplace(wynSidecarPath(output));
    if (sidecar->stream() == nullptr) {
      outcome.status = Status::Failed;
      outcome.message = sidecar->error() + " (the sidecar of " + output + "); " + file.unfinishedNote();
      return outcome;
    }
  }
  const std::unique_ptr<RealizationSink> writer = makeWriter(format, file.stream(), *plan);
  std::string error = runBatch(*plan, *writer, progress);
  std::optional<ContentFingerprint> written;
  if (error.empty() && sidecar) {
    written = fingerprintWritten(file.stream(), error);
  }
  if (error.empty()) {
    error = file.commit();
  }
  if (!error.empty()) {
    outcome.status = Status::Failed;
    outcome.message = error + "; " + file.unfinishedNote();
    return outcome;  // an unfinished temporary file goes with `file`, and the sidecar's with it
  }
  if (sidecar) {
    const std::string json = provenanceJson(wynSidecarFacts(*plan, *written));
    std::string failure;
    if (std::fwrite(json.data(), 1, json.size(), sidecar->stream()) != json.size()) {
      failure = "cannot write " + wynSidecarPath(output);
    } else {
      failure = sidecar->commit();
    }
    if (!failure.empty()) {
      outcome.status = Status::Failed;
      outcome.message = failure + "; " + output + " is complete, but without the sidecar that says where its roads "
                        "came from (" + sidecar->unfinishedNote() + ")";
      return outcome;
    }
    outcome.sidecar = wynSidecarPath(output);
  }
  return outcome;
}

}  // namespace niwelak::generate
