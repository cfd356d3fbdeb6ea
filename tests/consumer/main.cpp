// Generates a road through the installed library and compares it with the
// tool's CSV of the same options and seed, number by number and byte by
// byte: consumer TOOL_CSV LIBRARY_CSV TOOL_COMMAND... writes LIBRARY_CSV,
// recording the tool's command line as its own, for the caller to compare.
// Exits 0 when the heights are the tool's, 1 otherwise.
#include <niwelak/error.h>
#include <niwelak/files.h>
#include <niwelak/generate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: consumer TOOL_CSV LIBRARY_CSV TOOL_COMMAND...\n";
    return 2;
  }
  niwelak::GenerateOptions options;
  options.roadClass = niwelak::iso8608Class("C");
  options.points = 4096;
  options.seed = 1;
  options.invocation.words.assign(argv + 3, argv + argc);
  const niwelak::Road road = niwelak::generate(options);

  // x_m,track1_m,track2_m, then one row per point; every height is the
  // shortest text that reads back to the same double.
  std::ifstream tool(argv[1]);
  std::string line;
  std::getline(tool, line);
  std::size_t rows = 0;
  for (std::size_t i = 0; std::getline(tool, line);) {
    if (line.rfind('#', 0) == 0) continue;  // what the file says of itself
    ++rows;
    std::istringstream fields(line);
    std::string x, field;
    std::getline(fields, x, ',');
    for (int t = 0; t < road.tracks(); ++t) {
      std::getline(fields, field, ',');
      const double expected = std::strtod(field.c_str(), nullptr);
      const double got = road.track(0, t)[i];
      if (std::memcmp(&expected, &got, sizeof got) != 0) {
        std::cerr << "point " << i << ", track " << t + 1 << ": " << got << " where the tool has " << field << "\n";
        return 1;
      }
    }
    ++i;
  }
  if (rows != road.points()) {
    std::cerr << "the tool wrote " << rows << " points, the library made " << road.points() << "\n";
    return 1;
  }
  niwelak::writeCsv(argv[2], road);

  // The library's errors are caught by their type across the library's
  // boundary.
  try {
    options.step = 0.0;
    niwelak::generate(options);
    std::cerr << "a step of 0 was accepted\n";
    return 1;
  } catch (const niwelak::Error& e) {
    if (e.kind() != niwelak::Error::Kind::InvalidArgument) return 1;
  }
  std::cout << rows << " points of " << road.tracks() << " tracks, the same as the tool's\n";
  return 0;
}
