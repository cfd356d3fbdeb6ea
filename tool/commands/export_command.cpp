#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <filesystem>
#include <memory>

#include "tool/analysis/profile_export.h"
#include "tool/commands/commands.h"

namespace niwelak::tool {

int runExport(const std::string& path, int block, const std::string& format, bool doublePrecision,
              const std::string& output) {
  const auto file = loadResults(path);
  if (!file) return EXIT_BAD_INPUT;
  const ResultsBlock* b = selectBlock(*file, block, path);
  if (!b) return EXIT_BAD_INPUT;
  std::string text;
  try {
    text = format == "crg"
               ? profileCrg(*b, block, doublePrecision, std::filesystem::path(path).filename().string())
               : profileCsv(*b);
  } catch (const std::invalid_argument& e) {
    fmt::print(stderr, "niwelak-tool: {}: block {}: {}\n", path, block, e.what());
    return EXIT_BAD_INPUT;
  }
  for (const UnreadableField& u : file->unreadable) {
    if (u.line >= b->firstLine && u.line <= b->lastLine && u.name.rfind("X(", 0) == 0) {
      fmt::print(stderr, "niwelak-tool: {}:{}: {} is {}; written as a missing value\n", path, u.line, u.name,
                 describeState(u.state));
    }
  }
  return writeOutput(output, text);
}

Subcommand addExportCommand(CLI::App& app) {
  struct Options {
    std::string path, format = "csv", output;
    int block = 1;
    bool doublePrecision = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* exporter = app.add_subcommand("export", "write the profile of one block as CSV or OpenCRG text");
  exporter->add_option("FILE", o->path, "results file")->required();
  exporter->add_option("--block", o->block, "block number, from 1")->capture_default_str();
  exporter->add_option("--format", o->format, "csv or crg")
      ->check(CLI::IsMember({"csv", "crg"}))
      ->capture_default_str();
  exporter->add_flag("--double", o->doublePrecision, "OpenCRG with 20-character reals (LDFI) instead of 10 (LRFI)");
  exporter->add_option("-o,--output", o->output,
                       std::string("output file (default: standard output); ") + OUTPUT_PATH_RULES);
  return {exporter, [o] { return runExport(o->path, o->block, o->format, o->doublePrecision, o->output); }};
}

}  // namespace niwelak::tool
