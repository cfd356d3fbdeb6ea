// Reads arbitrary bytes as a road description, TOML or JSON by the first
// byte.  What a user's file may do to the tool, it may do here:
//
// - Either the text is refused, with Error (InvalidArgument) and one line
//   of printable text that starts with the name it was given, or it is a
//   description.
// - A description the reader takes is written as one line of JSON that
//   the reader takes again, to a description that writes the same line:
//   what a file records of its road always makes that road again.
// - Reading depends on the bytes alone: the same bytes give the same line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "niwelak/error.h"
#include "niwelak/road_description.h"

namespace {

using niwelak::fuzz::fail;

bool printableLine(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto format = data[0] % 2 == 0 ? niwelak::DescriptionFormat::Toml : niwelak::DescriptionFormat::Json;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string name = "fuzzed.description";
  std::string written;
  try {
    written = niwelak::roadDescriptionJson(niwelak::parseRoadDescription(text, format, name));
  } catch (const niwelak::Error& e) {
    const std::string_view message = e.what();
    if (e.kind() != niwelak::Error::Kind::InvalidArgument) fail("a refusal that is not InvalidArgument: " + std::string(message));
    if (message.rfind(name, 0) != 0) fail("a refusal that does not start with the name: " + std::string(message));
    if (!printableLine(message)) fail("a refusal that is not one line of printable text: " + std::string(message));
    return 0;
  }
  if (!printableLine(written)) fail("the written description is not one printable line: " + written);
  std::string again;
  try {
    again = niwelak::roadDescriptionJson(
        niwelak::parseRoadDescription(written, niwelak::DescriptionFormat::Json, "recorded"));
  } catch (const niwelak::Error& e) {
    fail("the written description is refused: " + std::string(e.what()) + "\n" + written);
  }
  if (again != written) fail("the written description reads back to another: " + written + "\n" + again);
  if (niwelak::roadDescriptionJson(niwelak::parseRoadDescription(text, format, name)) != written) {
    fail("the same bytes read to another description: " + written);
  }
  return 0;
}
