#pragma once
// Runs the built niwelak-tool with arguments and collects what it prints.
#include <string>
#include <vector>

namespace niwelak::internal::testing {

struct ToolRun {
  int exitCode = -1;
  std::string out, err;
};

ToolRun runTool(const std::vector<std::string>& args);
// The same with `directory` as the working directory.
ToolRun runToolIn(const std::string& directory, const std::vector<std::string>& args);

// Any executable, for rsvg-convert and the like; exit code 127 when absent.
ToolRun runCommand(const std::string& program, const std::vector<std::string>& args,
                   const std::string& directory = "");

std::string readFile(const std::string& path);

// Every "  ISO 8608" paragraph of an `info` or `check` output, in order:
// its first line and the indented lines that continue it.
std::vector<std::string> isoParagraphs(const std::string& output);
void writeFile(const std::string& path, const std::string& content);

}  // namespace niwelak::internal::testing
