#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <filesystem>
#include <memory>

#include "niwelak/error.h"
#include "niwelak/files.h"
#include "tool/commands/command_line.h"
#include "tool/commands/commands.h"
#include "tool/commands/tool_messages.h"

namespace niwelak::tool {

int runExport(const std::string& path, int block, const std::string& format, bool doublePrecision,
              const std::string& output) {
  const auto file = loadResults(path);
  if (!file) return EXIT_BAD_INPUT;
  const niwelak::ResultsBlock* b = selectBlock(*file, block, path);
  if (!b) return EXIT_BAD_INPUT;
  std::string text;
  try {
    text = format == "crg"
               ? niwelak::blockCrg(*b, block, doublePrecision, std::filesystem::path(path).filename().string())
               : niwelak::blockCsv(*b);
  } catch (const niwelak::Error& e) {
    printMessage("{}: block {}: {}", path, block, e.what());
    return EXIT_BAD_INPUT;
  }
  for (const niwelak::UnreadableField& u : file->unreadable) {
    if (u.line >= b->firstLine && u.line <= b->lastLine && u.name.rfind("X(", 0) == 0) {
      printMessage("{}:{}: {} is {}; written as a missing value", path, u.line, u.name,
                   niwelak::describeState(u.state));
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
  CLI::App* exporter = addCommand(
      app, "export", "write the profile of one block as CSV or OpenCRG text",
      {{"export NIWZBIOR.WYN -o road.csv", "the first block as CSV: x_m,z_m"},
       {"export NIWZBIOR.WYN --block 2 --format crg --double -o road.crg",
        "the second block as OpenCRG text with 20-character reals"}});
  addFileArgument(*exporter, o->path, "results file, the program's NIWZBIOR.WYN or one generate --format wyn wrote");
  addCountOption(*exporter, "--block", o->block, "block number, from 1");
  addFormatOption(*exporter, o->format, {"csv", "crg"}, "csv, or crg for OpenCRG text");
  exporter->add_flag("--double", o->doublePrecision, "crg with 20-character reals (LDFI) instead of 10 (LRFI)");
  addOutputOption(*exporter, o->output, "output file");
  return {exporter, [o] { return runExport(o->path, o->block, o->format, o->doublePrecision, o->output); }};
}

}  // namespace niwelak::tool
