// niwelak-tool: reads the results file NIWZBIOR.WYN of the interactive
// program and checks, summarises, exports or plots what it holds, and
// generates seeded roads from the same road classes.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <exception>
#include <string>

#include "tool/commands/commands.h"
#include "tool/commands/generate_arguments.h"

int main(int argc, char** argv) {
  using namespace niwelak::tool;
  CLI::App app{
      "Companion of NIWELAK: reads, checks, exports and plots its results file NIWZBIOR.WYN, and generates roads"};
  app.require_subcommand(1);

  std::string path, format = "csv", output;
  int block = 1;
  bool doublePrecision = false;

  CLI::App* info = app.add_subcommand("info", "summary of every block: parameters, statistics, ISO 8608 class");
  info->add_option("FILE", path, "results file")->required();

  CLI::App* check = app.add_subcommand(
      "check", "recompute the spectrum, spline and statistics of every block and compare them with the file");
  check->add_option("FILE", path, "results file")->required();

  CLI::App* exporter = app.add_subcommand("export", "write the profile of one block as CSV or OpenCRG text");
  exporter->add_option("FILE", path, "results file")->required();
  exporter->add_option("--block", block, "block number, from 1")->capture_default_str();
  exporter->add_option("--format", format, "csv or crg")
      ->check(CLI::IsMember({"csv", "crg"}))
      ->capture_default_str();
  exporter->add_flag("--double", doublePrecision, "OpenCRG with 20-character reals (LDFI) instead of 10 (LRFI)");
  exporter->add_option("-o,--output", output,
                       std::string("output file (default: standard output); ") + OUTPUT_PATH_RULES);

  CLI::App* plot = app.add_subcommand("plot", "draw the profile and its spectrum of one block as SVG");
  plot->add_option("FILE", path, "results file")->required();
  plot->add_option("--block", block, "block number, from 1")->capture_default_str();
  plot->add_option("-o,--output", output, std::string("output SVG file; ") + OUTPUT_PATH_RULES)->required();

  GenerateArguments generateArguments;
  CLI::App* generator = addGenerateCommand(app, generateArguments);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? EXIT_OK : EXIT_BAD_INPUT;
  }

  try {
    if (app.got_subcommand(info)) return runInfo(path);
    if (app.got_subcommand(check)) return runCheck(path);
    if (app.got_subcommand(exporter)) return runExport(path, block, format, doublePrecision, output);
    if (app.got_subcommand(plot)) return runPlot(path, block, output);
    if (app.got_subcommand(generator)) return runGenerate(generateArguments);
  } catch (const std::exception& e) {
    fmt::print(stderr, "niwelak-tool: {}\n", e.what());
    return EXIT_BAD_INPUT;
  }
  return EXIT_BAD_INPUT;
}
